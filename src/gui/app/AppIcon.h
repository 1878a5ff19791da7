#pragma once
#include <QIcon>

namespace kuvo {

// The program's icon (a field with its corner points and a satellite), for
// the windows, the About box and the message dialog.
QIcon AppIcon();

}  // namespace kuvo
