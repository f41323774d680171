#!/usr/bin/env bash
# The fuzz targets of tests/fuzz, built with clang in build-fuzz.
#   tools/run-fuzz.sh run SECONDS [JOBS]  each target SECONDS long, JOBS side by side
#   tools/run-fuzz.sh replay              each target over its seed corpus and reproducers
# FUZZ_TARGETS (names) chooses targets, FUZZ_TREE the build tree (default build-fuzz).
# New inputs found while running go to build-fuzz/corpus/NAME, crashes, hangs
# and leaks to build-fuzz/artifacts/NAME/, the output to build-fuzz/logs/NAME.log.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-replay}
seconds=${2:-60}
jobs=${3:-1}
tree=$PWD/${FUZZ_TREE:-build-fuzz} # absolute: the targets change directory

cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVOREN_FUZZ=ON -DTALVOREN_TESTS=OFF -DTALVOREN_WERROR=ON >/dev/null
cmake --build "$tree" -j "${JOBS:-$(nproc)}"
mapfile -t targets < "$tree/fuzz-targets.txt"
# FUZZ_TARGETS="fuzz_settings fuzz_options" runs only those
[ -n "${FUZZ_TARGETS:-}" ] && read -r -a targets <<< "$FUZZ_TARGETS"
mkdir -p "$tree/logs"

one() {
    local t=$1 seeds=$PWD/tests/fuzz/corpus/$1 log=$tree/logs/$1.log
    if [ "$mode" = replay ]; then
        # -runs=0: every file of the corpus once, nothing new
        "$tree/bin/$t" -runs=0 -timeout=10 -artifact_prefix="$tree/" "$seeds" >"$log" 2>&1
    else
        mkdir -p "$tree/corpus/$t" "$tree/artifacts/$t"
        "$tree/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$tree/artifacts/$t/" \
            "$tree/corpus/$t" "$seeds" >"$log" 2>&1
    fi
}
export -f one
export mode seconds tree

failed=0
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'one {} || touch "$tree/logs/{}.failed"' || true
for t in "${targets[@]}"; do
    log=$tree/logs/$t.log
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    if [ -e "$log.failed" ] || [ -e "$tree/logs/$t.failed" ]; then
        echo "FAIL $t (see $log)"
        grep -m3 -E 'ERROR|property broken|Test unit written' "$log" || true
        failed=1
    else
        echo "ok   $t${execs:+ ($execs executions)}"
    fi
    rm -f "$tree/logs/$t.failed"
done
exit $failed
