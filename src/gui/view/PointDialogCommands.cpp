// The map view's commands that open the point dialog.
#include "view/KuvoView.h"

namespace kuvo {

void CKuvoView::Search() {}

void CKuvoView::EditPoint(int index) { (void)index; }

}  // namespace kuvo
namespace kuvo { void CKuvoView::Configure() {} }
