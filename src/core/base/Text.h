#pragma once
// Text helpers shared by every reader: the line reader, the field splitter,
// German month abbreviations, angle reduction and locale-independent number
// reading. Texts are code page 1252 bytes.
#include <cstdio>
#include <iosfwd>
#include <string>
#include <string_view>

namespace kuvo {

// printf into a string of any length. Numbers follow LC_NUMERIC, which the
// program keeps at "C".
[[gnu::format(printf, 2, 3)]] void AppendF(std::string& out, const char* format, ...);
[[gnu::format(printf, 1, 2)]] std::string StrF(const char* format, ...);
// "2500000" -> "2.500.000": a dot before every group of three digits from the
// right, at most `maxDots` of them.
std::string WithThousandsDots(std::string_view digits, int maxDots);

// Longest line ReadLine returns; the rest of a longer line comes with the
// next call. Keeps a file without line feeds from becoming one huge line.
constexpr std::size_t kMaxLineLength = std::size_t{64} * 1024;

// The next line of the file without its line end. Bytes above 31 and tabs are
// kept, other control bytes (CR among them) dropped. A line that is empty at
// its line feed comes back as " "; "" means end of file, so callers read
// until they get an empty text. A line of more than 1000 bytes also ends
// after a '>' (markup written without line breaks).
std::string ReadLine(std::FILE* file);
std::string ReadLine(std::istream& in);

// ReadLine over bytes already in memory (the readers' input), counting lines
// so that a reader can say where a fault is.
class CLineReader {
public:
    explicit CLineReader(std::string_view bytes) : bytes_(bytes) {}
    // The next line exactly as ReadLine gives it; "" at the end.
    std::string Next();
    // The same line as a view, valid until the next call: into the bytes
    // themselves when the line holds no control byte but its line end,
    // otherwise into a buffer of the reader's.
    std::string_view NextView();
    // 1-based number of the line Next returned last (a line cut at
    // kMaxLineLength counts once).
    std::size_t LineNumber() const { return line_; }
    // Byte offset of what Next reads next.
    std::size_t Offset() const { return pos_; }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    std::size_t line_ = 0;
    bool midLine_ = false;  // the previous piece was cut inside a line
    std::string scratch_;
};

// Fields are the pieces between separators. With ' ' as separator, blanks
// directly after a separator are skipped, so runs of blanks count as one;
// a leading separator still gives an empty first field. "" has 0 fields.
// Stateless: safe from any thread.
int FieldCount(std::string_view text, char separator);
// Field n counted from 0; "" when n is not below FieldCount.
std::string GetField(std::string_view text, char separator, int n);
// The same field as a view into `text`.
std::string_view FieldView(std::string_view text, char separator, int n);

// 1 for "JAN" ... 12 for "DEZ" (German, any letter case), 0 otherwise.
int MonthNumber(std::string_view text);

// The angle in degrees reduced to 0 <= a < 360; 0 for NaN and infinities.
double Angle360(double degrees);

// atoi / atof without the C locale and without reading past the text: leading
// blanks and tabs skipped, reading stops at the first character that does not
// belong to the number, no number gives 0. LeadingInt saturates instead of
// overflowing; LeadingDouble reads decimal text only (no "inf", "nan" or hex)
// and gives 0 for values outside the double range, so its result is finite.
long long LeadingInt(std::string_view text);
double LeadingDouble(std::string_view text);
// Whether LeadingDouble finds a number there at all (rather than giving 0
// for text that holds none).
bool StartsWithNumber(std::string_view text);

}  // namespace kuvo
