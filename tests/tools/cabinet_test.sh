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
printf 'wait 500\ntap Down\nwait 300\ntap 1\nnext\nwait 500\ntap Esc\n' > "$tmp/input"
display=:$((50 + RANDOM % 400))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
code=0
# the X server's path loads and unloads system libraries (GL, D-Bus) whose
# allocations a leak check cannot name: leaks are checked by the other tests
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
DISPLAY=$display TALVOREN_CABINET="$tmp/cabinet" TALVOREN_INPUT="$tmp/input" \
    TALVOREN_VIDEO=sdl PATH="$build/bin:$PATH" \
    timeout 60 "$src/tools/cabinet/talvoren-kiosk" || code=$?
[ "$code" -eq 0 ] || { echo "the kiosk start ended with $code"; exit 1; }
log="$tmp/cabinet/Talvoren.LOG"
grep -q '>>Stop  Game<<' "$log" || { echo "no game was run:"; cat "$log"; exit 1; }
echo "the kiosk start ran the cycle full screen"
