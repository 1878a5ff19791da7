#pragma once
#include <QMainWindow>

namespace kuvo {

// The main window. For now a frame titled "Kuvo"; menus, child windows and
// the status panes come with the application shell.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
};

}  // namespace kuvo
