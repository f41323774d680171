// Command lines as the interpreter splits them. Quote then split: words
// without a double quote, each quoted and joined by blanks, split back into
// the same words.
#include "tests/fuzz/fuzz_support.h"

#include "platform/dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    dos::splitWords(all.c_str());
    std::vector<std::string> words = tlvfuzz::pieces(data, size, 32);
    std::string line;
    std::vector<std::string> expected;
    for (const std::string& w : words) {
        if (w.find('\0') != std::string::npos) continue; // no C text holds it
        std::string q = dos::quoteWord(w);
        if (w.find('"') != std::string::npos) {
            tlvfuzz::check(q.empty(), "a word with a double quote is refused", w);
            continue;
        }
        tlvfuzz::check(!q.empty(), "a word without a double quote is quoted", w);
        line += (line.empty() ? "" : " ") + q;
        expected.push_back(w);
    }
    std::vector<std::string> back = dos::splitWords(line.c_str());
    tlvfuzz::check(back == expected, "quoted words split back", line);
    return 0;
}
