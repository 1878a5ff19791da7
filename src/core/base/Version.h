#pragma once
// The program's version text and build date for the About box and printed
// footers. The build system supplies the file version "a.b.c.d" (d is the
// build number) and the build date.
#include <string>

namespace kuvo {

// "a.b.c" when d is 0 or 49, else "a.b.c.d"; "0.00" when nothing is known.
std::string VersionTextFrom(const std::string& fileVersion);

std::string VersionText();
// A version as the project file keeps it (4.2, written "4.20") in the form
// of the version text: "4.2.0". The program and the project files it writes
// carry the same version.
std::string VersionTextOf(double version);
std::string BuildDate();

}  // namespace kuvo
