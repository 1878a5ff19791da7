#!/bin/sh
# The speed and memory table for a million points, whole process: kuvo-cli
# against a peer on the same input where the peer does the same kind of
# work: gpsbabel, and GDAL's ogr2ogr writing a GeoPackage (each when
# installed: gpsbabel, gdal-bin). Median of RUNS runs each; peak memory
# from /usr/bin/time. Ten million points: POINTS 10000000.
#
#   bench/speed_table.sh [BUILD] [POINTS] [RUNS]
#
# BUILD is a Release build with KUVO_BUILD_BENCH=ON (default build-rel); it
# holds src/cli/kuvo-cli and bench/speed_inputs, which writes the inputs.
set -eu

build=${1:-build-rel}
points=${2:-1000000}
runs=${3:-3}
cli=$build/src/cli/kuvo-cli
gen=$build/bench/speed_inputs
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
[ -x "$gen" ] || { echo "no speed_inputs at $gen (configure with -DKUVO_BUILD_BENCH=ON)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed for the peak memory" >&2; exit 1; }
babel=$(command -v gpsbabel || true)
ogr=$(command -v ogr2ogr || true)
# KUVO_NO_PEERS=1: this program alone (ten million points take the peers
# many minutes a run).
if [ -n "${KUVO_NO_PEERS:-}" ]; then babel="" ogr=""; fi

work=$(mktemp -d /tmp/kuvo-speed-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The batch program reads settings; keep the user's out of it.
export KUVO_CONFIG_DIR="$work/config"

"$gen" gpx-track "$points" > "$work/track.gpx"
"$gen" gpx-waypoints "$points" > "$work/waypoints.gpx"
"$gen" nmea "$points" > "$work/log.nmea"
"$cli" convert "$work/track.gpx" "$work/track.prj"
"$cli" convert "$work/waypoints.gpx" "$work/waypoints.prj"

. "$(dirname "$0")/measure.sh"

# KUVO_BEFORE=/path/to/an/older/kuvo-cli adds its figures on the same
# inputs, run by run beside this build's.
before=${KUVO_BEFORE:-}

row() {
    title=$1
    program=$2
    shift 2
    kuvo=$(measure "$program" "$@")
    old="- -"
    if [ -n "$before" ]; then
        old=$(measure "$before" "$@")
    fi
    peer="- -"
    if [ -n "$peercmd" ]; then
        # shellcheck disable=SC2086
        peer=$(measure $peercmd)
    fi
    echo "$title $old $kuvo $peer" | awk '{
        n = NF; bt = $(n - 5); bm = $(n - 4); kt = $(n - 3); km = $(n - 2); pt = $(n - 1); pm = $n
        title = $1; for (i = 2; i <= n - 6; i++) title = title " " $i
        ratio = pt == "-" ? "-" : sprintf("%.1f", pt / kt)
        if (bt == "-") printf "%-34s %7.2f s %6d MB   %8s s %6s MB   %6s\n", title, kt, km, pt, pm, ratio
        else printf "%-34s %7.2f s %6d MB   %7.2f s %6d MB   %8s s %6s MB   %6s\n", title, bt, bm, kt, km, pt, pm, ratio
    }'
}

printf "%d points, median of %d runs, whole process\n" "$points" "$runs"
if [ -n "$before" ]; then
    printf "%-34s %9s %9s   %9s %9s   %10s %9s   %6s\n" "work" "before" "peak" "kuvo" "peak" "peer" "peak" "ratio"
else
    printf "%-34s %9s %9s   %10s %9s   %6s\n" "work" "kuvo" "peak" "peer" "peak" "ratio"
fi
# peer COMMAND...: the peer's command line for the next row, "" when its
# program is not installed.
peer() { if [ -n "$1" ]; then peercmd="$*"; else peercmd=""; fi; }
peer "$babel" -i gpx -f "$work/track.gpx" -o gpx -F /dev/null
row "GPX track -> prj (gpsbabel gpx)" "$cli" convert "$work/track.gpx" "$work/out.prj"
# ogr2ogr refuses to write over a GeoPackage: each run starts without one.
peer ""
if [ -n "$ogr" ]; then
    printf '#!/bin/sh\nrm -f "%s/out.gpkg"\nexec "%s" -f GPKG "%s/out.gpkg" "%s/track.gpx"\n' \
        "$work" "$ogr" "$work" "$work" > "$work/ogr.sh"
    chmod +x "$work/ogr.sh"
    peer "$work/ogr.sh"
fi
row "GPX track -> prj (ogr2ogr GPKG)" "$cli" convert "$work/track.gpx" "$work/out.prj"
peer "$babel" -i nmea -f "$work/log.nmea" -o gpx -F /dev/null
row "NMEA GGA+RMC -> prj (gpsbabel gpx)" "$cli" convert "$work/log.nmea" "$work/out.prj"
peer "$babel" -i gpx -f "$work/waypoints.gpx" -o kml -F /dev/null
row "GPX waypoints -> KML" "$cli" convert "$work/waypoints.gpx" "$work/out.kml"
peer "$babel" -i gpx -f "$work/waypoints.gpx" -o gpx -F /dev/null
row "GPX waypoints -> GPX" "$cli" convert "$work/waypoints.gpx" "$work/out.gpx"
peer ""
# The exports without the GPX reader: a project file reads fast.
row "waypoints prj -> KML" "$cli" convert "$work/waypoints.prj" "$work/out.kml"
row "waypoints prj -> GPX" "$cli" convert "$work/waypoints.prj" "$work/out.gpx"
row "info --json of the prj" "$cli" info --json "$work/track.prj"
row "prj -> prj" "$cli" convert "$work/track.prj" "$work/out.prj"
row "prj -> prj --system gk" "$cli" convert "$work/track.prj" "$work/out.prj" --system gk
row "render 1920x1080 of the prj" "$cli" render "$work/track.prj" "$work/out.png" --size 1920x1080
