// The VGA card as the front-end drives it: I/O ports, the video BIOS
// (INT 10h with the VESA calls) and the 64 KB window of video memory at
// A0000h. A model of ours; the display host shows what it holds.
#pragma once

#include <array>
#include <cstdint>

namespace vid {

// Ports: 3C8h DAC write index, 3C9h DAC data (6-bit red, green, blue),
// 3DAh input status (bit 3 vertical retrace), 3D4h/3D5h CRT controller.
void outPort(int port, int value);
int inPort(int port);

// INT 10h. AH=00h sets the mode in AL (13h, 03h); AX=4F01h fills the mode
// information block of mode CX into `buffer` (256 bytes); AX=4F02h sets
// mode BX (101h); AX=4F05h with BX=0 selects bank DX of the window. VESA
// calls answer AX=004Fh on success, AH non-zero on failure.
struct VideoRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint8_t* buffer = nullptr; // ES:DI
};
void videoBios(VideoRegs& regs);

// The 64 KB window at A0000h onto the current bank of video memory.
uint8_t* videoWindow();
constexpr int kWindowSize = 65536;

// The standard VGA mode 13h palette every mode set loads: 256 x (r, g, b),
// 6-bit components.
extern const std::array<uint8_t, 768> kDefaultVgaPalette;

// The current mode (03h, 13h or 101h) and a CRT controller register.
int currentMode();
int crtcRegister(int index);

} // namespace vid
