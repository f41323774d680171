#include "frontend/settings/log.h"

#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

dos::File* logFile = nullptr;
bool exitingToRun = false;
bool atExitArranged = false;
int blocks = 0; // LogBlocks standing

void closeAtExit() {
    logClose();
}

} // namespace

void logMessage(int level, const char* format, ...) {
    if (!logFile || settings.logging <= level) return;
    char small[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        dos::fileWrite(small, 1, n, logFile);
    } else {
        std::string big(n + 1, '\0');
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
    if (--blocks == 0 && logFile) dos::fileFlush(logFile);
}

char* timestamp(char* buffer) {
    dos::Date d;
    dos::Time t;
    dos::getDate(d);
    dos::getTime(t);
    int first = d.month, second = d.day;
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
    exitingToRun = false;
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
