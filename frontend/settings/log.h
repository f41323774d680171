// The activity log "Talvoren.LOG": what the menu did, for the cabinet's owner.
#pragma once

#include <string>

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
