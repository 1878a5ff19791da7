#pragma once
#include <optional>

namespace kuvo {

struct oLockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

// The keyboard's lock states, when the display tells them (X11); nothing
// elsewhere.
std::optional<oLockKeys> ReadLockKeys();

}  // namespace kuvo
