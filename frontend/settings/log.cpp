/*
 * Keeps one process-wide log handle and sends every log line through logMessage, which drops it
 * when no log is open or its level is not below `logging`. logOpen writes the first line, then the
 * refusals held back until then; logClose writes the last line and clears the handle, so a second
 * close does nothing. The openers of outside files turn a refused path into a log line and a
 * failed result. The settings must be loaded before logOpen, since `logging` decides whether there
 * is a log and which form its lines take.
 */
#include "frontend/settings/log.h"

#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

dos::File* logFile = nullptr;
bool exitingToRun = false;
bool atExitArranged = false;
int blocks = 0; // LogBlocks standing
// files refused before the log was open (the settings file is read first)
std::vector<std::string> heldLines;
// the write failure not yet told in the message box
std::string untoldFailure[2];

void closeAtExit() {
    logClose();
}

} // namespace

void logMessage(int level, const char* format, ...) {
    // With `logging` 1, level 0 passes and level 1 does not; with -1, level -2 passes and level 0
    // does not.
    if (!logFile || settings.logging <= level) return;
    char small[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the full length even when it had to cut, so 1023 characters still fit here
    // with their NUL and 1024 take the other branch.
    if (static_cast<size_t>(n) < sizeof small) {
        dos::fileWrite(small, 1, n, logFile);
    } else {
        std::string big(n + 1, '\0');
        // The first formatting used up the argument list, so it has to be started again.
        va_start(ap, format);
        std::vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        dos::fileWrite(big.data(), 1, n, logFile);
    }
    dos::filePutc('\n', logFile);
    // each line reaches the file at once, so a cabinet stopped by a signal or
    // a crash keeps its story up to that moment; within a block only the
    // banners, game records and errors do, with every line before them
    if (level <= 0 || blocks == 0) dos::fileFlush(logFile);
}

LogBlock::LogBlock() {
    ++blocks;
}

LogBlock::~LogBlock() {
    // Blocks may nest; the outermost one to end does the flush.
    if (--blocks == 0 && logFile) dos::fileFlush(logFile);
}

char* timestamp(char* buffer) {
    dos::Date d;
    dos::Time t;
    dos::getDate(d);
    dos::getTime(t);
    int first = d.month, second = d.day;
    // The swap serves both forms: 7 March is 03/07 when `dateformat` is 0 and 07/03 otherwise.
    if (settings.dateformat != 0) std::swap(first, second);
    if (settings.logging >= 0)
        std::snprintf(buffer, 32, "%02d/%02d/%d : %02d:%02d:%02d", first, second, d.year, t.hour,
                      t.minute, t.second);
    else
        std::snprintf(buffer, 32, "%04d%02d%02d%02d%02d%02d", d.year, first, second, t.hour,
                      t.minute, t.second);
    return buffer;
}

void logOpen(const std::string& startDirectory, bool returnStart, const char* returnText) {
    if (settings.logging == 0 || logFile) return;
    std::string name = startDirectory + "Talvoren.LOG";
    bool fresh = settings.clearlog != 0 && !returnStart;
    logFile = dos::fileOpen(name.c_str(), fresh ? "w" : "a");
    if (!logFile) return;
    // A log opened again after a cancelled run must get its last line.
    exitingToRun = false;
    // The handler stays registered after logClose, so a later logOpen must not add it a second
    // time.
    if (!atExitArranged) {
        std::atexit(closeAtExit);
        atExitArranged = true;
    }
    char ts[32];
    timestamp(ts);
    if (settings.logging < 0) {
        if (returnStart)
            logMessage(-2, "F%s|%s", returnText, ts);
        else
            logMessage(-2, "s|%s", ts);
    } else if (returnStart) {
        logMessage(0, ">>Stop  Game<< %s ::%s", returnText, ts);
    } else {
        logMessage(0, "--- Talvoren Log File Start : %s ---", ts);
    }
    // These go out at level 0, so a compact log (`logging` below 0) drops them; the list is
    // emptied either way.
    for (const std::string& line : heldLines)
        logMessage(0, "%s", line.c_str());
    heldLines.clear();
}

void logExitingToRun() {
    exitingToRun = true;
}

void logClose() {
    if (!logFile) return;
    if (!exitingToRun) {
        char ts[32];
        timestamp(ts);
        if (settings.logging < 0)
            logMessage(-2, "f|%s", ts);
        else
            logMessage(0, "--- Talvoren Log File End : %s ---", ts);
    }
    dos::fileSync(logFile);
    dos::fileClose(logFile);
    logFile = nullptr;
}

bool logIsOpen() {
    return logFile != nullptr;
}

void logFlush() {
    if (logFile) dos::fileSync(logFile);
}

void logCannotWrite(const char* dosPath, const std::string& why) {
    logMessage(0, "Cannot write %s: %s", dosPath, why.c_str());
}

long textFileBound = kTextFileBound;

void reportCannotWrite(const char* dosPath, const std::string& why) {
    logCannotWrite(dosPath, why);
    // One failure is kept: a second before the first is told replaces it.
    untoldFailure[0] = std::string("Cannot write ") + dosPath;
    untoldFailure[1] = why;
}

bool takeWriteFailure(std::string lines[2]) {
    // An empty first line means nothing is waiting, which is why both are cleared once handed
    // over.
    if (untoldFailure[0].empty()) return false;
    lines[0] = untoldFailure[0];
    lines[1] = untoldFailure[1];
    untoldFailure[0].clear();
    untoldFailure[1].clear();
    return true;
}

namespace {

void logRefusal(const char* dosPath, const std::string& why) {
    std::string line = std::string(dosPath) + " " + why;
    if (logFile && settings.logging > 0)
        logMessage(0, "%s", line.c_str());
    else if (heldLines.size() < 16)
        heldLines.push_back(line);
}

// "is a FIFO, not a file" and the like; a missing file is no news
bool refused(const std::string& why) {
    return why.compare(0, 3, "is ") == 0;
}

} // namespace

dos::File* openOutsideFile(const char* dosPath, const char* mode, long maxBytes) {
    std::string why;
    dos::File* f = dos::fileOpenPlain(dosPath, mode, maxBytes, why);
    // refused() has to come first: it proves that the reason is not empty, which back() needs.
    if (!f && refused(why)) logRefusal(dosPath, why + (why.back() == 'B' ? ": not read" : ""));
    return f;
}

bool plainFileOrLogged(const char* dosPath) {
    if (dos::isRegularFile(dosPath)) return true;
    std::string kind = dos::fileKind(dosPath, true);
    // An empty kind leaves no line, and the caller just gets false.
    if (!kind.empty()) logRefusal(dosPath, "is " + kind + ", not a file");
    return false;
}

bool readOutsideFile(const char* dosPath, std::string& bytes, long maxBytes) {
    std::string why;
    if (dos::readWholeFile(dosPath, bytes, maxBytes, why)) return true;
    if (refused(why)) logRefusal(dosPath, why + (why.back() == 'B' ? ": not read" : ""));
    return false;
}
