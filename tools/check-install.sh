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
printf 'wait 500\ntap Esc\n' > "$tmp/esc.input"

start() { # BIN_DIR CABINET
    "$1/tlvbios" setup "$2" > "$tmp/setup.txt"
    (cd "$2" && TALVOREN_VIDEO=headless TALVOREN_AUDIO=null TALVOREN_INPUT="$tmp/esc.input" \
        PATH="$1:$PATH" timeout 300 "$1/tlvbios" run > "$tmp/run.txt" 2>&1) ||
        { echo "check-install: the cabinet did not start:"; cat "$tmp/run.txt"; exit 1; }
    grep -q "Talvoren Log File End" "$2/Talvoren.LOG" ||
        { echo "check-install: no log of the start in $2"; exit 1; }
    [ ! -e "$2/talvoren.fnt" ] || { echo "check-install: setup copied the font"; exit 1; }
    echo "check-install: a cabinet of $1 started"
}

cmake --install build --prefix "$tmp/prefix" > /dev/null
start "$tmp/prefix/bin" "$tmp/cabinet"

if [ "${1:-}" = "--deb" ]; then
    make deb > /dev/null
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y -qq "$src"/build-deb/talvoren_*.deb > /dev/null
    dpkg-query -W -f='${Package} ${Version} ${Depends}\n' talvoren
    start /usr/bin "$tmp/deb-cabinet"
    systemd-analyze verify --man=no /usr/lib/systemd/user/talvoren.service 2>/dev/null ||
        echo "check-install: the installed unit does not verify here (no systemd?)"
fi
