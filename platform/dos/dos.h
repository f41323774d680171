// DOS file services, clock and command interpreter, stood in for on Linux.
// System code speaks DOS paths ("c:\\mame\\roms\\", "\\usr\\games") and DOS
// semantics; only this layer knows the host.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

// ---- Drives and paths -------------------------------------------------------

// Reads the drive table from a text such as "C=/srv/cabinet;A=/media/usb".
// Drive C is the start directory unless the text maps it. Relative host
// directories in it are taken from the start directory.
void initDrives(const char* table, const std::string& startDir);
// initDrives from TALVOREN_DRIVES and the process's current directory.
void initDrivesFromEnvironment();
// The host directory of a drive letter, empty when unmapped.
std::string driveDirectory(char letter);
// The whole drive table in the form initDrives reads ("C=/srv/cabinet;..."),
// so that the programs a cycle starts see the same drives.
std::string driveTableText();

enum PathResult { PathOk = 0, PathNoDrive = -1, PathBad = -2 };

// Translates a DOS path to a host path. Components are matched without
// regard to case and by their 8.3 alias; ".." stops at the drive root; a
// program name ending in .exe/.com/.bat that does not exist stands for the
// name without its extension. Components that do not exist are kept as
// given, so the result can name a file to create. An unmapped or missing
// drive sets the critical-error flag and gives PathNoDrive.
int hostPath(const char* dosPath, std::string& host);

// The current drive and directory in DOS form ("C:\\MAME" or "\\usr\\games").
std::string currentDirectory();
char currentDrive();
// Changes directory; "X:" alone changes the drive to its last directory.
// A path with a drive letter also makes that drive current. Returns 0 or -1.
int changeDirectory(const char* dosPath);

// ---- Critical errors --------------------------------------------------------

void criticalErrorClear();
bool criticalErrorTest();
void criticalErrorRaise();
// Clear the flag, open for binary reading, close: readable when the open
// succeeded and the flag is still clear.
bool fileReadable(const char* dosPath);

// ---- 8.3 aliases ------------------------------------------------------------

// Aliases of all names of one directory, in the order given. Names that fit
// 8.3 keep their upper-cased name; the others get a basis name with "~N",
// unique within the list.
std::vector<std::string> makeAliases(const std::vector<std::string>& names);
// True when the name is a valid 8.3 name as it stands (any letter case).
bool fitsShortName(const std::string& name);
// The extension a name's alias has (upper case, at most 3 characters),
// which does not depend on the other names of its directory.
std::string aliasExtension(const std::string& name);

// ---- Directory search -------------------------------------------------------

enum : uint8_t { AttrReadOnly = 0x01, AttrDirectory = 0x10, AttrArchive = 0x20 };

struct FoundName {
    std::string shortName; // 8.3 alias, upper case
    std::string longName;  // the host name
    uint8_t attrib = 0;
    uint32_t size = 0;
    uint16_t date = 0, time = 0;
};

struct FindData : FoundName {
    // the search in progress
    std::shared_ptr<const std::vector<FoundName>> entries;
    size_t next = 0;
    std::string hostDir; // of the search
    // the aliases of entries, made when findShortName first asks
    std::shared_ptr<const std::vector<std::string>> aliases;
};

// Not a DOS attribute: a search for names alone leaves size, date, time and
// the read-only bit 0, and needs no look at each file.
constexpr unsigned FindNamesOnly = 0x100;
// Not a DOS attribute either: shortName is left empty, so that a search of
// a large directory makes no aliases; findShortName makes one when asked.
constexpr unsigned FindNoAliases = 0x200;

// Find first: 0 and the first entry, or -1 when nothing matches. Attribute
// 10h adds directories to the files; "*." matches names without extension.
int findFirst(const char* pattern, unsigned attrib, FindData& found);
int findNext(FindData& found);
void findClose(FindData& found);
// The 8.3 alias of the entry found last (shortName, or made for it now).
std::string findShortName(FindData& found);
// Matches a DOS wildcard pattern against one name, without regard to case.
bool matchPattern(const char* pattern, const char* name);

// ---- Files ------------------------------------------------------------------

struct File;

// Modes as C's fopen: "r", "w", "a", "r+", "w+", "a+", each with "b"
// (binary) or "t"/nothing (text: CR LF written, CR LF or LF read, Ctrl-Z ends).
File* fileOpen(const char* dosPath, const char* mode);
int fileClose(File* f);
size_t fileRead(void* buffer, size_t size, size_t count, File* f);
// Reads up to room bytes of what has come so far; it waits only while nothing
// has. A stream from a program is read in large pieces: a little that has
// come waits a moment for more, so that a program writing small pieces does
// not wake its reader for each one. 0 at the end, -1 on an error.
long fileReadSome(void* buffer, size_t room, File* f);
size_t fileWrite(const void* buffer, size_t size, size_t count, File* f);
int fileGetc(File* f);
int filePutc(int c, File* f);
// Reads a line of at most n-1 characters, keeping the line feed (fgets).
char* fileGets(char* buffer, int n, File* f);
// Reads a whole line without its line end; false at end of file.
bool fileGetLine(File* f, std::string& line);
// The same line as a view of the file's own buffer, good until the next
// operation on the file.
bool fileGetLineView(File* f, std::string_view& line);
int filePuts(const char* text, File* f);
int filePrintf(File* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
int fileSeek(File* f, long offset, int whence);
long fileTell(File* f);
long fileLength(File* f);
bool fileEof(File* f);
int fileFlush(File* f);
// Flushes and forces the contents to the disk.
int fileSync(File* f);
// Flushes and starts writing the contents to the disk without waiting, so
// that several files reach it together; fileSync then waits for the rest.
int fileStartSync(File* f);

bool fileExists(const char* dosPath);
bool directoryExists(const char* dosPath);
int fileDelete(const char* dosPath);
// DOS rename: fails when the new name exists.
int fileRename(const char* from, const char* to);
// Puts a completely written file in place of another in one step, so that a
// power cut leaves either the old or the new file.
int fileReplace(const char* from, const char* to);
// The same for files already forced to the disk (fileSync): each is renamed
// over its place, then each directory is synced once. 0, or -1 at the
// first that fails.
int fileReplaceSynced(const std::vector<std::pair<std::string, std::string>>& moves);
// Opens a file that is read whole, for reading: only a plain file of at most
// maxBytes bytes, and without ever waiting (a FIFO would hold the open until
// a writer came, a device never ends). Null otherwise, with why saying so
// ("is a FIFO, not a file", "is larger than 4 MB") or why it could not be
// opened ("No such file or directory").
File* fileOpenPlain(const char* dosPath, const char* mode, long maxBytes, std::string& why);
constexpr long kMegabyte = 1L << 20;
// Reads a whole plain file of at most maxBytes in binary. False when it
// cannot be opened or is no such file (fileOpenPlain).
bool readWholeFile(const char* dosPath, std::string& bytes, long maxBytes = 256 * kMegabyte);
bool readWholeFile(const char* dosPath, std::string& bytes, long maxBytes, std::string& why);
// Writes a whole file beside its place ("NAME.$$$"), forces it to the disk
// and renames it over the old one: a cut write leaves the old file. Returns
// 0, -1 when the temporary file cannot be created, -2 when writing failed.
int writeWholeFile(const char* dosPath, const std::string& bytes, bool text);
// "c:\tlv\talvoren.cfg" gives "c:\tlv\talvoren.$$$".
std::string temporarySibling(const std::string& dosPath);
int makeDirectory(const char* dosPath);
int removeDirectory(const char* dosPath);
// DOS-packed modification date and time, local time.
int fileDateTime(const char* dosPath, uint16_t& date, uint16_t& time);
// Not DOS: what tells whether a file or directory changed (its identity,
// size and times, exact to the nanosecond) as text. 0, -1 when it does not
// exist, 1 when it changed in the last seconds, as a clock tick or a FAT
// time of 2 seconds may then not show a further change.
int fileStamp(const char* dosPath, std::string& stamp);

struct DiskSpace {
    uint64_t totalClusters = 0, availableClusters = 0;
    uint32_t sectorsPerCluster = 0, bytesPerSector = 0;
};
// Drive letter, or 0 for the current drive.
int diskFree(char drive, DiskSpace& space);

// ---- Date, time and the process clock ---------------------------------------

struct Date {
    int year, month, day, dayOfWeek; // dayOfWeek 0 = Sunday
};
struct Time {
    int hour, minute, second, hundredths;
};
void getDate(Date& d);
void getTime(Time& t);

// BIOS ticks times 5 since the process started; never wraps.
int64_t clockTicks();
// Sleeps until the clock has moved on.
void waitClockChange();
// The BIOS ticks 18.2065 times a second; the process clock counts 5 a tick,
// so it runs at 91 counts a second in steps of 5.
constexpr double kBiosTickRate = 18.2065;
constexpr int64_t kCountsPerTick = 5;
constexpr double kClockRate = kBiosTickRate * kCountsPerTick;

// The test clock: stands still until advanced; date and time of day move
// with it. Selected by tests or by TALVOREN_CLOCK=test.
void useTestClock(int year, int month, int day, int hour, int minute, int second);
void advanceTestClock(int64_t ticks);
void useRealClock();
bool testClockActive();
// The process clock in seconds, finer than its counts (frame pacing).
double clockSeconds();
// Sleeps until the process clock reaches `seconds`; the test clock is moved
// there at once instead (to the first count at or after it).
void waitUntilClockSeconds(double seconds);
// Reads TALVOREN_CLOCK ("test" or "YYYY-MM-DD hh:mm:ss" for a fixed start).
void initClockFromEnvironment();

// ---- The user ---------------------------------------------------------------

// The user's home directory as a host path in DOS form ("\\home\\ann"), or
// empty when there is none.
std::string homeDirectory();
// The same as a host path ("/home/ann"); a relative HOME counts as none.
std::string homeHostDirectory();
// The programs' shared data (font, help, option files, samples) as a host
// directory with a trailing "/": share/talvoren/ beside the programs' bin/,
// where an install puts it and where the build tree keeps its copy.
// TALVOREN_DATA names another. Empty when there is none.
std::string dataHostDirectory();
// A plain file of the shared data as a DOS path (the host path in DOS
// form), or empty when there is none.
std::string dataFile(const char* name);
// True for a plain file (not a directory, FIFO or device: those can block
// or never end where a file is read whole).
bool isRegularFile(const char* dosPath);
// What stands at a path when it is not a plain file: "a FIFO", "a directory",
// "a device", "a socket", or "a symbolic link" when links are not followed;
// empty for a plain file or when nothing is there.
std::string fileKind(const char* dosPath, bool followLinks);
// Why the last failed file operation failed ("Permission denied").
std::string lastErrorText();
// True when the file can be written (made or replaced) by this user; else
// false with the reason.
bool canWrite(const char* dosPath, std::string& why);

// ---- The command interpreter ------------------------------------------------

// Runs a DOS command line ("prog args >file") and waits. No shell is used.
// The result is the program's exit status; -1 when it cannot be started.
int runCommand(const char* commandLine);
struct BatchRun;
// A command started without waiting: an outside program runs in a process
// group of its own; built-ins have run when it returns. A batch file is
// stepped through: pid is the program of its line now running, and the next
// line starts when that one ends, so its programs run like the command's own.
struct CommandProcess {
    int pid = -1;
    bool finished = false;
    int status = 0;
    std::shared_ptr<BatchRun> batch; // the lines of a batch file still to run
};
// 1 when a program was started, 0 when the command has already run (or
// could not start: status -1), -1 for a bad command line.
int startCommand(const char* commandLine, CommandProcess& proc);
// True when the command has ended; its status is then set. A batch file's
// next program may have started meanwhile (pid changes).
bool commandFinished(CommandProcess& proc, bool block);
// Ends a started command: the rest of a batch file is dropped and the signal
// goes to the running program's process group.
void signalCommand(CommandProcess& proc, int signal);
// Ends a started command and waits for it: asked to end first, then, if it
// has not after graceMilliseconds, killed (a hung program cannot hold the
// caller).
void endCommand(CommandProcess& proc, int graceMilliseconds);
// Starts a command whose output (standard output and error) is read as it
// comes: a binary File over a pipe from the program, so nothing waits on
// the disk. A built-in or a batch file has run when it returns, its output
// kept in a file of no name; with a redirect in the line the stream is
// empty. Null when nothing could be started (proc.status -1).
File* openCommandOutput(const char* commandLine, CommandProcess& proc);
// Closes that stream and waits for the command; its exit status.
int closeCommandOutput(File* output, CommandProcess& proc);
// A word as a command line holds it: in double quotes when it is empty or
// holds a blank, tab, CR, LF or ">". Empty when the word holds a double
// quote, which the grammar cannot write: the caller must not run it.
std::string quoteWord(const std::string& word);
// Splits a command line into words (blanks separate, double quotes keep).
std::vector<std::string> splitWords(const char* commandLine);
// Finds the host program a DOS program word names, from the current directory.
int resolveProgram(const std::string& word, std::string& hostProgram);

// Starts a host program with its arguments (in directory when given, with
// output to outFd when not -1, in a process group of its own when asked).
// Its pid, or -1 with errno set.
int startProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory, int outFd, bool ownGroup);

// Built-ins, usable directly. A copy is written whole or not at all: through
// a temporary file beside the destination, synced and renamed over it; a
// failed copy leaves the old file and says why on standard error.
int copyFile(const char* from, const char* to, bool overwrite);
int unzipArchive(const char* archive, bool keepFolders, bool onlyNewer);

} // namespace dos
