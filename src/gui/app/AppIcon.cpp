#include "app/AppIcon.h"

// Resources of a static library are not registered by themselves, and the
// macro must not stand inside a namespace.
static void InitKuvoResources() { Q_INIT_RESOURCE(kuvo); }

namespace kuvo {

QIcon AppIcon() {
    static const bool registered = (InitKuvoResources(), true);
    (void)registered;
    QIcon icon;
    for (int size : {32, 48, 256}) icon.addFile(QStringLiteral(":/kuvo/kuvo-%1.png").arg(size), QSize(size, size));
    return icon;
}

}  // namespace kuvo
