// DOS paths and wildcards: a path on drive C never leaves the drive's
// directory, a pattern matches in bounded time (libFuzzer's timeout catches
// a slow one).
#include "tests/fuzz/fuzz_support.h"

#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& root = tlvfuzz::cabinet();
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 4);
    const std::string& path = parts[0];
    std::string host;
    if (dos::hostPath(("C:" + path).c_str(), host) == dos::PathOk)
        tlvfuzz::check(host == root || host.compare(0, root.size() + 1, root + "/") == 0,
                       "a path on drive C stays inside it", path + " -> " + host);
    dos::criticalErrorClear();
    if (parts.size() > 1) {
        for (size_t i = 1; i < parts.size(); ++i)
            dos::matchPattern(parts[0].c_str(), parts[i].c_str());
        std::vector<std::string> names(parts.begin() + 1, parts.end());
        std::vector<std::string> aliases = dos::makeAliases(names);
        tlvfuzz::check(aliases.size() == names.size(), "one alias to a name");
    }
    dos::FindData f;
    if (dos::findFirst(("C:\\" + path.substr(0, 200)).c_str(), dos::AttrDirectory, f) == 0)
        while (dos::findNext(f) == 0) {
        }
    dos::findClose(f);
    return 0;
}
