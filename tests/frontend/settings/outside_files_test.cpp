// The cabinet's files that are read whole, when something else stands in
// their place: a FIFO with no writer, a link to an endless device, a
// directory or a huge sparse file. Each reader gives up at once, as for a
// missing file, and the log names what it found.
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/history.h"
#include "frontend/catalogue/lists.h"
#include "frontend/display/pictures.h"
#include "frontend/display/viewers.h"
#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"
#include "frontend/files/search.h"
#include "frontend/lcd/lcd.h"
#include "frontend/savers/effects.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "frontend/state/state.h"
#include "platform/dos/dos.h"
#include "tests/support/tempdir.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class OutsideFilesTest : public tlvtest::TempDirTest {};

// A reader of one kind of file: true when it took the file as read.
struct Reader {
    const char* extension;
    std::function<bool(const char* name)> read;
    bool bounded = true; // refuses a file too large for it
};

TEST_F(OutsideFilesTest, NoReaderWaitsOnAFileThatIsNone) {
    struct Stand {
        const char* what;
        const char* logged; // what the log says of it
        std::function<void(const std::string& host)> make;
        bool huge = false;
    } stands[] = {
        {"a FIFO", "is a FIFO, not a file",
         [](const std::string& h) { ASSERT_EQ(mkfifo(h.c_str(), 0600), 0); }},
        {"a link to /dev/zero", "is a device, not a file",
         [](const std::string& h) { ASSERT_EQ(symlink("/dev/zero", h.c_str()), 0); }},
        {"a directory", "is a directory, not a file",
         [](const std::string& h) { ASSERT_EQ(mkdir(h.c_str(), 0700), 0); }},
        {"a 2 GB sparse file", "is larger than",
         [](const std::string& h) {
             int fd = open(h.c_str(), O_CREAT | O_WRONLY, 0600);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(ftruncate(fd, 2LL << 30), 0);
             close(fd);
         },
         true},
    };
    Reader readers[] = {
        {"cfg", [](const char* n) { return loadSettings(n) != 0; }},
        {"wav",
         [](const char* n) {
             WavSample w;
             return readWavFile(n, w) != 0;
         }},
        {"hlp", [](const char* n) { return loadHelpSection(n, 0, 49, 16); }},
        {"dat",
         [](const char* n) {
             std::snprintf(currentEmulator().configfile, sizeof currentEmulator().configfile, "%s",
                           n);
             loadOptionDefs();
             return optionCount > 0;
         }},
        {"lcd", [](const char* n) { return readLcdFile(n, [](const std::vector<LcdStep>&) {}); }},
        {"nms",
         [](const char* n) {
             TextList list;
             return readNamesFile(list, n) != 0;
         }},
        {"pcx",
         [](const char* n) {
             std::string bytes;
             return readPictureFile(n, bytes) || loadPcx(n);
         }},
        {"png",
         [](const char* n) {
             std::string bytes;
             return readPictureFile(n, bytes) || loadPng(n);
         }},
        // these looked at the kind first and opened after: one swapped in
        // between was opened waiting; now the open file is asked
        {"ini",
         [](const char* n) {
             std::vector<CatverEntry> entries;
             return readCatver(n, entries);
         }},
        {"hst",
         [](const char* n) {
             std::snprintf(startDirectory, sizeof startDirectory, "C:\\");
             std::string stem(n);
             stem.resize(stem.size() - 4);
             std::snprintf(currentEmulator().name, sizeof currentEmulator().name, "%s",
                           stem.c_str());
             return !currentPlayHistory().records.empty();
         }},
        // the font file's lens block and a found ROM's CRC opened waiting
        {"fnt", [](const char* n) { return loadLensTable(n); }},
        {"rom",
         [](const char* n) {
             uint32_t crc = 0, length = 0;
             return fileCrc32(n, crc, length) == 0;
         },
         false},
    };
    int made = 0;
    for (const Stand& s : stands) {
        for (const Reader& r : readers) {
            if (s.huge && !r.bounded) continue;
            std::string name = "f" + std::to_string(made++) + "." + r.extension;
            s.make(path(name));
            std::string what = std::string(s.what) + " as ." + r.extension;
            std::fflush(nullptr);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // a reader that waits is ended by the alarm: the test fails, ctest goes on
                alarm(2);
                settings.logging = 1;
                logOpen("C:\\", false, "");
                bool read = r.read(name.c_str());
                // the settings reader starts from the defaults: its line waits for a log
                logClose();
                settings.logging = 1;
                logOpen("C:\\", false, "");
                logClose();
                _exit(read ? 3 : 0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status)) << what << ": the reader waited (signal "
                                           << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ")";
            EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << what << ": taken as read";
            std::string log = exists("Talvoren.LOG") ? readFile("Talvoren.LOG") : "";
            EXPECT_NE(log.find(name + " " + s.logged), std::string::npos) << what << "\n" << log;
            unlink(path("Talvoren.LOG").c_str());
        }
    }
}

} // namespace
