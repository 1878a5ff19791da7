#!/bin/sh
# Time and peak memory of every reader that kuvo-cli can also write, at two
# sizes of the same recorded track: reading should grow linearly with the
# file, and memory by a small multiple of it. Whole process, one run each.
#
#   bench/reader_memory.sh [BUILD] [POINTS]
#
# BUILD is a Release build with KUVO_BUILD_BENCH=ON (default build-rel).
set -eu

build=${1:-build-rel}
points=${2:-200000}
cli=$build/src/cli/kuvo-cli
gen=$build/bench/speed_inputs
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
[ -x "$gen" ] || { echo "no speed_inputs at $gen (configure with -DKUVO_BUILD_BENCH=ON)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 1; }

work=$(mktemp -d /tmp/kuvo-readers-XXXXXX)
trap 'rm -rf "$work"' EXIT
export KUVO_CONFIG_DIR="$work/config"
runs=1
. "$(dirname "$0")/measure.sh"

small=$((points / 10))
for n in "$small" "$points"; do
    mkdir -p "$work/$n"
    "$gen" gpx-track "$n" > "$work/$n/track.gpx"
    "$gen" nmea "$n" > "$work/$n/log.nmea"
    "$gen" gpx-waypoints "$n" > "$work/$n/points.gpx"
    "$cli" convert "$work/$n/track.gpx" "$work/$n/track.prj" > /dev/null
    "$cli" convert "$work/$n/points.gpx" "$work/$n/points.prj" > /dev/null
    for ext in asc gpx kml llh lay dat csv ovl wpt plt; do
        # Some writers take only single points (CSV, Ozi waypoints), others
        # only areas or lines.
        "$cli" convert "$work/$n/track.prj" "$work/$n/out.$ext" > /dev/null 2>&1 || true
        if [ "$(stat -c %s "$work/$n/out.$ext" 2>/dev/null || echo 0)" -lt 4096 ]; then
            "$cli" convert "$work/$n/points.prj" "$work/$n/out.$ext" > /dev/null 2>&1 || true
        fi
    done
done
printf 'a point\n' > "$work/tiny.asc"
base=$(measure "$cli" convert "$work/tiny.asc" "$work/tiny.prj" | cut -d' ' -f2)

echo "Reading $small and $points points; memory above an empty run ($base MB), per MB of file"
printf '%-5s %10s %10s %9s %10s %10s %9s\n' format "MB small" "s small" "MB/MB" "MB large" "s large" "MB/MB"
for f in track.prj out.asc track.gpx out.kml log.nmea out.llh out.lay out.dat out.csv out.ovl out.wpt out.plt; do
    [ "$(stat -c %s "$work/$points/$f" 2>/dev/null || echo 0)" -ge 4096 ] || continue
    line=""
    for n in "$small" "$points"; do
        size=$(stat -c %s "$work/$n/$f")
        set -- $(measure "$cli" convert "$work/$n/$f" "$work/$n/back.prj")
        line="$line $(awk -v b="$size" -v s="$1" -v m="$2" -v base="$base" \
            'BEGIN { printf "%10.1f %10.2f %9.1f", b / 1048576, s, (m - base) / (b / 1048576) }')"
    done
    printf '%-5s%s\n' "${f#*.}" "$line"
done
