#include <QApplication>

#include "app/MainFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kuvo"));
    kuvo::CMainFrame frame;
    frame.show();
    return app.exec();
}
