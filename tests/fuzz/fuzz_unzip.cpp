// Zip extraction ("pkunzip", as adding ROMs runs it): whatever the archive
// holds, nothing is written outside the directory it is extracted into.
#include "tests/fuzz/fuzz_support.h"

#include "platform/dos/dos.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every entry below dir is a real file or directory (no link leads out).
void checkTree(const fs::path& dir) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::end(it); it.increment(ec)) {
        if (ec) break;
        fs::file_status st = fs::symlink_status(it->path(), ec);
        tlvfuzz::check(!fs::is_symlink(st), "no link is extracted", it->path().string());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = tlvfuzz::cabinet();
    tlvfuzz::clearCabinet();
    tlvfuzz::writeFile("game.zip", std::string(reinterpret_cast<const char*>(data), size));
    fs::create_directories(root + "/roms/x");
    if (chdir((root + "/roms/x").c_str()) != 0) tlvfuzz::fail("cannot enter the directory");
    bool keep = size > 0 && (data[size - 1] & 1);
    dos::unzipArchive("C:\\game.zip", keep, size > 0 && (data[size - 1] & 2));
    if (chdir(root.c_str()) != 0) tlvfuzz::fail("cannot leave the directory");
    // the cabinet holds the archive and the destination's parents, nothing else
    size_t outside = 0;
    for (const auto& e : fs::directory_iterator(root))
        if (e.path().filename() != "game.zip" && e.path().filename() != "roms") ++outside;
    for (const auto& e : fs::directory_iterator(root + "/roms"))
        if (e.path().filename() != "x") ++outside;
    tlvfuzz::check(outside == 0, "nothing is written outside the destination");
    checkTree(root + "/roms/x");
    return 0;
}
