#pragma once
// Text scanning shared by the tolerant readers of tag-based files (GPX, KML,
// LOC, ...): they search tags, attributes and numbers as text in the lines of
// a file rather than parsing XML, so they also read files that are not
// well-formed. Every function stays inside the text it is given.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kuvo {

constexpr std::size_t kNotFound = std::string_view::npos;

// Position of `what` in `text` from `from` on, ignoring ASCII letter case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view what);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::string ToLowerAscii(std::string_view text);
std::string_view Trim(std::string_view text);  // blanks, tabs, CR, LF at both ends
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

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
// Code page 1252 text escaped for an XML text or attribute, encoded as UTF-8.
std::string Cp1252ToXmlText(std::string_view text);

}  // namespace kuvo
