// RandR 1.2 requests on a connection of our own. Xlib's default error
// handler ends the program; every request here runs under a trap that
// takes the server's refusal as an answer instead.
#include "platform/video/randr.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

namespace vid {

namespace {

// Adds, shows and removes modelines on one output of the X server. open() picks the output; show()
// registers a modeline through addMode, switches the output to it and clears its older form;
// giveBack() switches back and removes modelines. The methods call X::refresh before they look
// anything up, because the lookups read its copy of the server's state. rememberCurrent has to run
// before the first show() for giveBack to know the earlier mode. Errors land in this one variable,
// so Traps must follow one another and not nest.
int trappedError = 0;

int trapError(Display*, XErrorEvent* e) {
    trappedError = e->error_code;
    return 0;
}

// The requests made while it lives are checked when it is asked (or ends).
class Trap {
  public:
    explicit Trap(Display* d) : dpy(d) {
        // Waits for the server to finish earlier requests, so that their errors go to the old
        // handler and not into this trap.
        XSync(dpy, False);
        trappedError = 0;
        old = XSetErrorHandler(trapError);
    }
    ~Trap() {
        // Errors arrive late, so the handler stays until the server has worked through everything
        // sent under it.
        XSync(dpy, False);
        XSetErrorHandler(old);
    }
    bool failed() {
        XSync(dpy, False);
        return trappedError != 0;
    }

  private:
    Display* dpy;
    XErrorHandler old;
};

bool ours(const XRRModeInfo& m) {
    return m.name && std::strncmp(m.name, kModelinePrefix, std::strlen(kModelinePrefix)) == 0;
}

// A game's modeline ends in its rate ("tlv-256x224-60").
bool gameMode(const XRRModeInfo& m) {
    size_t n = std::strlen(m.name);
    return n > 3 &&
           (std::strcmp(m.name + n - 3, "-60") == 0 || std::strcmp(m.name + n - 3, "-50") == 0);
}

bool sameTimings(const XRRModeInfo& m, const Modeline& l) {
    // The server counts the clock in Hz, so 6923 kHz is compared as 6923000. The sync polarities
    // are not compared.
    return m.dotClock == static_cast<unsigned long>(l.clockKHz) * 1000 &&
           int(m.width) == l.hdisplay && int(m.hSyncStart) == l.hsyncStart &&
           int(m.hSyncEnd) == l.hsyncEnd && int(m.hTotal) == l.htotal &&
           int(m.height) == l.vdisplay && int(m.vSyncStart) == l.vsyncStart &&
           int(m.vSyncEnd) == l.vsyncEnd && int(m.vTotal) == l.vtotal &&
           ((m.modeFlags & RR_Interlace) != 0) == l.interlace;
}

} // namespace

// Owns the connection and one snapshot of the server's state. Pointers from mode() lead into `res`
// and die at the next refresh(). After a failed refresh() the lookups must not be used, as they
// read `res` and `info` unchecked.
struct RandrScreen::X {
    Display* dpy = nullptr;
    Window root = 0;
    RROutput output = 0;
    XRRScreenResources* res = nullptr;
    XRROutputInfo* info = nullptr;

    ~X() {
        drop();
        if (dpy) XCloseDisplay(dpy);
    }
    void drop() {
        if (info) XRRFreeOutputInfo(info);
        if (res) XRRFreeScreenResources(res);
        info = nullptr;
        res = nullptr;
    }
    // The server's configuration now (it changes under us: a game, a user).
    bool refresh() {
        drop();
        res = XRRGetScreenResourcesCurrent(dpy, root);
        if (!res) return false;
        info = XRRGetOutputInfo(dpy, res, output);
        return info != nullptr;
    }
    const XRRModeInfo* mode(RRMode id) const {
        for (int i = 0; i < res->nmode; ++i)
            if (res->modes[i].id == id) return &res->modes[i];
        return nullptr;
    }
    bool outputHas(RRMode id) const {
        for (int i = 0; i < info->nmode; ++i)
            if (info->modes[i] == id) return true;
        return false;
    }
    RRMode current() const {
        if (!info->crtc) return 0;
        XRRCrtcInfo* c = XRRGetCrtcInfo(dpy, res, info->crtc);
        RRMode m = c ? c->mode : 0;
        if (c) XRRFreeCrtcInfo(c);
        return m;
    }
    bool set(RRMode id) {
        if (!info->crtc) return false;
        XRRCrtcInfo* c = XRRGetCrtcInfo(dpy, res, info->crtc);
        if (!c) return false;
        Trap trap(dpy);
        // Position, rotation and outputs are sent back as they were, so only the mode changes. The
        // server can turn the request down in its status without raising an X error, hence both
        // tests below.
        Status s = XRRSetCrtcConfig(dpy, res, info->crtc, CurrentTime, c->x, c->y, id, c->rotation,
                                    c->outputs, c->noutput);
        XRRFreeCrtcInfo(c);
        return !trap.failed() && s == RRSetConfigSuccess;
    }
};

// Stands here, after X, because destroying the pointer to X needs the complete type.
RandrScreen::~RandrScreen() = default;

std::unique_ptr<RandrScreen> RandrScreen::open(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "no X display (DISPLAY is not set)";
        return nullptr;
    }
    std::unique_ptr<RandrScreen> s(new RandrScreen);
    // From here on an early return destroys `s`, and ~X closes the connection if it was opened.
    s->x = std::make_unique<X>();
    X& x = *s->x;
    x.dpy = XOpenDisplay(nullptr);
    if (!x.dpy) {
        why = std::string("the X display ") + display + " cannot be opened";
        return nullptr;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    // Version 1.2 becomes 102 and passes; 1.1 becomes 101 and is refused.
    if (!XRRQueryExtension(x.dpy, &event, &error) || !XRRQueryVersion(x.dpy, &major, &minor) ||
        major * 100 + minor < 102) {
        why = "the X server has no RandR 1.2";
        return nullptr;
    }
    x.root = DefaultRootWindow(x.dpy);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(x.dpy, x.root);
    if (!res) {
        why = "the X server tells no screen resources";
        return nullptr;
    }
    RROutput primary = XRRGetOutputPrimary(x.dpy, x.root);
    // The first pass takes the primary output only, the second the first fitting one in the list.
    // Either must be connected and have a CRTC, since it is the CRTC that a mode is set on.
    for (int pass = 0; pass < 2 && !x.output; ++pass)
        for (int i = 0; i < res->noutput && !x.output; ++i) {
            RROutput o = res->outputs[i];
            if (pass == 0 && o != primary) continue;
            XRROutputInfo* oi = XRRGetOutputInfo(x.dpy, res, o);
            if (oi && oi->connection == RR_Connected && oi->crtc) {
                x.output = o;
                s->output = oi->name;
            }
            if (oi) XRRFreeOutputInfo(oi);
        }
    XRRFreeScreenResources(res);
    if (!x.output || !x.refresh()) {
        why = "the X server shows no monitor";
        return nullptr;
    }
    return s;
}

std::string RandrScreen::currentModeName() {
    if (!x->refresh()) return "";
    const XRRModeInfo* m = x->mode(x->current());
    return m && m->name ? m->name : "";
}

bool RandrScreen::showsOurs() {
    if (!x->refresh()) return false;
    const XRRModeInfo* m = x->mode(x->current());
    return m && ours(*m);
}

void RandrScreen::rememberCurrent() {
    if (!x->refresh()) return;
    const XRRModeInfo* m = x->mode(x->current());
    // A modeline left by an earlier run is no mode to go back to: `previous` stays as it was, and
    // giveBack looks for another if it is empty.
    if (!m || ours(*m)) return;
    previous = m->id;
    previousName = m->name ? m->name : "";
}

bool RandrScreen::add(const Modeline& line, std::string& why) {
    return addMode(line, why) != 0;
}

// The server takes a name once: a modeline whose timings changed (the
// picture moved) comes under the other of two names while the one shown
// keeps its own, "tlv-320x200" and "tlv-320x200'".
unsigned long RandrScreen::addMode(const Modeline& line, std::string& why) {
    if (!x->refresh()) {
        why = "the monitor is gone";
        return 0;
    }
    std::string names[2] = {line.name, line.name + "'"};
    const XRRModeInfo* named[2] = {nullptr, nullptr};
    for (int i = 0; i < x->res->nmode; ++i) {
        const XRRModeInfo& m = x->res->modes[i];
        for (int k = 0; k < 2; ++k)
            if (m.name && names[k] == m.name) {
                // Equal timings already on this output are used again without a new mode. Equal
                // timings the output does not list just count as a taken name.
                if (sameTimings(m, line) && x->outputHas(m.id)) return m.id;
                named[k] = &m;
            }
    }
    // With "tlv-320x200" shown, a centring step gets "tlv-320x200'". show() then deletes the
    // first, so the step after that takes the plain name again.
    int k = !named[0] ? 0 : !named[1] ? 1 : -1;
    RRMode shown = x->current();
    if (k < 0) { // both taken: the one not shown goes
        k = named[0]->id == shown ? 1 : 0;
        // This trap ends with the block, before the next one begins, so a refused delete is not
        // taken for a refused create.
        Trap trap(x->dpy);
        XRRDeleteOutputMode(x->dpy, x->output, named[k]->id);
        XRRDestroyMode(x->dpy, named[k]->id);
    }
    XRRModeInfo info;
    std::memset(&info, 0, sizeof info);
    info.width = unsigned(line.hdisplay);
    info.hSyncStart = unsigned(line.hsyncStart);
    info.hSyncEnd = unsigned(line.hsyncEnd);
    info.hTotal = unsigned(line.htotal);
    info.height = unsigned(line.vdisplay);
    info.vSyncStart = unsigned(line.vsyncStart);
    info.vSyncEnd = unsigned(line.vsyncEnd);
    info.vTotal = unsigned(line.vtotal);
    info.dotClock = static_cast<unsigned long>(line.clockKHz) * 1000;
    info.modeFlags = RR_HSyncNegative | RR_VSyncNegative | (line.interlace ? RR_Interlace : 0);
    std::string name = names[k];
    info.name = name.data();
    info.nameLength = unsigned(name.size());
    Trap trap(x->dpy);
    RRMode id = XRRCreateMode(x->dpy, x->root, &info);
    if (trap.failed() || !id) {
        why = "the X server refused the modeline " + line.name;
        return 0;
    }
    XRRAddOutputMode(x->dpy, x->output, id);
    if (trap.failed()) {
        // Without an output the mode would stay on the server as a leftover.
        XRRDestroyMode(x->dpy, id);
        why = output + " does not take the modeline " + line.name;
        return 0;
    }
    return id;
}

bool RandrScreen::show(const Modeline& line, std::string& why) {
    RRMode id = addMode(line, why);
    if (!id || !x->refresh()) return false;
    // When addMode returned the mode already on the screen, no switch is requested.
    if (x->current() != id && !x->set(id)) {
        why = output + " refused to switch to " + line.name;
        return false;
    }
    // the earlier form of the same mode (before the picture moved) goes
    if (!x->refresh()) return true;
    // The monitor runs on `id` by now, so trouble with removing the old form does not change the
    // result.
    for (int i = 0; i < x->res->nmode; ++i) {
        const XRRModeInfo& m = x->res->modes[i];
        if (m.id == id || !m.name || (line.name != m.name && line.name + "'" != m.name)) continue;
        Trap trap(x->dpy);
        // The mode has to leave the output first: the server refuses to destroy one still in use.
        XRRDeleteOutputMode(x->dpy, x->output, m.id);
        XRRDestroyMode(x->dpy, m.id);
    }
    return true;
}

std::string RandrScreen::giveBack(bool gameModesToo) {
    if (!x->refresh()) return "";
    std::string done;
    const XRRModeInfo* now = x->mode(x->current());
    // A mode that a game or the user has set meanwhile is left alone. One of ours is replaced
    // before the removal below, as it cannot be destroyed while it is in use.
    if (now && ours(*now)) {
        // The remembered mode counts only while the output still lists it; otherwise the loop
        // takes the first one that is not ours.
        RRMode back = previous && x->outputHas(previous) ? previous : 0;
        for (int i = 0; i < x->info->nmode && !back; ++i) {
            const XRRModeInfo* m = x->mode(x->info->modes[i]);
            // the preferred modes come first; one of ours is never "back"
            if (m && !ours(*m)) back = m->id;
        }
        const XRRModeInfo* to = back ? x->mode(back) : nullptr;
        if (to && x->set(back))
            done = output + " back in " + (to->name ? to->name : "its mode");
        else
            done = output + " could not be given its mode back";
    }
    if (!x->refresh()) return done;
    int removed = 0;
    for (int i = 0; i < x->res->nmode; ++i) {
        const XRRModeInfo& m = x->res->modes[i];
        if (!ours(m) || (!gameModesToo && gameMode(m))) continue;
        Trap trap(x->dpy);
        // Every output is searched, since a leftover may hang on another one than ours and cannot
        // be destroyed while an output lists it.
        for (int o = 0; o < x->res->noutput; ++o) {
            XRROutputInfo* oi = XRRGetOutputInfo(x->dpy, x->res, x->res->outputs[o]);
            if (!oi) continue;
            for (int k = 0; k < oi->nmode; ++k)
                if (oi->modes[k] == m.id) XRRDeleteOutputMode(x->dpy, x->res->outputs[o], m.id);
            XRRFreeOutputInfo(oi);
        }
        XRRDestroyMode(x->dpy, m.id);
        if (!trap.failed()) ++removed;
    }
    // With the mode restored and two modelines gone the text reads like "VGA-1 back in 1024x768, 2
    // modelines removed". With nothing to do it stays empty, and the callers then log nothing.
    if (removed) {
        if (!done.empty()) done += ", ";
        done += std::to_string(removed) + " modeline" + (removed > 1 ? "s" : "") + " removed";
    }
    return done;
}

} // namespace vid
