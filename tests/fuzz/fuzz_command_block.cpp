// Command blocks and launch blocks: the launcher's reader on any launch
// block, the extension's derivation on any command block, and build then
// parse: a command that fits always reaches the launcher whole, whatever
// the other pieces of its block hold.
#include "tests/fuzz/fuzz_support.h"

#include "common/command_block.h"
#include "tlvbios/state.h"

#include <cstring>

namespace {

std::string cleaned(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tlvfuzz::cabinet();
    std::string all(reinterpret_cast<const char*>(data), size);
    LaunchReader reader;
    LaunchState state;
    launchFromText(reader, all);
    parseLaunchBlock(reader, state);
    launchRelease(reader);
    tlvfuzz::check(std::memchr(state.command, 0, sizeof state.command), "the command is ended");
    LaunchInfo derived = deriveLaunchBlock(all);

    // command, title, remap list, emulator name; the first byte chooses the flags
    std::vector<std::string> parts = tlvfuzz::pieces(data, size, 4);
    while (parts.size() < 4)
        parts.push_back("");
    unsigned flags = parts[0].empty() ? 0 : static_cast<unsigned char>(parts[0][0]);
    CommandBlockValues v;
    v.logging = flags & 1 ? 1 : flags & 2 ? -1 : 0;
    v.start12esc = flags & 4;
    v.shifton = flags & 8;
    v.noremap = flags & 16;
    v.shift[0] = flags & 32 ? 25 : 0;
    v.emulatorName = parts[3].c_str();
    std::string command = parts[0].substr(0, 1023);
    writeCommandBlock(v, command.c_str(), 1, flags & 64 ? parts[2].c_str() : nullptr,
                      parts[1].c_str(), flags & 128, parts[2].c_str());
    std::string block(commandBlock.text, commandBlock.length);
    tlvfuzz::check(block.size() < kBlockSize, "a block fits its buffer");
    LaunchInfo info = deriveLaunchBlock(block);
    tlvfuzz::check(info.command == cleaned(command), "the command reaches the launch block", block);
    launchFromText(reader, info.launchBlock);
    LaunchState back;
    parseLaunchBlock(reader, back);
    launchRelease(reader);
    tlvfuzz::check(back.command == cleaned(command), "the launcher reads the command", block);
    tlvfuzz::check(back.jukebox == ((flags & 128) != 0), "the jukebox mark reaches the launcher",
                   block);
    return 0;
}
