// The display hosts behind the VGA model: a window (SDL) or nothing at all
// (headless). The model hands them the finished frame.
#pragma once

#include "platform/video/host.h"

#include <memory>
#include <string>

namespace vid {

class HostBackend {
  public:
    virtual ~HostBackend() = default;
    // Shows the frame (at the next refresh when the host has one).
    virtual void show(const ShownFrame& frame) = 0;
    // A graphics mode was set: the picture is width x height from now on.
    virtual void modeSet(int width, int height) {
        (void)width;
        (void)height;
    }
    // Text mode: the window gets out of the way of the terminal.
    virtual void hide() = 0;
    // Takes the window's events; key events go to queueKeyEvent.
    virtual void service() = 0;
    // While a command runs directly the keyboard is not held (see lendKeyboard).
    virtual void lendKeyboard(bool lent) = 0;
    // Presenting was measured to wait for the monitor's refresh.
    virtual bool pacedByRefresh() const = 0;
};

// An SDL window and the renderer chosen for it (and why), or nullptr with
// the reason why none could be opened.
std::unique_ptr<HostBackend> openSdlHost(std::string& why, std::string& choice);

void queueKeyEvent(const HostKeyEvent& event);
// The window's close button was pressed.
void queueCloseRequest();

} // namespace vid
