// tlvlaunch: fetches the launch block from the resident extension, runs the
// emulator with the cabinet's keys remapped, and exits with 0. It prints
// nothing: what goes wrong goes to the system log, and why the keys were
// not remapped also to the resident helper, for the menu to show.
#include "common/command_block.h"
#include "common/resident.h"
#include "launcher/hook.h"
#include "platform/dos/dos.h"
#include "platform/keyboard/keyboard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

struct Launcher : HookActions {
    HookState hook;
    LaunchState state;
    kbd::Controller8042 controller;
    kbd::Host host;
    bool hostOpen = false;
    bool coinReported = false;

    void passOn(uint8_t byte) override {
        if (hostOpen) kbd::emitByte(host, byte);
    }
    void inject(uint8_t byte) override { controller.write(byte); }

    void interrupt(uint8_t byte) {
        controller.deliver(byte, [this](uint8_t b) { keyboardInterrupt(hook, state, b, *this); });
        afterInterrupt();
    }
    void drain() {
        while (!controller.queue.empty()) {
            uint8_t b = controller.queue.front();
            controller.queue.pop_front();
            keyboardInterrupt(hook, state, b, *this);
        }
    }
    void afterInterrupt() {
        if (hook.coinSignal && !coinReported) {
            coinReported = true; // the game goes on; the front-end hears of the coin
            residentCoinPressed();
            int18h(hook); // marker 62h: installed again (it still is)
        }
    }
};

// TALVOREN_KEYBOARD_FAKE names a FIFO of input_event records that stands in
// for the keyboards (tests), TALVOREN_PAD_FAKE one for a game pad; the
// virtual keyboard's events are appended to the file
// TALVOREN_KEYBOARD_FAKE_OUT names, else go nowhere.
bool openKeyboards(kbd::Host& host, std::string& why) {
    const char* fake = std::getenv("TALVOREN_KEYBOARD_FAKE");
    if (!fake || !*fake) return kbd::openHost(host, why);
    // a TALVOREN_UINPUT given beside the stand-in is the virtual keyboard's
    // device still: one that cannot be opened fails as the real one does
    if (const char* uinput = std::getenv("TALVOREN_UINPUT"); uinput && *uinput) {
        int fd = open(uinput, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why = std::string(uinput) + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
    }
    int fd = kbd::openFakeDevice(fake);
    if (fd < 0) {
        why = std::string("cannot open ") + fake;
        return false;
    }
    kbd::openFakeHost(host, {fd}, kbd::openFakeOutput(std::getenv("TALVOREN_KEYBOARD_FAKE_OUT")));
    // TALVOREN_PAD_FAKE: a FIFO of a game pad's events beside it
    const char* pad = std::getenv("TALVOREN_PAD_FAKE");
    if (pad && *pad) {
        int padFd = kbd::openFakeDevice(pad);
        if (padFd >= 0) kbd::addPad(host, padFd, pad);
    }
    return true;
}

} // namespace

int main() {
    dos::initDrivesFromEnvironment();
    Launcher l;
    LaunchReader reader;
    std::string directory;
    if (launchFetch(reader, &directory) != 0) {
        kbd::systemLog("no launch block: the resident extension does not answer");
        return 0;
    }
    parseLaunchBlock(reader, l.state);
    launchRelease(reader);
    if (!directory.empty() && dos::changeDirectory(directory.c_str()) != 0)
        kbd::systemLog(("cannot enter " + directory).c_str());
    int jukeboxSeconds = l.state.jukebox ? residentJukeDelay() : 0;

    dos::CommandProcess proc;
    if (dos::startCommand(l.state.command, proc) < 0) {
        kbd::systemLog("bad command line");
        return 0;
    }
    if (!proc.finished) {
        // our INT 18h: the keyboards are taken when the command has started
        std::string why;
        l.hostOpen = openKeyboards(l.host, why);
        // the pads' Start1+Start2 (held a moment) is Escape, like the keys'
        l.host.padEscape = l.state.start12esc;
        if (l.hostOpen)
            int18h(l.hook);
        else {
            kbd::systemLog(("running without remapping: " + why).c_str());
            // the menu tells the player at its next start; without a
            // keyboard or pad at all there is nothing to remap or to end
            // the game with
            const char* fake = std::getenv("TALVOREN_KEYBOARD_FAKE");
            if ((fake && *fake) || !kbd::surveyInputDevices().empty()) residentNoRemap(why);
        }
        kbd::waitForCommand(
            l.hostOpen ? &l.host : nullptr, proc, jukeboxSeconds,
            [&l](uint8_t b) { l.interrupt(b); }, [&l] { return l.coinReported; });
    }
    gameEnded(l.hook, l);
    l.drain();
    if (l.hostOpen) {
        kbd::releaseHeld(l.host);
        kbd::closeHost(l.host);
    }
    return 0;
}
