#include "doc/AppState.h"

namespace kuvo {

oAppState& App() {
    static oAppState state;
    return state;
}

void StoreAppSettings(const oSettings& settings) {
    oAppState& app = App();
    if (app.persistSettings) StoreSettings(settings, app.placement);
    app.settings = settings;
}

}  // namespace kuvo
