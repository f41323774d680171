#!/usr/bin/env bash
# The window's figures (bench_window) under a private Xvfb server: the
# renderer SDL picks there is the one a cabinet without a GPU gets.
# Usage: tools/bench-window.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if ! command -v Xvfb >/dev/null; then
    echo "bench-window: skipped, Xvfb is not installed (tools/setup-deps.sh installs it)"
    exit 0
fi
if [ ! -x "$build/bin/bench_window" ]; then
    echo "bench-window: $build/bin/bench_window is not built" >&2
    exit 1
fi
# Xvfb picks a free display itself and tells its number
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 10 n <"$fifo" || { echo "bench-window: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$n" "$build/bin/bench_window"
