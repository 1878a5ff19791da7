#pragma once
#include <string>
#include <vector>

#include "doc/AppState.h"

namespace kuvo {

// Exit statuses of "kuvo-cli record" besides 0 (done), 1 (error) and 2
// (usage).
constexpr int kExitReceiverGone = 3;
// Not one point recorded (wrong port or baud rate, no fix, all refused).
constexpr int kExitNothingRecorded = 4;

// kuvo-cli record DEVICE OUT.prj [options]: records from a receiver into a
// project file until --seconds pass, a SIGINT or SIGTERM comes, or the
// receiver goes away. `usage` prints the usage and gives its status.
int RecordCommand(oAppState& app, const std::vector<std::string>& args, int (*usage)());

}  // namespace kuvo
