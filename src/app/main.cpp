#include <QApplication>
#include <clocale>

#include "app/KuvoApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Qt takes the locale from the environment; files are written with a
    // decimal point whatever the desktop language is.
    std::setlocale(LC_NUMERIC, "C");
    kuvo::CKuvoApp kuvo;
    if (!kuvo.InitInstance(QCoreApplication::arguments())) return 1;
    return QApplication::exec();
}
