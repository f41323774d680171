#!/usr/bin/env bash
# tools/run-demo.sh --script lays the cabinet out afresh: a catalogue an
# earlier session left (here every game moved to custom list 3, so the
# standard list the script browses is empty) does not change what it meets.
# Arguments: the source directory and the build tree the test belongs to.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TLV_DEMO_CABINET=$tmp/cabinet TLV_DEMO_TIMEOUT=60 TLV_BUILD_DIR=$2
cd "$src"
tools/run-demo.sh --script demo/cycle.input > "$tmp/first" 2>&1 ||
    { echo "the first scripted cycle failed: $(cat "$tmp/first")"; exit 1; }
rms=$TLV_DEMO_CABINET/MAME.rms
records=$(( ($(stat -c %s "$rms") - 10) / 240 ))
[ "$records" -gt 0 ] || { echo "no catalogue was made"; exit 1; }
for ((i = 0; i < records; ++i)); do
    # the class byte and its counted copy: list 3, class 0
    printf '\x30\x30' | dd of="$rms" bs=1 seek=$((10 + i * 240 + 96)) conv=notrunc 2>/dev/null
done
tools/run-demo.sh --script demo/cycle.input > "$tmp/second" 2>&1 ||
    { echo "a stale catalogue changed the scripted cycle: $(cat "$tmp/second")"; exit 1; }
echo "ok"
