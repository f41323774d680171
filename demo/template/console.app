# A second emulator of the demo cabinet: its games are zip archives in its
# directory, named by console.nms.
name=Console
path=c:\console
exe=console.exe
zipfiles=1
directories=0
rompathid=@roms
descfile=console.nms
redirect=0
# its own backdrop; its games have no screen shots
backdrop=console.pcx
screenshots=0
readmefile=console.txt
