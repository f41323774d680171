/*
 * Holds the process-wide state the fuzz targets run on: one cabinet directory, made on first use
 * and kept from input to input, and the global text bound. The file helpers resolve paths through
 * cabinet(), so whichever runs first creates it. Files of earlier inputs stay until overwritten or
 * cleared.
 */
#include "tests/fuzz/fuzz_support.h"

#include "frontend/settings/log.h"

#include "platform/dos/dos.h"
#include "tests/support/mame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace tlvfuzz {

namespace {

char removeAtExit[4096]; // outlives every object destroyed at exit

std::string makeCabinet() {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/tlvfuzz.XXXXXX";
    if (!mkdtemp(tmpl.data())) fail("no temporary directory");
    std::string root = std::filesystem::canonical(tmpl).string();
    std::snprintf(removeAtExit, sizeof removeAtExit, "%s", root.c_str());
    // atexit takes a plain function, so the path comes from the static array; fail() aborts, which
    // skips this handler.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(removeAtExit, ec);
    });
    if (chdir(root.c_str()) != 0) fail("cannot enter the cabinet");
    setenv("TALVOREN_RUNTIME_DIR", (root + "/run").c_str(), 1);
    dos::initDrives("", root);
    dos::criticalErrorClear();
    tlvtest::useBuiltInMame();
    return root;
}

} // namespace

const std::string& cabinet() {
    // Never deleted, so the reference stays valid during exit.
    static const std::string* root = new std::string(makeCabinet());
    return *root;
}

std::vector<std::string> pieces(const uint8_t* data, size_t size, size_t max) {
    std::vector<std::string> out;
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    // With max 2, "a\0b\0c" gives "a" and "b\0c"; empty input still gives one empty piece, so
    // parts[0] exists.
    while (out.size() + 1 < max) {
        size_t nul = all.find('\0', at);
        if (nul == std::string::npos) break;
        out.push_back(all.substr(at, nul - at));
        at = nul + 1;
    }
    out.push_back(all.substr(at));
    return out;
}

void writeFile(const std::string& rel, const std::string& bytes) {
    std::filesystem::path p = std::filesystem::path(cabinet()) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const std::string& rel) {
    // A missing file reads as empty, just like an empty one.
    std::ifstream in(std::filesystem::path(cabinet()) / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void clearCabinet() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(cabinet(), ec))
        std::filesystem::remove_all(e.path(), ec);
    // The last input may have left the process inside a directory just removed.
    if (chdir(cabinet().c_str()) != 0) fail("cannot enter the cabinet");
    dos::initDrives("", cabinet());
}

bool overTextBound(size_t size) {
    bool over = size > 0 && size % 4 == 1;
    // Size 5 gets bound 4, size 8 the real one; setting it each time undoes an earlier lowering.
    textFileBound = over ? static_cast<long>(size) - 1 : kTextFileBound;
    return over;
}

void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "property broken: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace tlvfuzz
