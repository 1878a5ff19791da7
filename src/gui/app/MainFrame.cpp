#include "app/MainFrame.h"

#include <QMdiArea>
#include <QStatusBar>

namespace kuvo {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Kuvo"));
    setCentralWidget(new QMdiArea(this));
    statusBar()->showMessage(QStringLiteral("Bereit"));
    resize(600, 415);
}

}  // namespace kuvo
