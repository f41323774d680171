#!/usr/bin/env bash
# The ways a cabinet starts at power-on: the systemd user unit verifies as a
# unit file, and the kiosk start runs the menu full screen under an X server
# (Xvfb) in the cabinet directory it is given, through the whole cycle.
# Arguments: the source directory, the build directory.
set -euo pipefail
src=$1
build=$2
tmp=$(mktemp -d)
xpid=""
cleanup() {
    [ -z "$xpid" ] || kill "$xpid" 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# the unit, with the programs where this build tree has them
if command -v systemd-analyze >/dev/null; then
    sed "s#^ExecStart=.*#ExecStart=$src/tools/cabinet/talvoren-kiosk#" "$build/talvoren.service" \
        > "$tmp/talvoren.service"
    out=$(systemd-analyze verify --man=no "$tmp/talvoren.service" 2>&1) ||
        { echo "the unit does not verify: $out"; exit 1; }
    [ -z "$out" ] || { echo "the unit verifies with remarks: $out"; exit 1; }
else
    echo "systemd-analyze is not installed: the unit is not verified"
fi

# the kiosk start without a cabinet says what to do
if TALVOREN_CABINET="$tmp/none" "$src/tools/cabinet/talvoren-kiosk" 2> "$tmp/err"; then
    echo "the kiosk start ran without a cabinet"; exit 1
fi
grep -q "tlvbios setup" "$tmp/err" || { echo "no advice: $(cat "$tmp/err")"; exit 1; }

if ! command -v Xvfb >/dev/null; then
    echo "Xvfb is not installed: the kiosk start is not run"
    exit 0
fi
(cd "$src" && TLV_BUILD_DIR="$build" tools/make-demo.sh "$tmp/cabinet" >/dev/null)
cp "$src/demo/template/talvoren.cfg" "$tmp/cabinet/"
# the X server's path loads and unloads system libraries (GL, D-Bus) whose
# allocations a leak check cannot name: leaks are checked by the other tests
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A bare X server of SIZE, no window manager: the cabinet's own session.
start_x() {
    display=:$((50 + RANDOM % 400))
    while [ -e "/tmp/.X11-unix/X${display#:}" ]; do display=:$((50 + RANDOM % 400)); done
    Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X${display#:}" ] && return 0
        sleep 0.1
    done
    echo "Xvfb did not start"; exit 1
}
stop_x() {
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    xpid=""
}
kiosk() { # INPUT
    DISPLAY=$display TALVOREN_CABINET="$tmp/cabinet" TALVOREN_INPUT="$1" \
        TALVOREN_VIDEO=sdl PATH="$build/bin:$PATH" \
        timeout 60 "$src/tools/cabinet/talvoren-kiosk"
}

# Full screen fills the screen without a window manager: the X screen shows
# the menu's frame whole, at its whole factor, centred, the rest black.
if command -v xwd >/dev/null; then
    for size in 1024x768 800x600 1280x1024; do
        start_x "$size"
        shot="$tmp/frame-$size.png"
        printf 'wait 1000\nshot %s\nwait 4000\ntap Esc\n' "$shot" > "$tmp/screen.input"
        kiosk "$tmp/screen.input" > "$tmp/kiosk.out" 2>&1 &
        kpid=$!
        for _ in $(seq 300); do
            [ -s "$shot" ] && break
            sleep 0.1
        done
        [ -s "$shot" ] || { echo "no frame at $size:"; cat "$tmp/kiosk.out"; exit 1; }
        DISPLAY=$display xwd -root -silent -out "$tmp/root.xwd"
        "$build/bin/tlv_screencompare" "$tmp/root.xwd" "$shot" ||
            { echo "the screen of $size does not show the frame whole"; exit 1; }
        wait "$kpid" || { echo "the kiosk start at $size ended with $?"; exit 1; }
        stop_x
    done
else
    echo "xwd is not installed: the full screen is not looked at"
fi

printf 'wait 500\ntap Down\nwait 300\ntap 1\nnext\nwait 500\ntap Esc\n' > "$tmp/input"
start_x 800x600
code=0
kiosk "$tmp/input" || code=$?
[ "$code" -eq 0 ] || { echo "the kiosk start ended with $code"; exit 1; }
log="$tmp/cabinet/Talvoren.LOG"
grep -q '>>Stop  Game<<' "$log" || { echo "no game was run:"; cat "$log"; exit 1; }
echo "the kiosk start ran the cycle full screen"
