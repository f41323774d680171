// The screen shot maker's runs as programs: a stopped run ends them, even a
// hung one that does not end when asked.
#include "frontend/catalogue/catalogue.h"
#include "frontend/catalogue/categories.h"
#include "frontend/catalogue/lists.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/log.h"
#include "frontend/settings/settings.h"
#include "platform/dos/dos.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

class SnapMakerTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        clearCategoryList();
        makeDir("mame");
        catalogue({"HANG"});
    }
    void TearDown() override {
        clearCategoryList();
        TempDirTest::TearDown();
    }
    void catalogue(const std::vector<const char*>& names) {
        std::vector<std::pair<const char*, const char*>> games;
        for (const char* n : names)
            games.push_back({n, n});
        writeFile("MAME.rms", tlvtest::catalogueFileOf(games));
    }
};

// A program that ignores the request to end (and its helpers with it) is
// killed after a grace time, so "Any button stops" cannot freeze the menu.
TEST_F(SnapMakerTest, AStoppedRunEndsAProgramThatDoesNotEndWhenAsked) {
    writeFile("mame/mame", "#!/bin/sh\ntrap '' TERM\nsleep 8\n");
    ASSERT_EQ(chmod(path("mame/mame").c_str(), 0755), 0);
    SnapRun run;
    ASSERT_EQ(prepareSnapRun(run), 1);
    ASSERT_TRUE(snapStep(run));
    ASSERT_TRUE(run.jobs.at(0).active);
    stopSnapRun(run);
    EXPECT_EQ(run.jobs[0].proc.status, 128 + 9); // killed, not ended by itself
    EXPECT_FALSE(run.jobs[0].active);
    EXPECT_FALSE(snapStep(run));
    EXPECT_EQ(readFile("MAME.snp"), "HANG\r\n"); // the next run starts there
}

// What a failed run said is looked for in the first 64 KB of its output
// only: an emulator that writes without end does not fill the menu's memory.
TEST_F(SnapMakerTest, WhatAFailedRunSaidIsReadFromItsFirst64KB) {
    struct Case {
        const char* what;
        int blanks;
        const char* said;
    } cases[] = {
        {"inside the bound", 60000, "failed: late word"},
        {"beyond the bound", 70000, "failed: it ended with 3"},
    };
    for (const Case& c : cases) {
        writeFile("mame/mame", "#!/bin/sh\nhead -c " + std::to_string(c.blanks) +
                                   " /dev/zero | tr '\\0' ' '\nprintf '\\nlate word\\n'\nexit 3\n");
        ASSERT_EQ(chmod(path("mame/mame").c_str(), 0755), 0);
        std::remove(path("MAME.snp").c_str());
        settings.logging = 2;
        settings.clearlog = 1;
        logOpen(dos::currentDirectory(), false, "");
        SnapRun run;
        ASSERT_EQ(prepareSnapRun(run), 1);
        while (snapStep(run))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        logClose();
        std::string log = readFile("Talvoren.LOG");
        EXPECT_NE(log.find(std::string("HANG (HANG) ") + c.said), std::string::npos)
            << c.what << "\n"
            << log;
    }
}

// With arcadeonly the runs leave out what the views leave out: a cabinet
// that hides 15,000 mechanical machines does not spend days on them.
TEST_F(SnapMakerTest, WhatTheCabinetHidesGetsNoScreenShot) {
    // lists of this MAME program, so that none is made again
    writeFile("mame/mame.exe", "x");
    writeFile("mameinfo.lst", listStamp() + "^X{");
    writeFile("category.lst", listStamp() + "^M4TST{{@\x22^MJKJIDAI{Tabletop / Mahjong{@\x29");
    ASSERT_EQ(loadCategoryList(), 1);
    catalogue({"M4TST", "MJKJIDAI", "PUCKMAN"});
    SnapRun run;
    settings.arcadeonly = 1; // no
    settings.hidemature = 1;
    EXPECT_EQ(prepareSnapRun(run), 3);
    settings.arcadeonly = 0; // yes
    ASSERT_EQ(prepareSnapRun(run), 1);
    EXPECT_EQ(run.games[0].name, "PUCKMAN");
    settings.arcadeonly = 1;
}

} // namespace
