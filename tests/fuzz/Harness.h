#pragma once
// One input of a fuzzing target, run the way the program meets such a file:
// written to disk under the format's name and opened or imported through
// the document, into each coordinate system. The same function serves the
// libFuzzer programs and the regression test of the normal test suite.
#include <string>
#include <string_view>
#include <vector>

namespace kuvo::fuzz {

// The targets by name ("prj", "gpx", "settings", ...).
const std::vector<std::string>& TargetNames();

// Runs the bytes through the target. Returns normally, or aborts with a
// message on stderr when a result breaks what the program relies on (a
// project whose counts disagree, a coordinate that is not a number, a
// settings file that does not read back as written, a cache name outside
// its folder). Unknown targets abort too.
void RunOne(std::string_view target, std::string_view bytes);

}  // namespace kuvo::fuzz
