#include <QApplication>
#include <clocale>

#include "app/MainFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; files are written with a
    // decimal point whatever the desktop language is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Kuvo"));
    kuvo::CMainFrame frame;
    frame.show();
    return app.exec();
}
