// The rooms of frontend/ in the order frontend/README.md lists them: every
// include of a room points at itself or a room below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kFrontend = fs::path(TLV_SOURCE_DIR) / "frontend";

// The numbered list of rooms ("1. `settings/` ..."), from the ground up.
std::map<std::string, int> roomOrder() {
    // Ranks count from 0 in the order the items appear; the number written in the README is
    // matched but not used. A name listed twice keeps its first rank, since emplace does not
    // overwrite.
    std::map<std::string, int> rank;
    // If the README cannot be opened, the loop reads nothing and the map stays empty, which both
    // tests assert against.
    std::ifstream in(kFrontend / "README.md");
    const std::regex item(R"(^\s*\d+\.\s+`([a-z0-9_]+)/`)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, item)) rank.emplace(m[1], static_cast<int>(rank.size()));
    return rank;
}

std::vector<fs::path> roomFolders() {
    std::vector<fs::path> rooms;
    for (const fs::directory_entry& e : fs::directory_iterator(kFrontend))
        if (e.is_directory()) rooms.push_back(e.path());
    // Directory iteration has no set order; sorting keeps failures in the same order from run to
    // run.
    std::sort(rooms.begin(), rooms.end());
    return rooms;
}

// Checks one direction only: a listed room without a folder passes.
TEST(FrontendLayers, EveryRoomStandsInTheWrittenOrder) {
    std::map<std::string, int> rank = roomOrder();
    ASSERT_FALSE(rank.empty()) << "frontend/README.md lists no rooms";
    for (const fs::path& room : roomFolders())
        EXPECT_TRUE(rank.count(room.filename().string()))
            << "frontend/" << room.filename().string() << "/ is not in frontend/README.md";
}

TEST(FrontendLayers, NoIncludeRunsUpTheOrder) {
    std::map<std::string, int> rank = roomOrder();
    ASSERT_FALSE(rank.empty());
    // Captures the folder after frontend/: "frontend/lcd/lcd.h" gives lcd. Angle-bracket includes
    // and headers directly in frontend/ do not match.
    const std::regex include(R"(^\s*#\s*include\s+"frontend/([^/"]+)/[^"]*")");
    int files = 0;
    for (const fs::path& room : roomFolders()) {
        const std::string from = room.filename().string();
        if (!rank.count(from)) continue; // the test above names it
        std::vector<fs::path> sources;
        // Not recursive: sources in a subfolder of a room are not read.
        for (const fs::directory_entry& e : fs::directory_iterator(room))
            if (e.path().extension() == ".h" || e.path().extension() == ".cpp")
                sources.push_back(e.path());
        std::sort(sources.begin(), sources.end());
        for (const fs::path& source : sources) {
            ++files;
            std::ifstream in(source);
            std::string line;
            std::smatch m;
            for (int n = 1; std::getline(in, line); ++n) {
                if (!std::regex_search(line, m, include)) continue;
                const std::string to = m[1];
                std::string where =
                    "frontend/" + from + "/" + source.filename().string() + ":" + std::to_string(n);
                // Must come before rank[to], which would insert an unknown room with rank 0 and
                // let later includes of it pass. Equal ranks, a room including itself, are fine.
                if (!rank.count(to))
                    ADD_FAILURE() << where << ": " << line << " (" << to << "/ is no room)";
                else if (rank[to] > rank[from])
                    ADD_FAILURE() << where << ": " << line << " (" << from << "/ stands below "
                                  << to << "/)";
            }
        }
    }
    // Without this, finding no sources at all would pass.
    EXPECT_GT(files, 0);
}

} // namespace
