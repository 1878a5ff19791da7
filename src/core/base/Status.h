#pragma once
#include <functional>
#include <string>

// The status bar of the main window, as the core sees it. The GUI installs a
// sink; without one, status texts go nowhere (tests, the batch program).
namespace kuvo {

using StatusSink = std::function<void(const std::string& cp1252Text)>;

void SetStatusSink(StatusSink sink);
void ShowStatus(const std::string& cp1252Text);

}  // namespace kuvo
