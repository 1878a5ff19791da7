// Large inputs for bench/speed_table.sh, written to standard output:
//
//   speed_inputs gpx-track|gpx-waypoints|nmea POINTS
//
// A walker at one position a second doing lanes 3 m apart over a row of
// fields near 52.1 N 13.4 E, with height, time, satellites and HDOP; the
// NMEA log holds a GGA and an RMC sentence per position.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "walker.h"

namespace {

using kuvo::bench::Fix;
using kuvo::bench::Walk;

// Turns a count of seconds into a day of the month and a time of day. The day wraps every 28 days,
// so it stays in 1..28 and every printed date is valid. Example: second 25325 gives day 1,
// 07:02:05.
void Date(long second, int& day, int& h, int& m, int& s) {
    day = 1 + static_cast<int>(second / 86400 % 28);
    h = static_cast<int>(second / 3600 % 24), m = static_cast<int>(second / 60 % 60), s = static_cast<int>(second % 60);
}

void GpxHead() {
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"speed_inputs\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n",
        stdout);
}

void Track(long n) {
    GpxHead();
    for (long i = 0; i < n; ++i) {
        // A new track starts every 3600 points, which is one hour at one position a second. The
        // previous track is closed first, except before the first one. Example: 7200 points give
        // Track 0 and Track 1.
        if (i % 3600 == 0) {
            if (i) std::fputs("</trkseg></trk>\n", stdout);
            std::printf("<trk><name>Track %ld</name><trkseg>\n", i / 3600);
        }
        const Fix f = Walk(i);
        int d, h, m, s;
        Date(f.second, d, h, m, s);
        std::printf(
            "  <trkpt lat=\"%.9f\" lon=\"%.9f\">\n    <ele>%.2f</ele>\n"
            "    <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n    <sat>%d</sat>\n    <hdop>%.1f</hdop>\n  </trkpt>\n",
            f.lat, f.lon, f.ele, d, h, m, s, f.sats, f.hdop);
    }
    std::fputs("</trkseg></trk>\n</gpx>\n", stdout);
}

void Waypoints(long n) {
    GpxHead();
    for (long i = 0; i < n; ++i) {
        const Fix f = Walk(i);
        int d, h, m, s;
        Date(f.second, d, h, m, s);
        // Waypoints are named by index plus one, zero-padded to seven digits, from P0000001
        // upward.
        std::printf(
            "  <wpt lat=\"%.9f\" lon=\"%.9f\">\n    <ele>%.2f</ele>\n"
            "    <time>2024-05-%02dT%02d:%02d:%02dZ</time>\n    <name>P%07ld</name>\n"
            "    <sat>%d</sat>\n    <hdop>%.1f</hdop>\n  </wpt>\n",
            f.lat, f.lon, f.ele, d, h, m, s, i + 1, f.sats, f.hdop);
    }
    std::fputs("</gpx>\n", stdout);
}

// The NMEA checksum is the XOR of every byte between '$' and '*'. It is printed as two hex digits
// after '*', and a CR LF ends the sentence.
void Sentence(const char* body) {
    unsigned sum = 0;
    for (const char* c = body; *c; ++c) sum ^= static_cast<unsigned char>(*c);
    std::printf("$%s*%02X\r\n", body, sum);
}

void Nmea(long n) {
    char body[160];
    for (long i = 0; i < n; ++i) {
        const Fix f = Walk(i);
        int d, h, m, s;
        Date(f.second, d, h, m, s);
        // NMEA writes degrees and decimal minutes. Latitude 52.1 becomes degrees 52 and minutes
        // 6.0, printed by %02d%010.7f as 5206.0000000. floor and the int cast agree only for
        // positive coordinates, which the walker's north and east positions are.
        const double latMin = (f.lat - std::floor(f.lat)) * 60, lonMin = (f.lon - std::floor(f.lon)) * 60;
        const int latDeg = static_cast<int>(f.lat), lonDeg = static_cast<int>(f.lon);
        std::snprintf(body, sizeof body,
                      "GPGGA,%02d%02d%02d.00,%02d%010.7f,N,%03d%010.7f,E,4,%02d,%.1f,%.3f,M,44.1,M,1.0,0000", h, m, s,
                      latDeg, latMin, lonDeg, lonMin, f.sats, f.hdop, f.ele);
        Sentence(body);
        std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,%02d%010.7f,N,%03d%010.7f,E,3.1,87.2,%02d0524,,,D", h,
                      m, s, latDeg, latMin, lonDeg, lonMin, d);
        Sentence(body);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: speed_inputs gpx-track|gpx-waypoints|nmea POINTS\n", stderr);
        return 2;
    }
    // POINTS is not checked: text that is not a number gives 0.
    const long n = std::strtol(argv[2], nullptr, 10);
    // A 1 MiB fully buffered stdout, static so it lives until exit flushes it. The output is a
    // great many small printf calls.
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    // An unknown format name ends with status 2, like a wrong argument count, but without the
    // usage text.
    if (!std::strcmp(argv[1], "gpx-track"))
        Track(n);
    else if (!std::strcmp(argv[1], "gpx-waypoints"))
        Waypoints(n);
    else if (!std::strcmp(argv[1], "nmea"))
        Nmea(n);
    else
        return 2;
    return 0;
}
