#!/bin/sh
# The first full-HD map with a tile background, tiles from a loopback server
# that takes DELAY_MS per tile: kuvo-cli render --server (cold cache, then
# warm) against GDAL reading the same tiles (its WMS/TMS driver) into a PNG.
#
#   bench/tiles_vs_gdal.sh [KUVO_CLI] [DELAY_MS]
set -eu

cli=${1:-build/src/cli/kuvo-cli}
delay=${2:-100}
here=$(dirname "$0")
[ -x "$cli" ] || { echo "no kuvo-cli at $cli" >&2; exit 1; }
command -v gdal_translate >/dev/null || { echo "GDAL is not installed" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/kuvo-tiles-vs-gdal-XXXXXX)
port=$((20000 + $$ % 20000))
export KUVO_CONFIG_DIR="$work/config"
mkdir -p "$KUVO_CONFIG_DIR"
convert -size 256x256 xc:'#c8e6c8' "$work/tile.png"
python3 "$here/tile_server.py" "$port" "$delay" "$work/tile.png" &
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.5
printf 'Bench;BEN;http://127.0.0.1:%s/%%z/%%x/%%y.png;png;0;19\n' "$port" > "$KUVO_CONFIG_DIR/OSM.csv"

# A field near 52.1 N 13.4 E as a geographic project.
awk -v n=3600 -f "$here/track_gpx.awk" > "$work/track.gpx"
"$cli" convert "$work/track.gpx" "$work/geo.prj" --system geo >/dev/null

now() { date +%s.%N; }
t0=$(now)
"$cli" render "$work/geo.prj" "$work/cold.png" --size 1920x1080 --server 0
t1=$(now)
"$cli" render "$work/geo.prj" "$work/warm.png" --size 1920x1080 --server 0
t2=$(now)

# The same tiles for GDAL: the block of tile numbers the cache now holds.
set -- $(ls "$KUVO_CONFIG_DIR/tiles" | awk -F'[-.]' '
    { z = $2; if (!n++ || $3 < x0) x0 = $3; if ($3 > x1) x1 = $3; if (n == 1 || $4 < y0) y0 = $4; if ($4 > y1) y1 = $4 }
    END { print z, x0, y0, x1 - x0 + 1, y1 - y0 + 1, n }')
z=$1 x0=$2 y0=$3 nx=$4 ny=$5 tiles=$6
cat > "$work/tms.xml" <<XML
<GDAL_WMS>
  <Service name="TMS"><ServerUrl>http://127.0.0.1:$port/\${z}/\${x}/\${y}.png</ServerUrl></Service>
  <DataWindow>
    <UpperLeftX>-20037508.34</UpperLeftX><UpperLeftY>20037508.34</UpperLeftY>
    <LowerRightX>20037508.34</LowerRightX><LowerRightY>-20037508.34</LowerRightY>
    <TileLevel>$z</TileLevel><TileCountX>1</TileCountX><TileCountY>1</TileCountY><YOrigin>top</YOrigin>
  </DataWindow>
  <Projection>EPSG:3857</Projection><BlockSizeX>256</BlockSizeX><BlockSizeY>256</BlockSizeY><BandsCount>3</BandsCount>
</GDAL_WMS>
XML
t3=$(now)
GDAL_HTTP_TIMEOUT=30 gdal_translate -q -of PNG -srcwin $((x0 * 256)) $((y0 * 256)) $((nx * 256)) $((ny * 256)) \
    "$work/tms.xml" "$work/gdal.png"
t4=$(now)

awk -v a="$t0" -v b="$t1" -v c="$t2" -v d="$t3" -v e="$t4" -v n="$tiles" -v ms="$delay" -v z="$z" 'BEGIN {
    printf "1920 x 1080 map, %d tiles at zoom %d, the server taking %d ms per tile\n", n, z, ms
    printf "kuvo-cli render --server, empty cache:   %6.2f s\n", b - a
    printf "kuvo-cli render --server, cached tiles:  %6.2f s\n", c - b
    printf "gdal_translate of the same tiles (TMS):  %6.2f s\n", e - d
    printf "ratio kuvo-cli (empty cache) / GDAL:     %6.2f\n", (b - a) / (e - d)
}'
