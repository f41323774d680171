// LCD panel files (".lcd"): read as a file, line by line, and as one line.
// Every step comes from at least one character, pauses are never negative,
// and a text whose opening brackets are doubled sends exactly itself. A file
// over the bound is not read.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/lcd/lcd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string text(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("fuzz.lcd", text);
    size_t steps = 0;
    if (tlvfuzz::overTextBound(size)) {
        tlvfuzz::check(!readLcdFile("fuzz.lcd",
                                    [](const std::vector<LcdStep>&) {
                                        tlvfuzz::fail("a file over its bound sends nothing");
                                    }),
                       "an LCD file over its bound is not read");
        return 0;
    }
    bool read = readLcdFile("fuzz.lcd", [&](const std::vector<LcdStep>& line) {
        for (const LcdStep& s : line)
            tlvfuzz::check(!s.pause || s.ms >= 0, "a pause is never negative");
        steps += line.size();
    });
    tlvfuzz::check(read, "a file that exists is read");
    tlvfuzz::check(steps <= size, "no more steps than characters in the file", text);

    std::vector<LcdStep> line;
    readLcdLine(text, line);
    tlvfuzz::check(line.size() <= size, "no more steps than characters in the line", text);
    bool bracket = text.find('<') != std::string::npos;
    std::string escaped, sent;
    for (char c : text)
        escaped += c == '<' ? std::string("<<") : std::string(1, c);
    line.clear();
    readLcdLine(escaped, line);
    for (const LcdStep& s : line) {
        tlvfuzz::check(!s.pause, "doubled brackets leave no tag", text);
        sent += static_cast<char>(s.byte);
    }
    tlvfuzz::check(sent == text, "doubled brackets send the text itself", text);
    if (!bracket) {
        line.clear();
        readLcdLine(text, line);
        tlvfuzz::check(line.size() == text.size(), "a text without tags is sent as it is", text);
    }
    return 0;
}
