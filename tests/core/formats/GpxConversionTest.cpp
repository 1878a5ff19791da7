// A GPX track converted into a projected system must come out the same, bit
// for bit, whether the conversion runs on one thread or in chunks on several.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/Text.h"
#include "formats/FormatIo.h"
#include "formats/Gpx.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"

namespace kuvo {
namespace {

// Lanes over a field near 52.1 N 13.4 E, some points without height, the
// last ones across the Gauss-Krüger zone border at 13.5 E.
std::string Track(int points) {
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">\n<trk><trkseg>\n";
    for (int i = 0; i < points; ++i) {
        const double lat = 52.1 + (i / 100) * 3e-5 + std::sin(i * 0.37) * 1e-6;
        const double lon = 13.4 + (i % 100) * 2.3e-5 + (i > points - 50 ? 0.2 : 0.0);
        AppendF(gpx, "<trkpt lat=\"%.9f\" lon=\"%.9f\">", lat, lon);
        if (i % 7 != 0) AppendF(gpx, "<ele>%.2f</ele>", 40 + (i % 13) * 0.37);
        gpx += "<time>2024-05-01T06:00:00Z</time></trkpt>\n";
    }
    return gpx + "</trkseg></trk>\n</gpx>\n";
}

CFlaeche Imported(const std::string& gpx) {
    CFlaeche f;
    f.koorType = kGeographic;
    f.meridian = 0;
    oReadOptions options;
    EXPECT_TRUE(ReadGpx(gpx, options, f).Ok());
    return f;
}

TEST(GpxConversion, ParallelChunksGiveTheBitsOfOneThread) {
    const std::string gpx = Track(5000);
    const struct {
        KoordSystem system;
        int meridian;
    } targets[] = {{kGaussKrueger, kAutoMeridian}, {kGaussKrueger, 15}, {kUtm, kAutoMeridian}, {kUtm, 9}};
    for (const auto& target : targets) {
        CFlaeche serial = Imported(gpx);
        ASSERT_EQ(serial.Count(), 5000);
        const int serialMeridian = serial.TransformAll(kGeographic, 0, target.system, target.meridian, 1);
        for (const int threads : {2, 3, 7}) {
            CFlaeche parallel = Imported(gpx);
            const int meridian = parallel.TransformAll(kGeographic, 0, target.system, target.meridian, threads);
            EXPECT_EQ(meridian, serialMeridian);
            ASSERT_EQ(parallel.Points().size(), serial.Points().size());
            int differing = 0;
            for (std::size_t i = 0; i < serial.Points().size(); ++i) {
                const oPunkt &a = serial.Points()[i], &b = parallel.Points()[i];
                differing += std::bit_cast<std::uint64_t>(a.x) != std::bit_cast<std::uint64_t>(b.x) ||
                             std::bit_cast<std::uint64_t>(a.y) != std::bit_cast<std::uint64_t>(b.y) ||
                             std::bit_cast<std::uint32_t>(a.height) != std::bit_cast<std::uint32_t>(b.height);
            }
            EXPECT_EQ(differing, 0) << target.system << "/" << target.meridian << " on " << threads << " threads";
        }
        // And back: the inverse conversion splits the same way.
        CFlaeche back, backParallel;
        back.Copy(serial);
        backParallel.Copy(serial);
        back.TransformAll(target.system, serialMeridian, kGeographic, 0, 1);
        backParallel.TransformAll(target.system, serialMeridian, kGeographic, 0, 2);
        for (std::size_t i = 0; i < back.Points().size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back.Points()[i].x),
                      std::bit_cast<std::uint64_t>(backParallel.Points()[i].x))
                << i;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(back.Points()[i].y),
                      std::bit_cast<std::uint64_t>(backParallel.Points()[i].y))
                << i;
        }
    }
}

}  // namespace
}  // namespace kuvo
