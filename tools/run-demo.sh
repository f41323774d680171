#!/usr/bin/env bash
# Runs the bundled demo cabinet: tlvbios drives the cycle of the front-end
# and the launcher in demo/cabinet. With --script FILE the menu plays that
# scripted input (headless unless TALVOREN_VIDEO says otherwise) and the
# run must show a game started and ended. A scripted run starts from the
# template's settings (what an earlier session left in the cabinet cannot
# change what the script meets) and is stopped after TLV_DEMO_TIMEOUT
# seconds (120), so that a script the menu does not end cannot hang CI.
set -euo pipefail
cd "$(dirname "$0")/.."
script=""
if [ "${1:-}" = "--script" ]; then
    [ -f "${2:-}" ] || { echo "run-demo: --script needs a scripted input file" >&2; exit 2; }
    script=$(realpath "$2")
    shift 2
fi
tools/make-demo.sh
# The samples play where an audio device opens; elsewhere (CI) the menu
# mixes into nothing, as its tests do. TALVOREN_AUDIO set by the caller stands.
if [ -z "${TALVOREN_AUDIO:-}" ]; then
    if device=$(build/bin/tlvaudioprobe 2>/dev/null); then
        echo "run-demo: sound through the audio device ($device)"
    else
        echo "run-demo: no audio device ($device); the demo runs silent with TALVOREN_AUDIO=null"
        export TALVOREN_AUDIO=null
    fi
fi
[ -z "$script" ] || cp demo/template/talvoren.cfg demo/cabinet/talvoren.cfg
cd demo/cabinet
code=0
if [ -n "$script" ]; then
    TALVOREN_INPUT="$script" TALVOREN_VIDEO="${TALVOREN_VIDEO:-headless}" \
        timeout --kill-after=10 "${TLV_DEMO_TIMEOUT:-120}" ../../build/bin/tlvbios run "$@" ||
        code=$?
    [ "$code" -ne 124 ] ||
        echo "run-demo: the scripted cycle did not end within ${TLV_DEMO_TIMEOUT:-120} s" >&2
else
    ../../build/bin/tlvbios run "$@" || code=$?
fi
echo "The cabinet's cycle ended with code $code; its log is demo/cabinet/Talvoren.LOG"
if [ -n "$script" ] && [ "$code" -eq 0 ]; then
    grep -q '>>Stop  Game<<' Talvoren.LOG ||
        { echo "run-demo: the scripted cycle started no game" >&2; exit 1; }
fi
exit $code
