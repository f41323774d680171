// The X server's display modes through RandR (libXrandr, never a shell):
// modelines added to the monitor in use, switched to, and given back.
#pragma once

#include "platform/video/modelines.h"

#include <memory>
#include <string>
#include <vector>

namespace vid {

// One connection to the X server of DISPLAY and the monitor in use there:
// the primary output, else the first connected one that shows a picture.
class RandrScreen {
  public:
    ~RandrScreen();
    // nullptr with the reason when there is no X server, no RandR 1.2 or no
    // monitor in use.
    static std::unique_ptr<RandrScreen> open(std::string& why);

    const std::string& outputName() const { return output; }
    // The monitor's current mode: its name, and whether it is one of ours.
    std::string currentModeName();
    bool showsOurs();
    // Remembers the current mode as the one to give back (not one of ours).
    void rememberCurrent();
    // What was remembered, to be handed to another connection (the server
    // keeps its modes; a connection held through a whole cycle would end the
    // program with Xlib's error if the server went away meanwhile).
    struct Remembered {
        unsigned long mode = 0; // RRMode
        std::string name;
    };
    Remembered remembered() const { return {previous, previousName}; }
    void remember(const Remembered& r) {
        previous = r.mode;
        previousName = r.name;
    }

    // Adds the modeline to the output (once), false with the reason when the
    // server refuses it.
    bool add(const Modeline& line, std::string& why);
    // Adds it and puts the monitor in it.
    bool show(const Modeline& line, std::string& why);
    // Puts the monitor back in the remembered mode (or, when none was
    // remembered or it is gone, the output's preferred mode) if it shows one
    // of ours, then takes our modelines away: all of them, or those of the
    // menu only (the game's stay while a game runs). A summary for the log.
    std::string giveBack(bool gameModesToo);

  private:
    RandrScreen() = default;
    unsigned long addMode(const Modeline& line, std::string& why); // its RRMode, 0 refused
    struct X;
    std::unique_ptr<X> x;
    std::string output;
    unsigned long previous = 0; // RRMode
    std::string previousName;
};

} // namespace vid
