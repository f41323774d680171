// The activity log "Talvoren.LOG": what the menu did, for the cabinet's owner.
#pragma once

#include <string>

namespace dos {
struct File;
}

// Writes the message and a line feed when `logging` is greater than level.
void logMessage(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The current date and time: the long form when `logging` is 0 or above,
// the compact form when below 0. buffer must hold 32 bytes.
char* timestamp(char* buffer);
// Opens the log in the start directory ("C:\\CAB\\", with its "\\") when
// `logging` is not 0 and writes the first line. At a normal start with
// `clearlog` set the file begins empty; otherwise it is continued.
void logOpen(const std::string& startDirectory, bool returnStart, const char* returnText);
// The front-end is about to exit to run a command: no last line then.
void logExitingToRun();
// Writes the last line (unless exiting to run), flushes and closes. Also run
// at process exit.
void logClose();
bool logIsOpen();
// Pushes what was written to the disk, so a record survives a power cut.
void logFlush();
// While one stands, the detail of logging 2 and more (a line per game of a
// full set) is written in blocks; the banners, game records and errors
// still reach the file at once, with every line before them. The block's
// end takes what is left to the file.
struct LogBlock {
    LogBlock();
    ~LogBlock();
    LogBlock(const LogBlock&) = delete;
    LogBlock& operator=(const LogBlock&) = delete;
};
// A file that could not be written: its path and the reason, at level 0.
void logCannotWrite(const char* dosPath, const std::string& why);
// A file the player's choices live in (a catalogue, an option file, the
// settings file) that could not be written: logged as above, and told once
// in the message box (takeWriteFailure).
void reportCannotWrite(const char* dosPath, const std::string& why);
// The last write failure not yet told: its two lines, once.
bool takeWriteFailure(std::string lines[2]);

// Outside files read whole: only a plain file of at most maxBytes, opened
// without waiting. A FIFO, a device, a directory or a larger file counts as
// missing and is logged ("talvoren.hlp is a FIFO, not a file"), once the
// log is open when it is refused before.
dos::File* openOutsideFile(const char* dosPath, const char* mode, long maxBytes);
// True for a plain file; something else standing there is logged as above
// (the caller takes it for missing and uses what a missing file gives).
bool plainFileOrLogged(const char* dosPath);
bool readOutsideFile(const char* dosPath, std::string& bytes, long maxBytes);
// The bound of help and document files, option menus, LCD and names files,
// and of the settings file: 4 MB (the fuzz targets try smaller ones).
constexpr long kTextFileBound = 4L << 20;
extern long textFileBound;
// The bound of catalogues, lists and their indexes.
constexpr long kListFileBound = 256L << 20;
