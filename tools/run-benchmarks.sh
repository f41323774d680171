#!/usr/bin/env bash
# Runs the benchmarks of an optimised build and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVOREN_WERROR=ON >/dev/null
cmake --build build
for b in build/bin/bench_*; do "$b"; done
