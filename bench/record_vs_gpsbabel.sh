#!/bin/sh
# Recording a 10 Hz receiver on a pseudo-terminal for SECONDS: kuvo-cli
# record appending to a project of POINTS points (the figures follow each
# point, the file is saved every 10 s), against gpsbabel's realtime tracking
# of the same stream into KML. Both run for the same time; what counts is
# the processor time each spends and its memory.
#
#   bench/record_vs_gpsbabel.sh [KUVO_CLI] [POINTS] [SECONDS]
set -eu

cli=${1:-build-bench/src/cli/kuvo-cli}
points=${2:-1000000}
seconds=${3:-30}
here=$(dirname "$0")
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/kuvo-record-vs-gpsbabel-XXXXXX)
trap 'rm -rf "$work"' EXIT
export KUVO_CONFIG_DIR="$work/config"

awk -v n="$points" -f "$here/track_gpx.awk" > "$work/big.gpx"
"$cli" convert "$work/big.gpx" "$work/base.prj" --system gk >/dev/null

# Starts the receiver and waits for its device path in $dev.
receiver() {
    rm -f "$work/dev"
    python3 "$here/nmea_feeder.py" "$seconds" "$work/dev" &
    while [ ! -s "$work/dev" ]; do sleep 0.05; done
    dev=$(cat "$work/dev")
}
# "cpu_seconds max_rss_MB" of the command just timed.
used() { tail -n 1 "$work/time" | awk '{ printf "%.2f %.0f\n", $1 + $2, $3 / 1024 }'; }

cp "$work/base.prj" "$work/rec.prj"
receiver
/usr/bin/time -f '%U %S %M' -o "$work/time" \
    "$cli" record "$dev" "$work/rec.prj" --baud 115200 --seconds "$((seconds + 1))" >/dev/null 2>&1 || true
wait
set -- $(used)
kuvo_cpu=$1 kuvo_mb=$2
recorded=$(( $("$cli" info --json "$work/rec.prj" | awk -F'[:,]' '/"points"/ { gsub(/ /, "", $2); print $2 }') - points ))

receiver
/usr/bin/time -f '%U %S %M' -o "$work/time" \
    timeout "$((seconds + 4))" gpsbabel -T -i nmea -f "$dev" -o kml -F "$work/rt.kml" >/dev/null 2>&1 || true
wait
set -- $(used)
babel_cpu=$1 babel_mb=$2

awk -v s="$seconds" -v n="$points" -v got="$recorded" -v kc="$kuvo_cpu" -v km="$kuvo_mb" \
    -v bc="$babel_cpu" -v bm="$babel_mb" 'BEGIN {
    printf "%d s of a 10 Hz receiver (GGA + RMC) on a pseudo-terminal\n", s
    printf "kuvo-cli record onto %d points (%d recorded): %6.2f s CPU, %5d MB\n", n, got, kc, km
    printf "gpsbabel -T -i nmea -o kml (realtime):          %6.2f s CPU, %5d MB\n", bc, bm
    if (bc > 0) printf "ratio of CPU kuvo-cli / gpsbabel: %.2f\n", kc / bc
}'
