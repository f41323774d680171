// Beeps: through the FM chip of a Sound Blaster when one answered at start-up
// (`beepfm`), otherwise through the PC speaker.
#include "frontend/settings/settings.h"
#include "frontend/sound/sound.h"
#include "platform/audio/audio.h"
#include "platform/dos/dos.h"

#include <algorithm>
#include <cstring>

bool fmPresent = false;

namespace {

constexpr int kIndexPort = 0x388, kDataPort = 0x389;
constexpr int kChannels = 9;
constexpr uint8_t kOperatorOffset[kChannels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                0x0A, 0x10, 0x11, 0x12};

// "SBFM Default Voice", in the order of the registers 20h+o, 23h+o, 40h+o,
// 43h+o, 60h+o, 63h+o, 80h+o, 83h+o, E0h+o, E3h+o.
constexpr uint8_t kDefaultVoice[10] = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74, 0x00, 0x00};
constexpr uint8_t kVoiceRegisters[10] = {0x20, 0x23, 0x40, 0x43, 0x60,
                                         0x63, 0x80, 0x83, 0xE0, 0xE3};

uint8_t shadowA0[kChannels], shadowB0[kChannels], shadowC0[kChannels];
uint8_t shadowBD = 0xC0;

void fmWrite(int reg, int value) {
    aud::outPort(kIndexPort, reg);
    for (int i = 0; i < 7; ++i)
        aud::inPort(kIndexPort);
    aud::outPort(kDataPort, value);
    for (int i = 0; i < 35; ++i)
        aud::inPort(kDataPort);
}

// Until the process clock reaches `deadline`, the sound kept going. These
// waits are short (a beep's 100 ms, the detection's 900 ms) and do not pump
// the input: a pump here would take a key press the loop has not seen, and
// the detection runs before a window or a keyboard handler exists.
void waitUntil(double deadline) {
    while (dos::clockSeconds() < deadline) {
        updateSound();
        dos::waitUntilClockSeconds(std::min(deadline, dos::clockSeconds() + 0.02));
    }
}

bool validChannel(int channel) {
    return channel >= 1 && channel <= kChannels;
}

} // namespace

bool detectFm() {
    fmWrite(0x01, 0x00);
    fmWrite(0x04, 0x60);
    fmWrite(0x04, 0x80);
    int s1 = aud::inPort(kIndexPort);
    fmWrite(0x02, 0xFF);
    fmWrite(0x04, 0x21);
    waitUntil(dos::clockSeconds() + 0.9);
    int s2 = aud::inPort(kIndexPort);
    fmWrite(0x04, 0x60);
    fmWrite(0x04, 0x80);
    if ((s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0) fmPresent = true;
    return fmPresent;
}

void setUpFm() {
    if (!fmPresent) return;
    std::memset(shadowA0, 0, sizeof shadowA0);
    std::memset(shadowB0, 0, sizeof shadowB0);
    std::memset(shadowC0, 0, sizeof shadowC0);
    shadowBD = 0xC0;
    fmWrite(0x01, 0x00);
    fmWrite(0xBD, 0xC0);
    fmWrite(0x08, 0x00);
    for (int c = 0; c < kChannels; ++c) {
        fmWrite(0xA0 + c, shadowA0[c]);
        fmWrite(0xB0 + c, shadowB0[c]);
        fmWrite(0xC0 + c, shadowC0[c]);
    }
    for (int c = 0; c < kChannels; ++c) {
        fmWrite(0x01, 0x20); // waveform select enabled
        for (int i = 0; i < 10; ++i)
            fmWrite(kVoiceRegisters[i] + kOperatorOffset[c], kDefaultVoice[i]);
    }
    fmWrite(0x08, 0x00);
    fmWrite(0xBD, shadowBD & ~0x20); // no rhythm mode
}

void fmSetFrequency(int channel, int fnumber) {
    if (!validChannel(channel)) return;
    int c = channel - 1;
    shadowA0[c] = static_cast<uint8_t>(fnumber & 0xFF);
    // the old high bits go first, or a lower note after a higher one keeps them
    shadowB0[c] = static_cast<uint8_t>((shadowB0[c] & ~0x03) | ((fnumber >> 8) & 0x03));
    fmWrite(0xA0 + c, shadowA0[c]);
    fmWrite(0xB0 + c, shadowB0[c]);
}

void fmSetBlock(int channel, int block) {
    if (!validChannel(channel) || block < 0 || block > 7) return;
    int c = channel - 1;
    shadowB0[c] = static_cast<uint8_t>((block << 2) | (shadowB0[c] & 0xE3));
    fmWrite(0xB0 + c, shadowB0[c]);
}

void fmKeyOn(int channel) {
    if (!validChannel(channel)) return;
    int c = channel - 1;
    shadowB0[c] |= 0x20;
    fmWrite(0xB0 + c, shadowB0[c]);
}

void fmKeyOff(int channel) {
    if (!validChannel(channel)) return;
    int c = channel - 1;
    shadowB0[c] &= 0xDF;
    fmWrite(0xB0 + c, 0x00);
}

int fmKeyRegisterShadow(int channel) {
    return validChannel(channel) ? shadowB0[channel - 1] : 0;
}

void beep(int count) {
    constexpr int kSpeakerHz = 300, kFmFrequency = 0x16B, kFmBlock = 3;
    double at = dos::clockSeconds();
    for (int i = 0; i < count; ++i) {
        if (fmPresent) {
            if (settings.soundcard != 0) return; // the samples have the card
            fmSetFrequency(1, kFmFrequency);
            fmSetBlock(1, kFmBlock);
            fmKeyOn(1);
        } else {
            aud::speakerOn(kSpeakerHz);
        }
        // deadlines from the first beep: the waits do not add up their rounding
        waitUntil(at += 0.1);
        if (fmPresent)
            fmKeyOff(1);
        else
            aud::speakerOff();
        waitUntil(at += 0.1);
    }
}
