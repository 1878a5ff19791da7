#pragma once
// The one place where the core's code page 1252 texts meet UTF-8 (the GUI,
// XML files). Unmappable characters and invalid UTF-8 bytes become '?'.
#include <string>
#include <string_view>

namespace kuvo {

std::string Cp1252ToUtf8(std::string_view cp1252);
// The Unicode code point of one code page 1252 byte, as Cp1252ToUtf8 maps it.
char32_t Cp1252CodePoint(unsigned char byte);
std::string Utf8ToCp1252(std::string_view utf8);
// Whether the text is well-formed UTF-8 (ASCII included).
bool IsValidUtf8(std::string_view text);

}  // namespace kuvo
