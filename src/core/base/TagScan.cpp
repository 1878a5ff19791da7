/*
 * Text helpers for the tag-based file readers: case-blind search, trimming, splitting, and pulling
 * values, numbers and attributes out of markup lines without a full XML parser. XmlTextToCp1252
 * decodes entities into UTF-8 and then converts the whole text to code page 1252, and
 * Cp1252ToXmlText escapes and converts the other way. CItemScan walks a line from pos_ and
 * advances only when a read succeeds. ScannableMarkup prepares a whole file for such scanning by
 * blanking comments and foreign processing instructions, escaping '<' inside CDATA and dropping
 * bound namespace prefixes from tag names; CdataText undoes the CDATA escaping.
 */
#include "base/TagScan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "base/CodePage.h"
#include "base/Text.h"

namespace kuvo {

namespace {
// The cast to unsigned char matters: code page bytes of 0x80 and up are negative chars, and
// passing them to tolower unconverted is undefined.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

// An empty needle is found at from itself. A start beyond the text, or too little text left, gives
// kNotFound. For example FindNoCase("<GPX>", "gpx") is 1.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
    if (what.empty()) return from <= text.size() ? from : kNotFound;
    // Checking the sizes first keeps text.size() - from from wrapping around and std::search from
    // starting past the end.
    if (from > text.size() || text.size() - from < what.size()) return kNotFound;
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), what.begin(), what.end(),
                                [](char a, char b) { return Lower(a) == Lower(b); });
    return it == text.end() ? kNotFound : static_cast<std::size_t>(it - text.begin());
}

bool ContainsNoCase(std::string_view text, std::string_view what) { return FindNoCase(text, what) != kNotFound; }

// Compares only the first prefix.size() bytes and requires the match at 0, so "GPXfile" starts
// with "gpx".
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

std::string ToLowerAscii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// Only space, tab, CR and LF count as blanks; other control characters stay.
std::string_view Trim(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// An empty pattern would match at every position without end, so it leaves the text unchanged.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    // Into a new string: replacing in place moves the whole rest of the text
    // each time, which is quadratic on a long line of matches.
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    // Each search starts after the last match in the original text, so matches never overlap and
    // inserted text is never searched again: "aaa" with "aa"→"b" gives "ba".
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(text, done, std::string::npos);
    text = std::move(out);
}

// Runs of separators and separators at either end give no empty fields: "a,,b," gives {"a","b"}.
// The views point into text, which must outlive them.
std::vector<std::string_view> NonEmptyFields(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == kNotFound) end = text.size();
        if (end > start) fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Uses only the first occurrence of open. With an empty or missing close, the rest of the text is
// taken; the result is then cut to maxLength bytes.
std::optional<std::string_view> TextAfter(std::string_view text, std::string_view open, std::string_view close,
                                          std::size_t maxLength) {
    const std::size_t at = text.find(open);
    if (at == kNotFound) return std::nullopt;
    std::string_view rest = text.substr(at + open.size());
    const std::size_t end = close.empty() ? kNotFound : rest.find(close);
    if (end != kNotFound) rest = rest.substr(0, end);
    if (rest.size() > maxLength) rest = rest.substr(0, maxLength);
    return rest;
}

// skip jumps that many bytes past the key, e.g. a quote: NumberAfter("lat=\"47.5\"", "lat=", 1)
// gives 47.5. Blanks after that are passed over.
std::optional<double> NumberAfter(std::string_view text, std::string_view key, std::size_t skip, std::size_t from) {
    const std::size_t at = text.find(key, from);
    if (at == kNotFound) return std::nullopt;
    const std::size_t start = at + key.size() + skip;
    if (start >= text.size()) return std::nullopt;
    std::string_view rest = text.substr(start);
    const std::size_t lead = rest.find_first_not_of(" \t");
    if (lead == kNotFound) return std::nullopt;
    rest.remove_prefix(lead);
    // The first character must be able to start a number, so "lat=abc" gives nullopt rather than
    // LeadingDouble's result for text.
    if (rest.empty() ||
        !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '-' || rest[0] == '+' || rest[0] == '.'))
        return std::nullopt;
    return LeadingDouble(rest);
}

std::optional<std::string_view> AttributeValue(std::string_view text, std::string_view name) {
    // Tries each occurrence in turn. One preceded by a letter, digit or ':' is part of a longer
    // name and is skipped, as is one not followed by '=' and a quote; in `minlat="1" lat="2"`,
    // "lat" gives "2".
    for (std::size_t at = text.find(name); at != kNotFound; at = text.find(name, at + 1)) {
        // Only a whole attribute name: "lat" must not match inside "minlat".
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == ':')) continue;
        std::size_t p = at + name.size();
        while (p < text.size() && text[p] == ' ') ++p;
        if (p >= text.size() || text[p] != '=') continue;
        ++p;
        while (p < text.size() && text[p] == ' ') ++p;
        if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) continue;
        const char quote = text[p];
        const std::size_t end = text.find(quote, p + 1);
        // An unclosed quote gives everything after it to the end of the text.
        if (end == kNotFound) return text.substr(p + 1);
        return text.substr(p + 1, end - p - 1);
    }
    return std::nullopt;
}

// Decodes into a UTF-8 buffer first, so numeric references above 0xFF can still reach the code
// page's extra characters in the single Utf8ToCp1252 call at the end.
std::string XmlTextToCp1252(std::string_view text) {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            utf8 += text[i];
            continue;
        }
        const std::size_t semi = text.find(';', i);
        // A ';' more than 10 bytes away cannot close an entity, so "& more text;" keeps its '&'
        // and the text is copied as it is.
        if (semi == kNotFound || semi - i > 10) {
            utf8 += '&';
            continue;
        }
        const std::string_view entity = text.substr(i + 1, semi - i - 1);
        std::string replacement;
        if (entity == "amp")
            replacement = "&";
        else if (entity == "lt")
            replacement = "<";
        else if (entity == "gt")
            replacement = ">";
        else if (entity == "quot")
            replacement = "\"";
        else if (entity == "apos")
            replacement = "'";
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x' || entity[1] == 'X';
            unsigned long code = 0;
            // A reference needs at least one digit: "&#x;" is rejected and keeps its '&'.
            bool ok = entity.size() > (hex ? 2u : 1u);
            for (char c : entity.substr(hex ? 2 : 1)) {
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                  : hex && std::isxdigit(static_cast<unsigned char>(c))
                                      ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                      : -1;
                // Stopping once code passes 0x10FFFF keeps the next multiplication far below the
                // range of unsigned long.
                if (digit < 0 || code > 0x10FFFF) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            // Zero, surrogate halves and values beyond Unicode give no replacement, so the
            // reference stays as literal text.
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                // Encode as UTF-8; the conversion below maps it to the code page.
                if (code < 0x80) {
                    replacement = static_cast<char>(code);
                } else if (code < 0x800) {
                    replacement += static_cast<char>(0xC0 | (code >> 6));
                    replacement += static_cast<char>(0x80 | (code & 0x3F));
                } else if (code < 0x10000) {
                    replacement += static_cast<char>(0xE0 | (code >> 12));
                    replacement += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    replacement += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    replacement += static_cast<char>(0xF0 | (code >> 18));
                    replacement += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    replacement += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    replacement += static_cast<char>(0x80 | (code & 0x3F));
                }
            }
        }
        // An unknown name such as "&copy;" is not an error: the '&' is copied and the loop goes on
        // with the name as plain text.
        if (replacement.empty()) {
            utf8 += '&';
            continue;
        }
        utf8 += replacement;
        // Jumps to the ';', and the loop's ++i resumes just after it.
        i = semi;
    }
    return Utf8ToCp1252(utf8);
}

// Text that is not valid UTF-8 is taken as code page 1252 and converted first, so a file written
// in the old code page still gets its entities decoded.
std::string XmlTextToCp1252Lenient(std::string_view text) {
    if (IsValidUtf8(text)) return XmlTextToCp1252(text);
    return XmlTextToCp1252(Cp1252ToUtf8(text));
}

// Escapes &, <, > and the double quote but not the apostrophe, so escaped values fit inside
// double-quoted attributes. The result is UTF-8.
std::string Cp1252ToXmlText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return Cp1252ToUtf8(escaped);
}

// Skips blanks without moving pos_, so a read that fails leaves the position where it was.
std::size_t CItemScan::Start() const {
    std::size_t p = pos_;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    return p;
}

std::optional<std::string_view> CItemScan::Word() {
    const std::size_t start = Start();
    std::size_t end = start;
    while (end < text_.size() && text_[end] != ' ' && text_[end] != '\t') ++end;
    if (end == start) return std::nullopt;
    pos_ = end;
    return text_.substr(start, end - start);
}

// Reads a sign and then digits, stopping at the first non-digit: "12ab" gives 12 and leaves "ab".
// Capping the value at 2147483648 accepts -2147483648 but rejects +2147483648.
std::optional<int> CItemScan::Int() {
    std::size_t p = Start();
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
    if (p >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[p]))) return std::nullopt;
    long long value = 0;
    bool tooBig = false;
    for (; p < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p])); ++p) {
        value = value * 10 + (text_[p] - '0');
        if (value > 2147483648LL) {  // keeps the sum from overflowing
            tooBig = true;
            value = 2147483648LL;
        }
    }
    if (negative) value = -value;
    if (tooBig || value > 2147483647LL) return std::nullopt;
    pos_ = p;
    return static_cast<int>(value);
}

// The sign is handled here, so "+1.5" and "-.5" are read while "+-1" is not; "1e5" is accepted
// through the general format.
std::optional<double> CItemScan::Double() {
    std::size_t p = Start();
    bool negative = false;
    if (p < text_.size() && (text_[p] == '-' || text_[p] == '+')) negative = text_[p++] == '-';
    const auto digit = [&](std::size_t i) {
        return i < text_.size() && std::isdigit(static_cast<unsigned char>(text_[i]));
    };
    // from_chars alone would also take "inf", "nan" and a second sign.
    if (!digit(p) && !(p < text_.size() && text_[p] == '.' && digit(p + 1))) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(text_.data() + p, text_.data() + text_.size(), value, std::chars_format::general);
    // A number outside double's range also ends up here, and pos_ stays put.
    if (ec != std::errc()) return std::nullopt;
    pos_ = static_cast<std::size_t>(end - text_.data());
    return negative ? -value : value;
}

namespace {

constexpr std::string_view kCommentOpen = "<!--", kCommentClose = "-->";
constexpr std::string_view kCdataOpen = "<![CDATA[", kCdataClose = "]]>";
constexpr std::string_view kPiOpen = "<?", kPiClose = "?>";

// ASCII only, and without ':', so a name stops at its prefix colon.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// A processing instruction other than the declaration and the style sheets.
bool IsOtherPi(std::string_view text, std::size_t at) {
    // The compare fails when fewer than two bytes remain, so substr(at + 2) is always in range.
    // "xml" is matched case-blind, which covers both "<?xml " and "<?xml-stylesheet".
    return text.compare(at, kPiOpen.size(), kPiOpen) == 0 && !StartsWithNoCase(text.substr(at + 2), "xml");
}

// Whether a comment, a CDATA section or a processing instruction other than
// the declaration stands anywhere in the text. One pass that looks at the
// character after each '<' (a search per marker would compare bytes at
// every tag of a large track, once per marker).
bool HoldsHiddenMarkup(std::string_view text) {
    for (std::size_t at = text.find('<'); at != kNotFound; at = text.find('<', at + 1)) {
        // A '<' as the last byte cannot start a marker and ends the scan.
        if (at + 1 >= text.size()) break;
        const char next = text[at + 1];
        if (next == '!' && (text.compare(at, kCommentOpen.size(), kCommentOpen) == 0 ||
                            text.compare(at, kCdataOpen.size(), kCdataOpen) == 0))
            return true;
        if (next == '?' && IsOtherPi(text, at)) return true;
    }
    return false;
}

// The prefixes that xmlns:p="..." attributes bind to one of the namespaces.
std::vector<std::string_view> BoundPrefixes(std::string_view text, const std::vector<std::string_view>& namespaces) {
    std::vector<std::string_view> prefixes;
    // Each "xmlns:" is followed by its prefix name, and that name's value is looked up from this
    // position on. A namespace matches when the value starts with it, and each prefix is stored
    // once however often it is bound.
    for (std::size_t at = text.find("xmlns:"); at != kNotFound; at = text.find("xmlns:", at + 6)) {
        std::size_t end = at + 6;
        while (end < text.size() && IsNameChar(text[end])) ++end;
        const std::string_view prefix = text.substr(at + 6, end - at - 6);
        const auto value = AttributeValue(text.substr(at), std::string("xmlns:") + std::string(prefix));
        if (prefix.empty() || !value) continue;
        for (const std::string_view ns : namespaces)
            if (value->substr(0, ns.size()) == ns &&
                std::find(prefixes.begin(), prefixes.end(), prefix) == prefixes.end())
                prefixes.push_back(prefix);
    }
    return prefixes;
}

}  // namespace

// When there is no bound prefix and no hidden markup, the input view itself comes back with
// nothing copied. Otherwise storage is overwritten and the result points into it, so the caller
// must keep storage alive while using the view.
std::string_view ScannableMarkup(std::string_view bytes, const std::vector<std::string_view>& namespaces,
                                 std::string& storage) {
    const std::vector<std::string_view> prefixes = BoundPrefixes(bytes, namespaces);
    if (prefixes.empty() && !HoldsHiddenMarkup(bytes)) return bytes;

    storage.clear();
    // An extra sixteenth leaves room for the "&lt;" that each '<' inside CDATA grows into.
    storage.reserve(bytes.size() + bytes.size() / 16);
    // The markers stay (a file still starts with markup), what is between
    // them becomes blanks and its line breaks. Returns where the text goes on.
    const auto Blanked = [&](std::size_t at, std::string_view open, std::string_view close) {
        // An unclosed comment or instruction is blanked to the end of the file. Keeping '\n' keeps
        // every later line at its original line number.
        const std::size_t closeAt = bytes.find(close, at + open.size());
        const std::size_t stop = closeAt == kNotFound ? bytes.size() : closeAt;
        storage.append(open);
        for (std::size_t k = at + open.size(); k < stop; ++k) storage += bytes[k] == '\n' ? '\n' : ' ';
        if (closeAt == kNotFound) return bytes.size();
        storage.append(close);
        return closeAt + close.size();
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t lt = bytes.find('<', i);
        if (lt == kNotFound) {
            storage.append(bytes.substr(i));
            break;
        }
        storage.append(bytes.substr(i, lt - i));
        i = lt;
        if (bytes.compare(i, kCommentOpen.size(), kCommentOpen) == 0) {
            i = Blanked(i, kCommentOpen, kCommentClose);
        } else if (const std::size_t close = bytes.compare(i, kCdataOpen.size(), kCdataOpen) == 0
                                                 ? bytes.find(kCdataClose, i + kCdataOpen.size())
                                                 : kNotFound;
                   close != kNotFound) {
            // A section that never closes is left to the scanners' own
            // tolerance: it would swallow the rest of the file.
            storage.append(kCdataOpen);
            // A '<' inside CDATA becomes "&lt;" so tag scanners never take it for markup;
            // CdataText turns it back.
            for (std::size_t k = i + kCdataOpen.size(); k < close; ++k) {
                if (bytes[k] == '<')
                    storage.append("&lt;");
                else
                    storage += bytes[k];
            }
            storage.append(kCdataClose);
            i = close + kCdataClose.size();
        } else if (IsOtherPi(bytes, i)) {
            i = Blanked(i, kPiOpen, kPiClose);
        } else {
            // "<" or "</", then a name that may carry a bound prefix.
            std::size_t name = i + 1;
            // Handles both opening and closing tags: with "gpxx" bound, "</gpxx:Temp>" becomes
            // "</Temp>", while an unbound prefix is copied unchanged.
            if (name < bytes.size() && bytes[name] == '/') ++name;
            std::size_t end = name;
            while (end < bytes.size() && IsNameChar(bytes[end])) ++end;
            storage.append(bytes.substr(i, name - i));
            if (end < bytes.size() && bytes[end] == ':' &&
                std::find(prefixes.begin(), prefixes.end(), bytes.substr(name, end - name)) != prefixes.end())
                i = end + 1;
            else
                i = name;
        }
    }
    return storage;
}

// Reverses only the "&lt;" that ScannableMarkup put into CDATA sections; other entities are left
// as they are.
std::string CdataText(std::string_view scanned) {
    std::string text(scanned);
    ReplaceAll(text, "&lt;", "<");
    return text;
}

}  // namespace kuvo
