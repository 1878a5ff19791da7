#!/usr/bin/env bash
# The convert corpus: every input below input/ written to every format and
# export option the batch program knows, into OUT-DIR. `compare` checks the
# result byte for byte against expected/; `record` rewrites expected/ (only
# when a change of output is intended).
#
#   corpus.sh compare|record KUVO-CLI
set -euo pipefail
mode=$1
cli=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KUVO_CONFIG_DIR="$work/config"
export TZ=UTC
# Some readers stamp points with the time of reading; the clock is fixed so
# that the outputs are comparable. libfaketime is preloaded before the
# sanitizer runtime, which ASan would otherwise refuse.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
run() { faketime -f '2024-05-14 12:00:00' "$cli" "$@"; }

outputs=(
  "kurz.asc --option form=kurz" "status.asc --option form=status"
  "out.gpx" "normal.kml --option mode=normal" "sapos.kml --option mode=sapos" "absolute.kml --option heights=absolute"
  "out.dxf"
  "f1.llh --option format=1" "f2.llh --option format=2" "f3.llh --option format=3" "f4.llh --option format=4"
  "out.lay" "out.dat" "kuvo.csv --option flavour=kuvo" "expertgps.csv --option flavour=expertgps"
  "out.ovl"
  "kreis.ovl --option symbol=6 --option colour=3 --option size=14 --option zoom=2 --option linewidth=3 --option symbolfill=4 --option areafill=2 --option polygons=0"
  "auto.wpt" "auto.plt" "plt.wpt --option kind=plt" "out.lfs" "out.prj"
  "geo.prj --system geo" "utm.prj --system utm" "gk12.prj --system gk --meridian 12" "utm.asc --system utm"
  "geo.gpx --system geo"
)

out="$work/out"
mkdir -p "$out"
for input in "$here"/input/*; do
  name=$(basename "$input")
  # Inputs are read from a copy whose time is fixed: readers take the
  # project date from the file's modification time.
  src="$work/in/$name"
  mkdir -p "$work/in"
  for o in "${outputs[@]}"; do
    read -r target args <<<"$o"
    rm -rf "$work/in" && mkdir -p "$work/in"
    cp "$input" "$src"
    touch -d '2024-05-14 12:00:00' "$src"
    # shellcheck disable=SC2086
    if run convert "$src" "$out/$name--$target" $args >/dev/null 2>&1; then :; else
      echo "exit $?" >"$out/$name--$target.failed"
    fi
  done
done

case "$mode" in
  record)
    rm -rf "$here/expected"
    cp -r "$out" "$here/expected"
    echo "recorded $(ls "$out" | wc -l) files"
    ;;
  compare)
    if diff -r "$here/expected" "$out" >"$work/diff.txt"; then
      echo "1 passed, 0 failed: $(ls "$out" | wc -l) converted files identical"
    else
      head -c 20000 "$work/diff.txt"
      echo "0 passed, 1 failed"
      exit 1
    fi
    ;;
  *) echo "usage: corpus.sh compare|record KUVO-CLI" >&2; exit 2 ;;
esac
