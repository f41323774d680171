#!/usr/bin/env bash
# Makes the README's screenshots (docs/screenshots/*.png) from the demo
# cabinet with the headless display: each view is one scripted start of the
# cycle in a fresh copy of the demo cabinet, whose frame is written 1:1 by
# the script's `shot`. Run after `make build`; look at every PNG it changes.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/docs/screenshots
build=${TLV_BUILD_DIR:-build}
[ -x "$build/bin/tlvbios" ] || { echo "build first: $build/bin/tlvbios is missing" >&2; exit 1; }
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# view NAME "ARGS" SCRIPT: the script's steps, then the shot and enough Esc
# to leave whatever the view opened
view() {
    local name=$1 args=$2 steps=$3 cab=$tmp/$1
    TLV_BUILD_DIR=$build tools/make-demo.sh "$cab" > /dev/null
    printf '%b' "wait 800\n$steps\nwait 600\nshot $out/$name.png\n" > "$tmp/$name.input"
    for _ in 1 2 3 4 5; do printf 'tap Esc\nwait 200\n' >> "$tmp/$name.input"; done
    # June, not Christmas: the title and the colours of every other day
    (cd "$cab" && TALVOREN_INPUT="$tmp/$name.input" TALVOREN_VIDEO=headless \
        TALVOREN_AUDIO=null TALVOREN_CLOCK="2026-06-01 12:00:00" \
        timeout 120 "$OLDPWD/$build/bin/tlvbios" run $args > /dev/null) ||
        { echo "make-screenshots: the view $name did not end" >&2; exit 1; }
    [ -s "$out/$name.png" ] || { echo "make-screenshots: no frame for $name" >&2; exit 1; }
    echo "docs/screenshots/$name.png"
}

view main-640x480 "" "tap Down\nwait 300\ntap Down"
view main-320x200 "-640x480 0" "tap Down\nwait 300\ntap Down"
view turned "" "tap Space\nwait 300\ntap Alt\nwait 300\ntap Alt\nwait 300\ntap Down"
view control-menu "" "tap 2"
view information "" "tap Down\nwait 300\ntap 5"
view configuration "" "tap 2\nwait 300$(printf '\\ntap Down\\nwait 200%.0s' 1 2 3 4 5 6 7)\ntap 1\nwait 400\ntap 1"
view saver "-savertime 2 -savertype 5" "wait 5000"
