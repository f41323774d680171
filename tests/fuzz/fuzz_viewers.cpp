// The help file and an emulator's document as the viewers read them: help
// sections hold at most a page of lines of at most width - 1 characters,
// none a marker; a document holds only printable characters and line
// marks, within its buffer, and counts its wrapped lines. A file over the
// bound is not read at all.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/display/viewers.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string text(reinterpret_cast<const char*>(data), size);
    tlvfuzz::writeFile("fuzz.hlp", text);
    if (tlvfuzz::overTextBound(size)) {
        tlvfuzz::check(!loadHelpSection("fuzz.hlp", 0, 49, 16) && viewerText.text.empty(),
                       "a help file over its bound is not read");
        tlvfuzz::check(!loadDocument("fuzz.hlp", 44, true) && viewerText.text.empty(),
                       "a document over its bound is not read");
        return 0;
    }
    for (int section : {0, 1, 9, 10, 20}) {
        for (int width : {49, 2}) {
            if (!loadHelpSection("fuzz.hlp", section, width, 16)) {
                tlvfuzz::check(viewerText.text.empty() && viewerText.lines == 0,
                               "a section not found leaves the buffer empty");
                continue;
            }
            tlvfuzz::check(viewerText.lines >= 1 && viewerText.lines <= 16,
                           "one page of lines at most");
            int newlines =
                static_cast<int>(std::count(viewerText.text.begin(), viewerText.text.end(), '\n'));
            tlvfuzz::check(newlines == viewerText.lines, "every line held is ended");
            size_t at = 0;
            while (at < viewerText.text.size()) {
                size_t end = viewerText.text.find('\n', at);
                std::string line = viewerText.text.substr(at, end - at);
                tlvfuzz::check(static_cast<int>(line.size()) <= std::max(width - 1, 1),
                               "a line fits the window", line);
                tlvfuzz::check(line.empty() || line[0] != '@', "no marker inside a section", line);
                at = end + 1;
            }
        }
    }
    tlvfuzz::check(loadDocument("fuzz.hlp", 44, size % 2 == 0), "a document that exists opens");
    tlvfuzz::check(viewerText.text.size() < size_t(kViewerBufferSize), "the document fits");
    for (char c : viewerText.text)
        tlvfuzz::check((c >= 32 && c <= 126), "only printable characters and marks");
    tlvfuzz::check(viewerText.lines >= 0 && size_t(viewerText.lines) <= viewerText.text.size(),
                   "a wrapped line is at least one character");
    tlvfuzz::check(viewerText.text.empty() || viewerText.text.back() == '^',
                   "the document ends with a line mark");
    emptyViewerText();
    return 0;
}
