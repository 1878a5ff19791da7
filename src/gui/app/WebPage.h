#pragma once
#include <string>

namespace kuvo {

// Hands a web address (ASCII, already escaped) to the desktop's browser,
// never to a shell. False when the desktop refused it.
bool OpenWebPage(const std::string& url);

}  // namespace kuvo
