#include "app/KuvoApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>

#include "app/AppIcon.h"
#include "app/MainFrame.h"
#include "doc/AppState.h"

namespace kuvo {

CKuvoApp::CKuvoApp() = default;

CKuvoApp::~CKuvoApp() = default;

bool CKuvoApp::InitInstance(const QStringList& arguments) {
    QCoreApplication::setOrganizationName(QStringLiteral("Brevak"));
    QCoreApplication::setApplicationName(QStringLiteral("Kuvo"));
    QGuiApplication::setDesktopFileName(QStringLiteral("kuvo"));
    QGuiApplication::setWindowIcon(AppIcon());
    // The program speaks German; so should Qt's own file dialogs and key names.
    if (translator_.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator_);

    frame_ = std::make_unique<CMainFrame>();
    // Qt has taken its own options out already; a plain start opens nothing.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-'))) frame_->OpenDocumentFile(arguments[i]);
    frame_->show();
    frame_->SetUpPrinter();
    return true;
}

}  // namespace kuvo
