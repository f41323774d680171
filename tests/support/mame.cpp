#include "tests/support/mame.h"

#include "frontend/emulators/emulators.h"
#include "frontend/state/state.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace tlvtest {

// The path line is applied after the defaults, and the definition is made once path and start
// directory are set. It overwrites global state and restores nothing.
void useBuiltInMame() {
    bindMameSettings();
    setDefaults();
    applySettingsLine("mamepath=c:\\mame");
    std::strcpy(startDirectory, "C:\\");
    initMameDef();
    emulatorCount = 1;
    settings.curremu = 0;
}

std::string dosForm(std::string host) {
    for (char& c : host)
        if (c == '/') c = '\\';
    return host;
}

// Takes a copy of the records, since it sets their positions and counted flags. The record at
// index 2 is placed at kHeaderSize + 2 * kRecordSize.
std::string catalogueFileOf(std::vector<GameEntry> records) {
    std::string file(reinterpret_cast<const char*>(kCatalogueHeader), kHeaderSize);
    for (size_t i = 0; i < records.size(); ++i) {
        GameEntry& e = records[i];
        e.countedFlags = e.flags;
        e.position = static_cast<int32_t>(kHeaderSize + kRecordSize * i);
        unsigned char rec[kRecordSize];
        encodeEntry(e, rec);
        file.append(reinterpret_cast<const char*>(rec), kRecordSize);
    }
    return file;
}

std::string catalogueFileOf(const std::vector<std::pair<const char*, const char*>>& games) {
    std::vector<GameEntry> records;
    for (auto [name, description] : games) {
        GameEntry e;
        // Zeroes the fields not set below, so the encoded bytes are the same on each run.
        std::memset(&e, 0, sizeof e);
        std::strcpy(e.name, name);
        std::strcpy(e.description, description);
        records.push_back(e);
    }
    return catalogueFileOf(std::move(records));
}

std::string viewNames() {
    std::string out;
    for (int i = 0; i < catalogueCount; ++i)
        out += std::string(i ? " " : "") + gameCatalogue[i].name;
    return out;
}

std::string sourceFile(const std::string& rel) {
    // Binary, so that the bytes come through unchanged.
    std::ifstream in(std::string(TLV_SOURCE_DIR) + "/" + rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void layOutTodaysMame(const std::string& hostDir, const std::string& rompath) {
    fs::create_directories(hostDir);
    fs::copy_file(std::string(TLV_SOURCE_DIR) + "/tests/support/todays-mame.sh", hostDir + "/mame",
                  fs::copy_options::overwrite_existing);
    // The copy has to be executable, as it is run as a program.
    fs::permissions(hostDir + "/mame", fs::perms(0755));
    fs::copy_file(std::string(TLV_SOURCE_DIR) + "/tests/frontend/catalogue/fixtures/listxml.xml",
                  hostDir + "/listxml.xml", fs::copy_options::overwrite_existing);
    std::ofstream(hostDir + "/rompath.txt") << rompath << "\n";
}

} // namespace tlvtest
