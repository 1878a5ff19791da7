#pragma once
// Text scanning shared by the tolerant readers of tag-based files (GPX, KML,
// LOC, ...): they search tags, attributes and numbers as text in the lines of
// a file rather than parsing XML, so they also read files that are not
// well-formed. Every function stays inside the text it is given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuvo {

constexpr std::size_t kNotFound = std::string_view::npos;

// Position of `what` in `text` from `from` on, ignoring ASCII letter case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view what);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string ToLowerAscii(std::string_view text);
std::string_view Trim(std::string_view text);  // blanks, tabs, CR, LF at both ends
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
// The pieces between separators with empty pieces skipped, as strtok splits:
// ";a;;b;" gives "a", "b". The views point into `text`.
std::vector<std::string_view> NonEmptyFields(std::string_view text, char separator);

// The text after `open` up to `close` (or the end of the text when `close`
// is missing), at most `maxLength` bytes. Nothing when `open` does not occur.
std::optional<std::string_view> TextAfter(std::string_view text, std::string_view open, std::string_view close,
                                          std::size_t maxLength = std::string_view::npos);
// The number that starts `skip` characters after `key` (for `lat=` with a
// quote: skip 1), read like strtod without locale: leading blanks skipped.
// Nothing when the key is missing or no number follows.
std::optional<double> NumberAfter(std::string_view text, std::string_view key, std::size_t skip = 0,
                                  std::size_t from = 0);
// An attribute's value: `name="value"` or `name='value'`.
std::optional<std::string_view> AttributeValue(std::string_view text, std::string_view name);

// Text of an XML element or attribute as the core keeps it: UTF-8 decoded to
// code page 1252 (letters outside it become '?') and the five predefined
// entities and numeric character references resolved.
std::string XmlTextToCp1252(std::string_view text);
// The same for files that declare UTF-8 but may hold code page 1252 bytes
// (older exports of this program wrote them so): a text that is not valid
// UTF-8 is taken as code page 1252 as it stands; entities are resolved.
std::string XmlTextToCp1252Lenient(std::string_view text);
// Code page 1252 text escaped for an XML text or attribute, encoded as UTF-8.
std::string Cp1252ToXmlText(std::string_view text);

// The text of a tag-based file as the tolerant scanners are to see it:
// comments and processing instructions (all but "<?xml ...", the declaration
// and style sheets) blanked, so that a commented-out element is none; every
// '<' inside a CDATA section written as "&lt;" (CdataText gives it back), so
// that no element is found there; and the prefix of an element name removed
// where it is bound (xmlns:p="...") to a namespace starting with one of
// `namespaces`, so that <gpx:wpt> reads as <wpt>. Line breaks stay where they
// were, so lines keep their numbers. A comment that never closes runs to
// the end; a CDATA section that never closes is left as it is. Returns `bytes` itself when nothing needs
// changing (the usual file, not copied), else a view into `storage`.
std::string_view ScannableMarkup(std::string_view bytes, const std::vector<std::string_view>& namespaces,
                                 std::string& storage);
// The text of a CDATA section as written, from the text ScannableMarkup gave.
std::string CdataText(std::string_view scanned);

// Reads the items of a line one after the other as sscanf reads "%s", "%d"
// and "%lf", but bounded and without the locale: each item skips leading
// blanks and tabs; a word runs to the next blank or tab; numbers are decimal
// text only (no "inf", "nan" or hex) and give nothing outside the range of
// their type. An item that cannot be read leaves the position where it was,
// so the number of items read is what sscanf would return.
class CItemScan {
public:
    explicit CItemScan(std::string_view text) : text_(text) {}
    std::optional<std::string_view> Word();
    std::optional<int> Int();
    std::optional<double> Double();

private:
    std::size_t Start() const;
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Reads items in order into words (std::string_view), ints and doubles and
// returns how many were read before the first that could not be, as sscanf
// does: ScanItems(line, label, lat, lon) == 3 when all three were read.
inline bool ScanItem(CItemScan& scan, std::string_view& out) {
    const auto v = scan.Word();
    if (v) out = *v;
    return v.has_value();
}
inline bool ScanItem(CItemScan& scan, int& out) {
    const auto v = scan.Int();
    if (v) out = *v;
    return v.has_value();
}
inline bool ScanItem(CItemScan& scan, double& out) {
    const auto v = scan.Double();
    if (v) out = *v;
    return v.has_value();
}
template <class... Items>
int ScanItems(std::string_view text, Items&... items) {
    CItemScan scan(text);
    int count = 0;
    bool ok = true;
    ((ok = ok && ScanItem(scan, items), count += ok ? 1 : 0), ...);
    return count;
}

}  // namespace kuvo
