#pragma once
#include <QIcon>

namespace kuvo {

// The toolbar's pictures, drawn rather than shipped; an empty icon for a
// command without one.
QIcon ToolbarIcon(int commandId);

}  // namespace kuvo
