#pragma once
// What the exchange-format readers say of a file cut off before its end.
#include <algorithm>
#include <cstddef>
#include <string>

namespace kuvo::test {

// The words of a cut project file, laid out like the readers' other
// messages, with the points kept from this file.
inline std::string CutMessage(int points) {
    return "\n\n              Datei unvollst\xE4ndig: nach " + std::to_string(points) + " Punkten abgebrochen";
}

// The number of a text's last line, where a cut file ends.
inline std::size_t LastLine(const std::string& text) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() == '\n' ? breaks : breaks + 1;
}

}  // namespace kuvo::test
