#!/usr/bin/env bash
# `make demo` where no display opens: the console says the menu runs
# headless and how to stop it (not only the log), and Ctrl-C stops it.
# Arguments: the source directory and the build tree the test belongs to.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TLV_DEMO_CABINET=$tmp/cabinet TLV_BUILD_DIR=$2 TALVOREN_AUDIO=null SDL_VIDEODRIVER=x11
unset DISPLAY WAYLAND_DISPLAY TALVOREN_VIDEO TALVOREN_INPUT
cd "$src"
setsid tools/run-demo.sh > "$tmp/out" 2>&1 &
demo=$!
said=no
for _ in $(seq 300); do
    grep -q "runs headless (nothing to see or press); Ctrl-C stops it" "$tmp/out" && { said=yes; break; }
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
done
kill -INT -- "-$demo" 2>/dev/null || true
for _ in $(seq 100); do
    kill -0 "$demo" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo" 2>/dev/null; then
    kill -KILL -- "-$demo" 2>/dev/null || true
    echo "Ctrl-C did not stop the demo: $(cat "$tmp/out")"
    exit 1
fi
[ "$said" = yes ] || { echo "the console did not say the menu runs headless: $(cat "$tmp/out")"; exit 1; }
echo "ok"
