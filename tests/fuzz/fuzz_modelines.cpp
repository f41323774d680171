// The modelines of any timings the extension can hold (bytes from 'h' and
// 'i', the position within its limits) and of any settings the check reads:
// never a line rate outside 14-17 kHz or a frame rate outside 45-65 Hz, and
// the syncs always inside the blanking.
#include "tests/fuzz/fuzz_support.h"

#include "platform/video/modelines.h"
#include "tlvbios/monitorcheck.h"

namespace {

void checkLine(const vid::Modeline& m) {
    std::string text = m.text();
    tlvfuzz::check(m.lineRate() >= vid::kMinLineRate && m.lineRate() <= vid::kMaxLineRate,
                   "the line rate within 14-17 kHz", text);
    tlvfuzz::check(m.frameRate() >= vid::kMinFrameRate && m.frameRate() <= vid::kMaxFrameRate,
                   "the frame rate within 45-65 Hz", text);
    tlvfuzz::check(m.hdisplay < m.hsyncStart && m.hsyncStart < m.hsyncEnd && m.hsyncEnd < m.htotal,
                   "the horizontal sync inside the blanking", text);
    tlvfuzz::check(m.vdisplay < m.vsyncStart && m.vsyncStart < m.vsyncEnd && m.vsyncEnd < m.vtotal,
                   "the vertical sync inside the blanking", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 7) {
        vid::MonitorTimings t;
        t.mode = 1 + (data[0] & 1);
        t.timingH = data[1];
        t.timingV = data[2];
        t.scanH = data[3];
        t.scanV = data[4];
        t.centreH = int(data[5] % 17) - 8;
        t.centreV = int(data[6] % 33) - 16;
        vid::Modeline m;
        for (int hires = 0; hires < 2; ++hires) {
            tlvfuzz::check(vid::menuModeline(t, hires ? 640 : 320, hires ? 480 : 200, m),
                           "a cabinet's output has the menu's modes");
            checkLine(m);
        }
        for (const vid::Modeline& g : vid::gameModelines(t))
            checkLine(g);
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    CheckedCabinet c;
    c.settings = readSettingsText(text);
    tlvfuzz::check(!checkMonitor(c).empty(), "the check always says something of the monitor",
                   text);
    return 0;
}
