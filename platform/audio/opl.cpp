// The FM chip's register interface at 388h/389h. Writes reach the OPL
// emulator that the mixer renders; the status register and its two timers
// are our own model, on the process clock, so a detection that starts timer
// 1 and waits sees it run out as on the card.
#include "platform/audio/audio.h"
#include "platform/audio/internal.h"
#include "platform/dos/dos.h"

namespace aud {

namespace detail {
uint8_t oplRegisters[256] = {};
}

namespace {

constexpr int kIndexPort = 0x388, kDataPort = 0x389;
constexpr int kTimerControl = 0x04;
constexpr double kTimer1Step = 80e-6, kTimer2Step = 320e-6; // seconds a count

bool present = true;
int selected = 0;

struct Timer {
    bool running = false;
    double startedAt = 0;
    double step = 0;
    int count = 0; // the preset, from register 02h or 03h
    bool expired(double now) const { return running && now - startedAt >= (256 - count) * step; }
};
Timer timer1{false, 0, kTimer1Step, 0}, timer2{false, 0, kTimer2Step, 0};
bool masked1 = false, masked2 = false;
// flags already latched (they stay until reset through register 04h)
bool flag1 = false, flag2 = false;

void latch(double now) {
    if (timer1.expired(now) && !masked1) flag1 = true;
    if (timer2.expired(now) && !masked2) flag2 = true;
}

void writeTimerControl(int value) {
    double now = dos::clockSeconds();
    latch(now);
    if (value & 0x80) { // resets the flags; the other bits are not looked at
        flag1 = flag2 = false;
        return;
    }
    masked1 = (value & 0x40) != 0;
    masked2 = (value & 0x20) != 0;
    bool start1 = (value & 0x01) != 0, start2 = (value & 0x02) != 0;
    if (start1 && !timer1.running) timer1.startedAt = now;
    if (start2 && !timer2.running) timer2.startedAt = now;
    timer1.running = start1;
    timer2.running = start2;
    timer1.count = detail::oplRegisters[0x02];
    timer2.count = detail::oplRegisters[0x03];
}

int status() {
    latch(dos::clockSeconds());
    int s = 0;
    if (flag1) s |= 0x40;
    if (flag2) s |= 0x20;
    if (s) s |= 0x80;
    return s;
}

} // namespace

void outPort(int port, int value) {
    if (!present) return;
    value &= 0xFF;
    if (port == kIndexPort) {
        selected = value;
        return;
    }
    if (port != kDataPort) return;
    if (selected == kTimerControl) {
        writeTimerControl(value);
        return; // timers are the model's; the emulator never sees them
    }
    if (selected >= 0xB0 && selected <= 0xB8) {
        if (value & 0x20) detail::beeperNeedsOutput();
        update(); // a key starts or ends at its time
    }
    std::lock_guard<std::mutex> hold(detail::lock);
    detail::oplRegisters[selected] = static_cast<uint8_t>(value);
    detail::oplEmulatorWrite(selected, value);
}

int inPort(int port) {
    if (!present) return 0xFF; // nothing on the bus
    if (port == kIndexPort) return status();
    return 0xFF;
}

void setFmChipPresent(bool on) {
    present = on;
}

bool fmChipPresent() {
    return present;
}

} // namespace aud
