#pragma once
// What the readers and writers of every exchange format share: the
// conversion of positions between WGS84 and the project's system, export
// names and dates.
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "formats/FormatIo.h"
#include "geodesy/Trans.h"
#include "model/Flaeche.h"
#include "model/Rings.h"

namespace kuvo {

// `titel`, or `fallback` when empty; lower case with the first letter a-z
// upper-cased.
std::string DefaultExportName(const CFlaeche& project, std::string_view fallback);

// Whether a file's root element of that name ends: an end tag of the name,
// with or without a namespace prefix ("</gpx>", "</kml:kml >"), or a first
// start tag that closes itself. A text scanner's test that a file was not
// cut off before its end.
bool RootClosed(std::string_view text, std::string_view localName);

// Dates as the readers store them: "%02d.%02d.%04d" (day, month, year).
std::string TodayText();
std::string LocalDateText(std::time_t t);  // "" when the time cannot be shown

// A reader's "%d Punkte gelesen": once early, so the user sees the read has
// begun, then about every 100 ms whatever the speed of the file.
class CReadProgress {
public:
    explicit CReadProgress(const oReadOptions& options) : options_(options) {}
    void Added(int count) {
        // The clock is read for a batch of points only: cheap, yet often enough.
        if (options_.progress && count % 64 == 0) Check(count);
    }

private:
    void Check(int count);
    const oReadOptions& options_;
    std::chrono::steady_clock::time_point last_{};
};

// The points a writer of areas with holes, lines and single points
// writes: the members of the rings and lines, and the points whose type
// `single` takes. One flag per point.
std::vector<char> WrittenPoints(const CFlaeche& project, const std::vector<oAreaRings>& areas,
                                const std::vector<std::vector<int>>& lines, bool (*single)(int type));

// Converts WGS84 positions into the project's system for a whole file: one
// transformation, so an automatic meridian is fixed by the first point and
// then given to the project when it had none.
class CToProject {
public:
    CToProject(CFlaeche& project, int meridian);
    // Converts into x, y, height of the project's system.
    void Convert(double lat, double lon, double h, double& x, double& y, double& hOut);
    int Meridian() const { return meridian_; }

private:
    CFlaeche& project_;
    CTrans trans_;
    int meridian_;
};

// Converts the project's points to WGS84, from its own system and meridian.
class CFromProject {
public:
    explicit CFromProject(const CFlaeche& project);
    void Convert(double x, double y, double h, double& lat, double& lon, double& hOut);

private:
    KoordSystem koorType_;
    int meridian_;
    CTrans trans_;
};

}  // namespace kuvo
