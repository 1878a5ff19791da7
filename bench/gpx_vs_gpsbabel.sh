#!/bin/sh
# Times reading a big GPX track with kuvo-cli (into a project file) against
# gpsbabel reading the same file (and writing GPX to /dev/null).
#
#   bench/gpx_vs_gpsbabel.sh [KUVO_CLI] [POINTS]
#
# KUVO_CLI defaults to build-bench/src/cli/kuvo-cli, POINTS to 1000000.
set -eu

cli=${1:-build-bench/src/cli/kuvo-cli}
points=${2:-1000000}
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/kuvo-gpx-vs-gpsbabel-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The batch program reads settings; keep the user's out of it.
export KUVO_CONFIG_DIR="$work/config"

awk -v n="$points" -f "$(dirname "$0")/track_gpx.awk" > "$work/big.gpx"

now() { date +%s.%N; }

t0=$(now)
"$cli" convert "$work/big.gpx" "$work/out.prj"
t1=$(now)
gpsbabel -i gpx -f "$work/big.gpx" -o gpx -F /dev/null
t2=$(now)

count=$("$cli" info --json "$work/out.prj" | awk -F'[:,]' '/"points"/ { gsub(/ /, "", $2); print $2 }')
size=$(du -m "$work/big.gpx" | cut -f1)
awk -v a="$t0" -v b="$t1" -v c="$t2" -v n="$points" -v got="$count" -v mb="$size" 'BEGIN {
    kuvo = b - a; babel = c - b
    printf "GPX file: %d track points, %d MB\n", n, mb
    printf "kuvo-cli convert big.gpx out.prj:       %7.2f s (%s points read)\n", kuvo, got
    printf "gpsbabel -i gpx -f big.gpx -o gpx:      %7.2f s\n", babel
    printf "ratio kuvo-cli / gpsbabel:              %7.2f\n", kuvo / babel
}'
