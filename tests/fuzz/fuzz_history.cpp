// The play history file as it may lie on the disk: any bytes, of either
// form. A file of the form of now is written back byte for byte as it came,
// one of the first form as the same history in the form of now; its records
// are sorted, each name once and one the history would write.
#include "tests/fuzz/fuzz_support.h"

#include "frontend/catalogue/history.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    PlayHistory h;
    bool taken = decodeHistory(bytes, h);
    tlvfuzz::check(taken || (h.records.empty() && h.running.empty()),
                   "a refused file leaves nothing");
    if (!taken) return 0;
    const std::string again = encodeHistory(h);
    if (std::memcmp(bytes.data(), "TLVHST02", 8) == 0)
        tlvfuzz::check(again == bytes, "a taken file is written back as it came");
    PlayHistory back;
    tlvfuzz::check(decodeHistory(again, back) && encodeHistory(back) == again &&
                       back.running == h.running && back.nextStart == h.nextStart,
                   "what is written is read back the same");
    for (size_t i = 0; i < h.records.size(); ++i) {
        tlvfuzz::check(historyName(h.records[i].name) == h.records[i].name, "a name it keeps");
        tlvfuzz::check(i == 0 || std::strcmp(h.records[i - 1].name, h.records[i].name) < 0,
                       "sorted, each name once");
    }
    // the views and the line of every record stay in bounds
    historyOrder(h, kMostPlayed, kHistoryViewGames);
    historyOrder(h, kRecentlyPlayed, kHistoryViewGames);
    for (const PlayRecord& r : h.records)
        tlvfuzz::check(playedLine(r, 1).size() < 96, "the line fits");
    return 0;
}
