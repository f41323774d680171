// Option definition files ("mame.dat") with the configuration file their
// values are read from and rewritten into ("mame.cfg"). Write then read: an
// entry's value text reads back as the same value. A menu over the bound
// is not read.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/emulators/emulators.h"
#include "frontend/emulators/options.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 2);
    tlvfuzz::writeFile("mame.dat", parts[0]);
    tlvfuzz::writeFile("mame/mame.cfg", parts.size() > 1 ? parts[1] : "");
    if (tlvfuzz::overTextBound(parts[0].size())) {
        loadOptionDefs();
        tlvfuzz::check(optionCount == 0, "an option menu over its bound is not read");
        return 0;
    }
    loadOptionDefs();
    loadOptionValues();
    for (int i = 0; i < optionCount; ++i) {
        const OptionEntry& o = options[i];
        optionArgument(o);
        bool inRange = o.value >= o.min && o.value <= o.max;
        if (!inRange || (o.type != 0 && o.type != 2 && o.type != 4 && o.type != 5)) continue;
        // a key that holds "=" or blanks cannot stand in a line of "key = value"
        std::string key = o.key;
        if (key.find_first_of("= \t\r\n") != std::string::npos) continue;
        OptionEntry back = o;
        readOptionValue(back, std::string(o.key) + " = " + optionValueText(o));
        tlvfuzz::check(back.value == o.value, "a value written reads back",
                       std::string(o.key) + " = " + optionValueText(o));
    }
    std::string command;
    appendFlagOptions(command, true, "GAME");
    appendOptionArguments(command);
    writeOptionFile(false);
    return 0;
}
