/*
 * Each service goes out as a fresh request through one helper, which turns an absent or refusing
 * extension into -1; the wrappers pass that on or translate it into their own empty result.
 */
#include "common/resident.h"

#include "platform/dos/dos.h"
#include "platform/extension/extension.h"

#include <cstdlib>

namespace {

int ask(ext::Request& r, ext::Answer& a) {
    if (!ext::call(r, a) || !a.ok) return -1;
    return a.bx;
}

} // namespace

int residentCall(char service, int bl, int bh) {
    ext::Request r;
    r.service = service;
    // Only the low eight bits travel: 0x118 goes out as 0x18.
    r.bl = static_cast<uint8_t>(bl);
    r.bh = static_cast<uint8_t>(bh);
    ext::Answer a;
    return ask(r, a);
}

std::string residentError() {
    return ext::lastCallError();
}

bool residentPresent() {
    return residentCall('c') == kResidentYes;
}

int residentSendBlock(char service, const std::string& text) {
    ext::Request r;
    r.service = service;
    r.block = text;
    // Read at the moment of sending, so the caller must already be in the launch directory.
    if (service == 'o') r.directory = dos::currentDirectory();
    ext::Answer a;
    return ask(r, a) < 0 ? -1 : 0;
}

int residentLaunchBlock(std::string& text, std::string& directory) {
    ext::Request r;
    r.service = 't';
    ext::Answer a;
    // On failure both outputs keep what the caller had in them.
    if (ask(r, a) < 0) return -1;
    text = a.text;
    directory = a.directory;
    return 0;
}

int residentJukeDelay() {
    int bx = residentCall(ext::kServeJukeDelay);
    return bx < 0 ? 0 : bx;
}

int residentCoinPressed() {
    return residentCall(ext::kServeCoinPressed) < 0 ? -1 : 0;
}

int residentNoRemap(const std::string& why) {
    return residentSendBlock(ext::kServeNoRemap, why);
}

std::string residentTakeNoRemap() {
    ext::Request r;
    r.service = ext::kServeTakeNoRemap;
    ext::Answer a;
    return ask(r, a) < 0 ? std::string() : a.text;
}

long residentPlayedSeconds() {
    ext::Request r;
    r.service = ext::kServePlayed;
    ext::Answer a;
    // Empty text must stop here, as strtol would make it a valid 0 seconds.
    if (ask(r, a) < 0 || a.text.empty()) return -1;
    char* end = nullptr;
    long seconds = std::strtol(a.text.c_str(), &end, 10);
    // The number must fill the text: "90" gives 90, "90s" and "-5" give -1.
    return end && *end == 0 && seconds >= 0 ? seconds : -1;
}
