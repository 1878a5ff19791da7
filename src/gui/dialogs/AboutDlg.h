#pragma once
#include <QDialog>

namespace kuvo {

// "Info über Kuvo": the icon, the version and the build date.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace kuvo
