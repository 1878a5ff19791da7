/*
 * Writes the settings file only when persistSettings is set, then makes the record current.
 */
#include "doc/AppState.h"

namespace kuvo {

void StoreAppSettings(oAppState& app, const oSettings& settings) {
    if (app.persistSettings) StoreSettings(settings, app.placement);
    app.settings = settings;
}

}  // namespace kuvo
