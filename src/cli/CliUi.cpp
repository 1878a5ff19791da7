/*
 * Folds a dialog message into one line of UTF-8: each run of line breaks, tabs and spaces becomes
 * one space, and leading and trailing runs are dropped.
 */
#include "CliUi.h"

#include "base/CodePage.h"

namespace kuvo {

std::string MessageLine(const std::string& message) {
    std::string line;
    bool blank = false;
    for (char c : message) {
        const bool space = c == '\n' || c == '\r' || c == ' ' || c == '\t';
        if (space) {
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return Cp1252ToUtf8(line);
}

}  // namespace kuvo
