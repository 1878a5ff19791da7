/*
 * Checks a web address strictly and hands it to the desktop's URL handler, reporting refusal.
 */
#include "app/WebPage.h"

#include <QDesktopServices>
#include <QUrl>

namespace kuvo {

bool OpenWebPage(const std::string& url) {
    const QUrl u = QUrl::fromEncoded(QByteArray::fromStdString(url), QUrl::StrictMode);
    if (!u.isValid()) return false;
    return QDesktopServices::openUrl(u);
}

}  // namespace kuvo
