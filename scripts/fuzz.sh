#!/usr/bin/env bash
# Builds the libFuzzer programs in build-fuzz and runs one target or all of
# them, each for MINUTES minutes of one core (not part of the test suite).
#
#   scripts/fuzz.sh [TARGET...|all] [MINUTES]
#
# Several targets go in one argument ("gpx kml"). Each target's line of the
# summary gives its CPU time, executions, coverage (edges) and findings.
#
# Run it on an otherwise idle machine: the 5 s limit per input is wall time,
# and a starved fuzzer reports a quick input as a hang.
#
# Corpora grow in build-fuzz/corpus/TARGET, seeded from the test fixtures and,
# when present, from ../shared/testdata/realworld (read there, never copied
# into the project). A crash, leak or hang leaves its input in
# build-fuzz/findings/TARGET; it belongs under tests/fuzz/regressions/TARGET
# once fixed, where the normal test suite reads it.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-all}
minutes=${2:-10}

if ! command -v clang++-14 >/dev/null || [ ! -e /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/libclang_rt.fuzzer-x86_64.a ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get install -y --no-install-recommends clang-14 libclang-rt-14-dev >/dev/null
fi
scripts/setup.sh >/dev/null
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
    -DKUVO_BUILD_FUZZ=ON -DKUVO_BUILD_GUI=OFF -DKUVO_BUILD_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=$(cd build-fuzz/tests/fuzz && ls fuzz_* | sed 's/^fuzz_//')
[ "$target" = all ] || targets=$target
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the CPU time" >&2; exit 1; }

# The harness writes every input to disk and saves projects with fsync; in
# memory that costs no waiting, so the core fuzzes rather than idles.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

shared=../shared/testdata/realworld
# File name patterns whose samples seed a target.
seeds_for() {
    case $1 in
        prj|export) echo "*.prj" ;;
        checkinit) echo "*.csv" ;;
        nmea) echo "*.nmea *.nme *.log *.txt" ;;
        settings) echo "*.ini" ;;
        osm) echo "OSM.csv" ;;
        recent) ;;
        *) echo "*.$1" ;;
    esac
}

for t in $targets; do
    # Absolute: the harness works in a folder of its own.
    corpus=$PWD/build-fuzz/corpus/$t findings=$PWD/build-fuzz/findings/$t
    mkdir -p "$corpus" "$findings"
    for pattern in $(seeds_for "$t"); do
        for folder in tests "$shared"; do
            [ -d "$folder" ] || continue
            find "$folder" -type f -iname "$pattern" -size -1024k -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
        done
    done
    # Qt writes the recent-file list; no fixture holds one.
    [ "$t" = recent ] && printf '[Recent]\nFiles=/feld/a.prj, "/feld/b, c.prj"\n' > "$corpus/recent.ini"
    [ -d "tests/fuzz/regressions/$t" ] && cp -n tests/fuzz/regressions/"$t"/* "$corpus"/ 2>/dev/null || true
    # Time linear in the size: the first seeds, repeated to 1 MB, must each
    # be read within the same 5 s as any input.
    big=$PWD/build-fuzz/big/$t
    mkdir -p "$big"
    for seed in $(find "$corpus" -type f -size +0 | sort | head -n 8); do
        out=$big/$(basename "$seed")
        cp "$seed" "$out.part" || continue
        while [ "$(stat -c %s "$out.part")" -lt 1048576 ]; do
            cat "$out.part" "$out.part" > "$out.twice" && mv "$out.twice" "$out.part"
        done
        head -c 1048576 "$out.part" > "$out" && rm -f "$out.part"
    done
    if [ -n "$(ls -A "$big")" ] && ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 build-fuzz/tests/fuzz/fuzz_"$t" -timeout=5 -malloc_limit_mb=64 \
        -rss_limit_mb=2048 -artifact_prefix="$findings/" "$big"/* >"build-fuzz/big_$t.log" 2>&1; then
        echo "   a 1 MB input of $t was slow or failed (build-fuzz/big_$t.log)"
    fi
    log=build-fuzz/fuzz_$t.log
    # Hangs count as crashes: any input up to 1 MB must be read within 5 s, and
    # no allocation may exceed 64 MB.
    status=0
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        /usr/bin/time -f "cpu %U %S" -o "build-fuzz/time_$t" \
        build-fuzz/tests/fuzz/fuzz_"$t" "$corpus" -max_total_time=$((minutes * 60)) -timeout=5 \
        -max_len=1048576 -rss_limit_mb=2048 -malloc_limit_mb=64 -artifact_prefix="$findings/" -print_final_stats=1 \
        2>"$log" || status=$?
    cpu=$(awk '/^cpu/ {printf "%.1f", ($2 + $3) / 60}' "build-fuzz/time_$t")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    edges=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
    found=$(find "$findings" -type f | wc -l)
    printf '%-10s %6s CPU-min %12s runs %6s edges %3s findings%s\n' "$t" "$cpu" "${runs:-?}" "${edges:-?}" "$found" \
        "$([ "$status" -ne 0 ] && echo " (stopped, see $log)")"
done
