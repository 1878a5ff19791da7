// The map view's "Konfiguration".
#include "dialogs/DlgKonfig.h"
#include "doc/Configuration.h"
#include "view/KuvoView.h"

namespace kuvo {

// Runs the configuration dialog on the document's current values; doc_ is checked again after it
// closes because the view may have been detached meanwhile.
void CKuvoView::Configure() {
    if (!doc_) return;
    HideTooltip();
    CDlgKonfig dialog(ConfigValuesOf(*doc_), this);
    if (dialog.exec() != QDialog::Accepted || !doc_) return;
    // The map is refitted only when ApplyConfiguration reports true.
    if (ApplyConfiguration(*doc_, dialog.Values())) Fit();
    tipPoint_ = lastMoveHit_ = -1;
    doc_->Ui().RefreshViews();
}

}  // namespace kuvo
