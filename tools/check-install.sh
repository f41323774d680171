#!/usr/bin/env bash
# Installs the programs as an owner would and starts a cabinet made by
# `tlvbios setup` with them: `cmake --install` into a temporary prefix, and,
# with --deb, the Debian package through apt-get. Each cabinet runs one
# scripted start (headless, no sound) that must end with its log written.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# no games yet: the first Esc closes the message that says where they go
printf 'wait 500\ntap Esc\nwait 200\ntap Esc\n' > "$tmp/esc.input"

start() { # BIN_DIR CABINET
    "$1/tlvbios" setup "$2" > "$tmp/setup.txt"
    # setup ends with the check of what the cabinet has
    grep -q "^ok      cabinet directory: $2 can be written" "$tmp/setup.txt" ||
        { echo "check-install: setup did not check the cabinet:"; cat "$tmp/setup.txt"; exit 1; }
    (cd "$2" && TALVOREN_VIDEO=headless TALVOREN_AUDIO=null TALVOREN_INPUT="$tmp/esc.input" \
        PATH="$1:$PATH" timeout 300 "$1/tlvbios" run > "$tmp/run.txt" 2>&1) ||
        { echo "check-install: the cabinet did not start:"; cat "$tmp/run.txt"; exit 1; }
    grep -q "Talvoren Log File End" "$2/Talvoren.LOG" ||
        { echo "check-install: no log of the start in $2"; exit 1; }
    [ ! -e "$2/talvoren.fnt" ] || { echo "check-install: setup copied the font"; exit 1; }
    echo "check-install: a cabinet of $1 started"
}

fail() { echo "check-install: $*"; exit 1; }

# The files of the power-on: the user unit and the X session start the kiosk
# program of this install, the unit verifies, the udev rules give the seat's
# user the launcher's devices.
power_on_files() { # PREFIX UDEV_RULES_DIR
    unit="$1/lib/systemd/user/talvoren.service"
    session="$1/share/xsessions/talvoren.desktop"
    rules="$2/70-talvoren.rules"
    [ -f "$unit" ] || fail "no user unit $unit"
    grep -qx "ExecStart=$1/bin/talvoren-kiosk" "$unit" || fail "the unit starts $(grep ExecStart "$unit")"
    [ -x "$1/bin/talvoren-kiosk" ] || fail "no $1/bin/talvoren-kiosk"
    if command -v systemd-analyze >/dev/null; then
        out=$(systemd-analyze verify --man=no "$unit" 2>&1) || fail "the unit does not verify: $out"
        [ -z "$out" ] || fail "the unit verifies with remarks: $out"
    fi
    [ -f "$session" ] || fail "no X session file $session"
    grep -qx "Exec=$1/bin/talvoren-kiosk" "$session" || fail "the X session starts $(grep ^Exec= "$session")"
    [ -f "$rules" ] || fail "no udev rules $rules"
    grep -q 'KERNEL=="uinput".*static_node=uinput.*TAG+="uaccess"' "$rules" || fail "$rules leaves out uinput"
    grep -q 'ID_INPUT_KEYBOARD}=="1", TAG+="uaccess"' "$rules" || fail "$rules leaves out the keyboards"
    grep -q 'ID_INPUT_JOYSTICK}=="1", TAG+="uaccess"' "$rules" || fail "$rules leaves out the joysticks"
    echo "check-install: the unit, the X session and the udev rules of $1 are in place"
}

cmake --install build --prefix "$tmp/prefix" > /dev/null
power_on_files "$tmp/prefix" "$tmp/prefix/lib/udev/rules.d"
start "$tmp/prefix/bin" "$tmp/cabinet"

if [ "${1:-}" = "--deb" ]; then
    make deb > /dev/null
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y -qq "$src"/build-deb/talvoren_*.deb > /dev/null
    dpkg-query -W -f='${Package} ${Version} ${Depends}\n' talvoren
    dpkg-query -L talvoren | grep -qx /lib/udev/rules.d/70-talvoren.rules ||
        fail "the package holds no /lib/udev/rules.d/70-talvoren.rules"
    power_on_files /usr /lib/udev/rules.d
    start /usr/bin "$tmp/deb-cabinet"
fi
