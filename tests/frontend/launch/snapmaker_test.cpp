// The screen shot maker's runs as programs: a stopped run ends them, even a
// hung one that does not end when asked.
#include "frontend/catalogue/catalogue.h"
#include "frontend/emulators/emulators.h"
#include "frontend/launch/snapmaker.h"
#include "frontend/settings/settings.h"
#include "tests/support/mame.h"
#include "tests/support/tempdir.h"

#include <cstring>
#include <sys/stat.h>

namespace {

class SnapMakerTest : public tlvtest::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        tlvtest::useBuiltInMame();
        makeDir("mame");
        GameEntry e;
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, "HANG");
        std::strcpy(e.description, "Hangs");
        writeFile("MAME.rms", tlvtest::catalogueFileOf({e}));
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

} // namespace
