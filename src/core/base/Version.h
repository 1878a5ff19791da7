#pragma once
// The program's version text and build date for the About box and printed
// footers. The build system supplies the file version "a.b.c.d" (d is the
// build number) and the build date.
#include <string>

namespace kuvo {

// "a.b.c" when d is 0 or 49, else "a.b.c.d"; "0.00" when nothing is known.
std::string VersionTextFrom(const std::string& fileVersion);

std::string VersionText();
std::string BuildDate();

}  // namespace kuvo
