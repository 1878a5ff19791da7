#!/bin/sh
# Printing to PDF, whole process: kuvo-cli print of a dense recorded track
# (a walker doing lanes over a row of fields, one position a second) and
# kuvo-cli protocol of one field walked around at one position a second,
# against GDAL writing the same geometry as a vector PDF (ogr2ogr -f PDF).
# Median of RUNS runs; peak memory from /usr/bin/time.
#
#   bench/print_vs_gdal.sh [BUILD] [POINTS] [FIELD_POINTS] [RUNS]
#
# BUILD holds src/cli/kuvo-cli built with the Qt program and bench/speed_inputs
# (configure with -DKUVO_BUILD_BENCH=ON); defaults: build, 1000000, 10000, 3.
set -eu

build=${1:-build}
points=${2:-1000000}
fieldPoints=${3:-10000}
runs=${4:-3}
here=$(dirname "$0")
cli=$build/src/cli/kuvo-cli
gen=$build/bench/speed_inputs
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
[ -x "$gen" ] || { echo "no speed_inputs at $gen (configure with -DKUVO_BUILD_BENCH=ON)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 1; }
ogr=$(command -v ogr2ogr || true)

work=$(mktemp -d /tmp/kuvo-print-XXXXXX)
trap 'rm -rf "$work"' EXIT
export KUVO_CONFIG_DIR="$work/config"

"$gen" gpx-track "$points" > "$work/track.gpx"
"$cli" convert "$work/track.gpx" "$work/track.prj" > /dev/null
awk -v n="$fieldPoints" -f "$here/field_asc.awk" > "$work/field.asc"
if [ -n "$ogr" ]; then
    # GDAL reads its own container, as kuvo-cli reads its project file.
    ogr2ogr -f GPKG "$work/track.gpkg" "$work/track.gpx" tracks
    awk 'BEGIN { printf "{\"type\":\"Polygon\",\"coordinates\":[[" }
         /<(NFl|Flp)>/ { printf "%s[%s,%s]", n++ ? "," : "", $2, $3; if (n == 1) { fx = $2; fy = $3 } }
         END { printf ",[%s,%s]]]}\n", fx, fy }' "$work/field.asc" > "$work/field.json"
fi

. "$(dirname "$0")/measure.sh"

printf '%-44s %8s %7s %8s %7s %7s\n' "work" "kuvo s" "MB" "GDAL s" "MB" "ratio"
row() {
    title=$1
    kuvo=$2
    peer=$3
    echo "$kuvo $peer" | awk -v title="$title" '{
        ratio = $3 == "-" ? "-" : sprintf("%.1f", $3 / $1)
        printf "%-44s %8s %7s %8s %7s %7s\n", title, $1, $2, $3, $4, ratio
    }'
}

kuvo=$(measure "$cli" print "$work/track.prj" "$work/track.pdf")
peer="- -"
[ -n "$ogr" ] && peer=$(measure "$ogr" -f PDF "$work/track_gdal.pdf" "$work/track.gpkg" tracks)
row "print, track of $points points" "$kuvo" "$peer"

kuvo=$(measure "$cli" protocol "$work/field.asc" "$work/field.pdf")
peer="- -"
[ -n "$ogr" ] && peer=$(measure "$ogr" -f PDF "$work/field_gdal.pdf" "$work/field.json")
row "protocol, field of $fieldPoints points" "$kuvo" "$peer"

echo
echo "PDF sizes: kuvo $(du -k "$work/track.pdf" | cut -f1) KB, GDAL $( [ -n "$ogr" ] && du -k "$work/track_gdal.pdf" | cut -f1 || echo -) KB (track)"
