// The pads' own protocols on the PC ports: the game port's timing loop, the
// Sidewinder's sample run and the Gamepad Pro's bit stream on 201h, and PSX
// pads wired to the printer port (data 378h, status 379h).
#include "frontend/input/joystick.h"
#include "platform/ports/gameport.h"

#include <cstring>
#include <vector>

using ports::kGamePort;
using ports::kPrinterData;
using ports::kPrinterStatus;

// ---- the game port ----

int gamePortTimingLoop(int watched, int limit, int counts[kGamePortAxes], uint8_t& buttons) {
    for (int a = 0; a < kGamePortAxes; ++a)
        counts[a] = 0;
    // An interrupt inside the loop would take time without adding reads, so the counts would come
    // out too low.
    ports::disableInterrupts();
    // The write starts the axis timers. An axis bit then reads 1 until its timer runs out, so its
    // count follows the stick's position.
    ports::portOut(kGamePort, 0);
    int reads = 0;
    while (reads < limit) {
        uint8_t v = ports::portIn(kGamePort);
        ++reads;
        for (int a = 0; a < kGamePortAxes; ++a)
            if (v & (1 << a)) ++counts[a];
        // Ends once the watched axes have all dropped. One that never drops lets reads reach the
        // limit, which detectGamePort takes as no stick.
        if ((v & watched) == 0) break;
    }
    ports::enableInterrupts();
    buttons = ports::portIn(kGamePort) & 0xF0;
    return reads;
}

// ---- Sidewinder ----

void keepSidewinderWord(uint16_t& kept, uint16_t fresh) {
    // A word counts only with an odd number of 1 bits: 0x0007 is taken, while 0x0003 is not and
    // the last good word stays.
    int ones = 0;
    for (int b = 0; b < 16; ++b)
        ones += (fresh >> b) & 1;
    if (ones & 1) kept = fresh;
}

int sidewinderDecode(const uint8_t* s, int count, uint16_t words[kSidewinderPads]) {
    constexpr uint8_t kClock = 0x10;
    constexpr int kRun = 15;
    int i = 0, run = 0;
    for (; i < count && run < kRun; ++i)
        run = (s[i] & kClock) ? run + 1 : 0;
    if (run < kRun) return -1;
    std::vector<uint8_t> stored;
    for (;;) {
        // Each round passes the high samples, then the low ones, and stores the sample at which
        // the clock has risen. Fifteen low samples in a row end the data; if the samples run out
        // first, the reading fails.
        while (i < count && (s[i] & kClock))
            ++i;
        int clear = 0;
        while (i < count && !(s[i] & kClock) && clear < kRun) {
            ++clear;
            ++i;
        }
        if (clear == kRun) break; // the data has ended
        if (i >= count) return -1;
        stored.push_back(s[i]); // the clock pulse's sample
    }
    int n = static_cast<int>(stored.size());
    // The number of stored samples tells the format: 15 for a pad sending one bit per clock, 5 for
    // one sending three. So 30 samples are two serial pads and 10 are two triplet pads.
    bool serial = n == 15 || n == 30 || n == 45 || n == 60;
    bool triplet = n == 5 || n == 10 || n == 20;
    if (!serial && !triplet) return -1;
    int padCount = serial ? n / 15 : (n == 20 ? 3 : n / 5);
    for (int p = 0; p < padCount; ++p) {
        uint16_t word = 0;
        if (serial) {
            // A low data line means 1. The first sample gives bit 1 of the word, and bit 0 stays
            // clear.
            for (int k = 0; k < 15; ++k)
                if (!(stored[p * 15 + k] & 0x20)) word |= static_cast<uint16_t>(1 << (k + 1));
        } else {
            int bit = 1;
            for (int k = 0; k < 5; ++k)
                for (uint8_t m : {0x20, 0x40, 0x80}) {
                    if (!(stored[p * 5 + k] & m)) word |= static_cast<uint16_t>(1 << bit);
                    ++bit;
                }
        }
        keepSidewinderWord(words[p], word);
    }
    for (int p = padCount; p < kSidewinderPads; ++p)
        words[p] = 0;
    return padCount;
}

int sidewinderRead(uint16_t words[kSidewinderPads]) {
    constexpr int kSamples = 200;
    uint8_t samples[kSamples];
    ports::disableInterrupts();
    for (uint8_t& s : samples) {
        ports::portOut(kGamePort, 0);
        s = ports::portIn(kGamePort);
    }
    ports::enableInterrupts();
    return sidewinderDecode(samples, kSamples, words);
}

// ---- Gamepad Pro ----

uint16_t gamepadProRead(int pad) {
    const uint8_t clock = pad == 0 ? 0x10 : 0x40, data = pad == 0 ? 0x20 : 0x80;
    constexpr int kWanted = 50;
    std::vector<int> bits;
    ports::disableInterrupts();
    uint8_t last = ports::portIn(kGamePort);
    bool absent = false;
    // A pass handles one change of the port byte, on whichever line, but a bit is taken only when
    // this pad's clock falls. That is why more passes than wanted bits are allowed.
    for (int tries = 0; tries < 201 && static_cast<int>(bits.size()) < kWanted; ++tries) {
        uint8_t v = last;
        int polls = 0;
        while (v == last && polls < 255) {
            v = ports::portIn(kGamePort);
            ++polls;
        }
        if (v == last) {
            absent = true;
            break;
        }
        if ((last & clock) && !(v & clock)) bits.push_back((v & data) ? 1 : 0);
        last = v;
    }
    ports::enableInterrupts();
    int n = static_cast<int>(bits.size());
    // a stream that stops short is no reading either
    if (absent || n < kWanted) return kGamepadProAbsent;
    // five 1 bits in a row, from the second bit on; then 14 data bits, one
    // skipped before every four
    int start = -1;
    // Ones in bits 1 to 5 give start 6. Bit 6 is then skipped, bits 7 to 10 are data, bit 11 is
    // skipped, and so on; the last data bit is bit 23, which is start + 17.
    for (int i = 1, ones = 0; i < n; ++i) {
        ones = bits[i] ? ones + 1 : 0;
        if (ones == 5) {
            start = i + 1;
            break;
        }
    }
    if (start < 0) return kGamepadProAbsent;
    uint16_t word = 0;
    int p = start;
    for (int k = 0; k < 14; ++k) {
        if (k % 4 == 0) ++p;
        if (p >= n) return kGamepadProAbsent;
        if (bits[p++]) word |= static_cast<uint16_t>(1 << (14 - k));
    }
    return word;
}

// ---- PSX pads on the printer port ----

namespace {

// The port takes a whole byte, so set and clear change their bits in this copy and leave the other
// lines as they were.
uint8_t dataRegister = 0xFF; // what the printer port's data lines hold

const uint8_t kSelectLines[6] = {0x02, 0x02, 0x08, 0x10, 0x20, 0x40};
constexpr uint8_t kCommand = 0x01, kClock = 0x04, kAllSelects = 0xF8;

void write() {
    ports::portOut(kPrinterData, dataRegister);
}
// Repeating the same byte changes no line and only lets time pass.
void write(int times) {
    for (int i = 0; i < times; ++i)
        write();
}
void set(uint8_t bits) {
    dataRegister |= bits;
    write();
}
void clear(uint8_t bits) {
    dataRegister = static_cast<uint8_t>(dataRegister & ~bits);
    write();
}

// Sends and receives a byte at once, lowest bit first: the command bit is put out, the clock goes
// low, the reply bit is read, and the clock goes high again.
uint8_t exchange(int select, uint8_t byte, bool awaitAck) {
    const uint8_t dataBit = select == 1 ? 0x10 : 0x40, ackBit = select == 1 ? 0x08 : 0x20;
    uint8_t reply = 0;
    for (int b = 0; b < 8; ++b) {
        write(3);
        if (byte & (1 << b))
            set(kCommand);
        else
            clear(kCommand);
        clear(kClock);
        write(3);
        uint8_t status = ports::portIn(kPrinterStatus);
        set(kClock);
        if (status & dataBit) reply |= static_cast<uint8_t>(1 << b);
    }
    // Waits for the acknowledge line to go low, but for 30 polls at most, so a missing pad cannot
    // hang the loop.
    if (awaitAck)
        for (int i = 0; i < 30 && (ports::portIn(kPrinterStatus) & ackBit); ++i) {
        }
    return reply;
}

void selectPad(int select) {
    set(kAllSelects | kSelectLines[select]);
    set(kClock);
    set(kCommand);
    write(15);
    clear(kSelectLines[select]);
    write(12);
}

void deselectPad(int select) {
    write(6);
    set(kAllSelects | kSelectLines[select]);
    set(kCommand);
    set(kClock);
    write(3);
}

void sequence(int select, const std::vector<uint8_t>& bytes) {
    write(9);
    selectPad(select);
    for (size_t i = 0; i < bytes.size(); ++i)
        exchange(select, bytes[i], i + 1 < bytes.size());
    deselectPad(select);
}

} // namespace

int psxProbe(int select, int address) {
    selectPad(select);
    exchange(select, static_cast<uint8_t>(address), true);
    uint8_t r = exchange(select, 0x42, true);
    deselectPad(select);
    // A low nibble of F, as in 0xFF, counts as no pad; a reply of 0x41 gives kind 4.
    if ((r & 0x0F) == 0x0F) return -1;
    return r >> 4;
}

int psxEnumerate() {
    pads.count = 0;
    for (int select = 0; select < 6; ++select)
        for (int address = 1; address <= 4; ++address) {
            if (pads.count >= kPsxPads) return pads.count;
            int kind = psxProbe(select, address);
            if (kind < 0) continue;
            pads.psxSelect[pads.count] = static_cast<uint8_t>(select);
            pads.psxAddress[pads.count] = static_cast<uint8_t>(address);
            pads.psxKind[pads.count] = static_cast<uint8_t>(kind);
            ++pads.count;
        }
    return pads.count;
}

void psxConfigure() {
    for (int p = 0; p < pads.count; ++p) {
        int s = pads.psxSelect[p];
        uint8_t a = pads.psxAddress[p];
        selectPad(s);
        sequence(s, {a, 0x43, 0x00, 0x01, 0x00, 0x01});
        sequence(s, {a, 0x4D, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});
        sequence(s, {a, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01});
        deselectPad(s);
    }
}

uint16_t psxRead(int select, int address) {
    selectPad(select);
    exchange(select, static_cast<uint8_t>(address), true);
    uint8_t r = exchange(select, 0x42, true);
    std::vector<uint8_t> replies;
    if ((r & 0x0F) != 0x0F) {
        // A reply of 0x41 gives 1 * 2 + 1 = 3 bytes: one that is passed over, then the two button
        // bytes. A low nibble of 0 gives a single byte and so ends as nothing pressed.
        int n = (r & 0x0F) * 2 + 1;
        for (int i = 0; i < n; ++i)
            replies.push_back(exchange(select, 0x00, i + 1 < n));
    }
    deselectPad(select);
    // no pad, or a reply too short to hold the button bytes: nothing pressed
    if (replies.size() < 3) return 0;
    uint8_t b1 = replies[1], b2 = replies[2];
    struct Bit {
        uint8_t byte, bit;
        uint16_t mask;
    };
    // Button bits are 0 while pressed: b1 = 0xEF has bit 4 clear and gives 0x2, the mask for up.
    const Bit kBits[] = {{1, 4, 0x2},    {1, 6, 0x4},    {1, 7, 0x10},  {1, 5, 0x8},
                         {1, 0, 0x4000}, {1, 3, 0x2000}, {2, 6, 0x20},  {2, 5, 0x100},
                         {2, 4, 0x80},   {2, 7, 0x40},   {2, 2, 0x200}, {2, 3, 0x400},
                         {2, 0, 0x800},  {2, 1, 0x1000}};
    uint16_t word = 0;
    for (const Bit& b : kBits)
        if (!(((b.byte == 1 ? b1 : b2) >> b.bit) & 1)) word |= b.mask;
    return word;
}
