// What `tlvbios check` reads of outside text: a settings file, and MAME's
// "-showconfig" output for its ROM folders (the same bytes as both).
#include "tests/fuzz/fuzz_support.h"

#include "tlvbios/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [key, value] : readSettingsText(text)) {
        tlvfuzz::check(!key.empty() && key.find('\n') == std::string::npos,
                       "a key is one word of one line");
        tlvfuzz::check(value.find('\n') == std::string::npos, "a value is one line");
    }
    for (const std::string& folder : romFolders("/usr/games/mame", text))
        tlvfuzz::check(!folder.empty() && folder[0] == '/', "a ROM folder is a whole path");
    return 0;
}
