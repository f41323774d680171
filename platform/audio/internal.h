// Shared inside the audio layer: the lock the SDL callback takes, and the
// FM chip's register file that the mixer renders.
#pragma once

#include <cstdint>
#include <mutex>

namespace aud::detail {

// Guards everything the mixer reads: voices, samples, FM emulator, speaker.
extern std::mutex lock;

// The FM chip's registers as last written; the emulator is made afresh
// whenever the output opens (at its rate) and gets them all again.
extern uint8_t oplRegisters[256];
// Passes one register write to the emulator (lock held by the caller).
void oplEmulatorWrite(int reg, int value);
// A beep (speaker or FM key) opens the output at its first sound and keeps
// it for the run.
void beeperNeedsOutput();

} // namespace aud::detail
