# A GPX file of n track points (awk -v n=POINTS -f track_gpx.awk): tracks of
# 3600 points, one a second, with height and time, near 50 N 9.5 E.
BEGIN {
    print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    print "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
    for (i = 0; i < n; i++) {
        if (i % 3600 == 0) {
            if (i) print "</trkseg></trk>"
            printf "<trk><name>Track %d</name><trkseg>\n", i / 3600
        }
        s = i % 86400
        printf "  <trkpt lat=\"%.9f\" lon=\"%.9f\">\n    <ele>%.1f</ele>\n", 50 + (i % 3600) * 1e-5, 9.5 + int(i / 3600) * 1e-4, 120 + (i % 100) * 0.1
        printf "    <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n  </trkpt>\n", 1 + int(i / 86400), int(s / 3600), int(s / 60) % 60, s % 60
    }
    print "</trkseg></trk>"
    print "</gpx>"
}
