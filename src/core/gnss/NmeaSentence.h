#pragma once
// Pieces of NMEA 0183 sentences shared by the log import and the serial
// recorder: fields, angles in the ddmm.mmmm form, the time of day and the
// checksum. Each reader keeps its own rules for which sentences it takes.
#include <string_view>
#include <vector>

namespace kuvo {

// The fields of one sentence, cut at every comma ("$GPGGA" is field 0; a
// checksum stays part of the last field). Views into the text, which must
// outlive them. Reuse one object for many lines to avoid allocations.
class NmeaFields {
public:
    NmeaFields() = default;
    explicit NmeaFields(std::string_view sentence) { Split(sentence); }
    void Split(std::string_view sentence);
    int Count() const { return static_cast<int>(fields_.size()); }
    // Field n; "" when the sentence has no field n.
    std::string_view operator[](int n) const {
        return n >= 0 && n < Count() ? fields_[static_cast<std::size_t>(n)] : std::string_view();
    }

private:
    std::vector<std::string_view> fields_;
};

// Reads an angle written ddmm.mmmm (or dddmm.mmmm): v as a number, d the
// integer part of v / 100, result d + (v - 100 d) / 60 degrees. False when
// the field does not start with a number.
bool NmeaAngle(std::string_view field, double& degrees);

// Latitude and longitude from a value and its hemisphere field. "S" and "W"
// make the angle negative. False when the value is missing, the hemisphere
// is not exactly "N"/"S" ("E"/"W"), or the angle lies beyond 90 (180)
// degrees: such a sentence is cut or garbled and holds no position.
bool NmeaLatitude(std::string_view value, std::string_view hemisphere, double& latitude);
bool NmeaLongitude(std::string_view value, std::string_view hemisphere, double& longitude);

// hh * 3600 + mm * 60 + ss from the first six characters of a time field,
// each pair read as an integer; a pair missing from a short field counts 0.
int NmeaTimeToSeconds(std::string_view time);

// The date field of an RMC sentence, ddmmyy; years 80 to 99 are 1980 to
// 1999, the others 2000 to 2079. False when it is no date.
bool NmeaDate(std::string_view field, int& day, int& month, int& year);
// The Julian Date (UTC) of a time field hhmmss.ss on the day, among the
// day of `referenceJd`, the day before and the day after, that puts it
// nearest to the reference: a position just after midnight belongs to the
// next day when the reference (the last RMC, or the clock) still shows the
// old one. 0 when the field holds no time of day.
double NmeaTimeNear(std::string_view time, double referenceJd);

// Exclusive-or of the characters after the first one up to, not including,
// the first "*" (or the end).
int NmeaChecksum(std::string_view sentence);
// True when a "*" is followed by two hexadecimal digits that equal the
// checksum. A sentence without them does not verify.
bool NmeaChecksumValid(std::string_view sentence);

}  // namespace kuvo
