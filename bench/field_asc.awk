# A coordinate list of one measured field (awk -v n=POINTS -f field_asc.awk):
# its boundary walked at one position a second near 52.1 N 13.4 E in
# Gauss-Krüger, 4.5 degree zone, a slightly irregular ring of about 400 m x
# 250 m, with its target area, as a surveyor would hand it over.
BEGIN {
    pi = 3.14159265358979
    printf "$PROJEKT       Schlag am Graben\r\n$DATUM         14.05.2024\r\n$FLUR          12\r\n"
    printf "$SOLL              7.8000 ha\r\n"
    for (i = 0; i < n; i++) {
        a = 2 * pi * i / n
        r = 1 + 0.04 * sin(7 * a) + 0.01 * sin(31 * a)
        x = 4596000 + 200 * r * cos(a) + 0.2 * sin(i * 0.37)
        y = 5774000 + 125 * r * sin(a) + 0.2 * cos(i * 0.41)
        s = 6 * 3600 + i
        printf "%d  %.3f  %.3f  40.000  <%s>  S=%d pdop=%.1f Time=14.05.2024_%02d:%02d:%02d\r\n", i + 1, x, y, i ? "Flp" : "NFl", 9 + i % 6, 0.8 + (i % 9) * 0.1, int(s / 3600), int(s / 60) % 60, s % 60
    }
}
