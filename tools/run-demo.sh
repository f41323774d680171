#!/usr/bin/env bash
# Runs the bundled demo cabinet: tlvbios drives the cycle of the front-end
# and the launcher in demo/cabinet. With --script FILE the menu plays that
# scripted input (headless unless TALVOREN_VIDEO says otherwise) and the
# run must show a game started and ended. A scripted run starts from the
# template's settings (what an earlier session left in the cabinet cannot
# change what the script meets) and is stopped after TLV_DEMO_TIMEOUT
# seconds (120), so that a script the menu does not end cannot hang CI.
# TLV_DEMO_CABINET names another cabinet directory than demo/cabinet,
# TLV_BUILD_DIR another build tree than build (an out-of-tree build).
set -euo pipefail
cd "$(dirname "$0")/.."
export TLV_BUILD_DIR=$(realpath "${TLV_BUILD_DIR:-build}")
bin=$TLV_BUILD_DIR/bin
cab=${TLV_DEMO_CABINET:-demo/cabinet}
script=""
if [ "${1:-}" = "--script" ]; then
    [ -f "${2:-}" ] || { echo "run-demo: --script needs a scripted input file" >&2; exit 2; }
    script=$(realpath "$2")
    shift 2
fi
# a scripted run lays the cabinet out afresh: settings, lists, catalogue and
# option values of an earlier session are gone
if [ -n "$script" ] && [ -e "$cab" ]; then
    [ -f "$cab/talvoren.cfg" ] || { echo "run-demo: $cab is no demo cabinet" >&2; exit 2; }
    rm -rf "$cab"
fi
tools/make-demo.sh "$cab"
# The samples play where an audio device opens; elsewhere (CI) the menu
# mixes into nothing, as its tests do. TALVOREN_AUDIO set by the caller stands.
if [ -z "${TALVOREN_AUDIO:-}" ]; then
    if device=$("$bin/tlvaudioprobe" 2>/dev/null); then
        echo "run-demo: sound through the audio device ($device)"
    else
        echo "run-demo: no audio device ($device); the demo runs silent with TALVOREN_AUDIO=null"
        export TALVOREN_AUDIO=null
    fi
fi
cd "$cab"
code=0
if [ -n "$script" ]; then
    TALVOREN_INPUT="$script" TALVOREN_VIDEO="${TALVOREN_VIDEO:-headless}" \
        timeout --kill-after=10 "${TLV_DEMO_TIMEOUT:-120}" "$bin/tlvbios" run "$@" ||
        code=$?
    [ "$code" -ne 124 ] ||
        echo "run-demo: the scripted cycle did not end within ${TLV_DEMO_TIMEOUT:-120} s" >&2
else
    # Without a display the menu runs headless, with nothing to see: the
    # console says so as soon as the front-end's log does (once).
    stamp=$(mktemp)
    (
        for _ in $(seq 150); do
            if [ Talvoren.LOG -nt "$stamp" ] && grep -q "running headless" Talvoren.LOG; then
                echo "run-demo: no display could be opened, so the menu runs headless" \
                    "(nothing to see or press); Ctrl-C stops it" >&2
                break
            fi
            sleep 0.2
        done
    ) &
    watcher=$!
    "$bin/tlvbios" run "$@" || code=$?
    kill "$watcher" 2>/dev/null || true
    wait "$watcher" 2>/dev/null || true
    rm -f "$stamp"
fi
echo "The cabinet's cycle ended with code $code; its log is $cab/Talvoren.LOG"
if [ -n "$script" ] && [ "$code" -eq 0 ]; then
    grep -q '>>Stop  Game<<' Talvoren.LOG ||
        { echo "run-demo: the scripted cycle started no game" >&2; exit 1; }
fi
exit $code
