// The launcher's keyboard handler: a launch block sets its tables, then any
// sequence of keyboard bytes runs through it, each injected byte coming back
// as its own interrupt before the next real one (the 8042 model).
#include "tests/fuzz/fuzz_support.h"

#include "common/command_block.h"
#include "launcher/hook.h"

#include <deque>

namespace {

struct Actions : HookActions {
    std::deque<uint8_t> queue;
    size_t passed = 0, injected = 0;
    void passOn(uint8_t) override { ++passed; }
    void inject(uint8_t b) override {
        ++injected;
        queue.push_back(b);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 2);
    LaunchReader reader;
    LaunchState state;
    launchFromText(reader, parts[0]);
    parseLaunchBlock(reader, state);
    launchRelease(reader);
    HookState hook;
    Actions act;
    int18h(hook);
    const std::string keys = parts.size() > 1 ? parts[1] : "";
    for (unsigned char real : keys) {
        act.queue.push_back(real);
        while (!act.queue.empty()) {
            uint8_t b = act.queue.front();
            act.queue.pop_front();
            keyboardInterrupt(hook, state, b, act);
            tlvfuzz::check(hook.injectionCount >= 0, "the injection count never goes below 0");
            tlvfuzz::check(act.queue.size() < 64, "one key makes a bounded number of bytes");
        }
        if (real == 0x05) int18h(hook); // the extension's call after a coin signal
        tlvfuzz::check(!hook.chainsToSelf, "the handler never chains to itself");
    }
    gameEnded(hook, act);
    return 0;
}
