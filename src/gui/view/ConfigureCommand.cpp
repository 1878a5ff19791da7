// The map view's "Konfiguration".
#include "view/KuvoView.h"

namespace kuvo {

void CKuvoView::Configure() {}

}  // namespace kuvo
