#include "app/LockKeys.h"

#include <QGuiApplication>

#ifdef KUVO_HAVE_XKB
// Xlib's macros (None, Bool, Status ...) must not meet other headers: last.
#include <X11/XKBlib.h>
#endif

namespace kuvo {

std::optional<oLockKeys> ReadLockKeys() {
#ifdef KUVO_HAVE_XKB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return std::nullopt;
    // Indicators are found by name: their positions depend on the keymap.
    auto on = [display](const char* name) {
        Bool state = False;
        const Atom atom = XInternAtom(display, name, False);
        return XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr) && state;
    };
    return oLockKeys{on("Caps Lock"), on("Num Lock"), on("Scroll Lock")};
#else
    return std::nullopt;
#endif
}

}  // namespace kuvo
