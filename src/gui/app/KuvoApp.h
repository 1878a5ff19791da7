#pragma once
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace kuvo {

class CMainFrame;

// The program: starts the main window and opens the files named on the
// command line. The QApplication object itself belongs to main().
class CKuvoApp {
public:
    CKuvoApp();
    ~CKuvoApp();
    CKuvoApp(const CKuvoApp&) = delete;
    CKuvoApp& operator=(const CKuvoApp&) = delete;

    // `arguments` as QCoreApplication::arguments(): the program first, then
    // the files to open. Returns false when the program cannot start.
    bool InitInstance(const QStringList& arguments);

    CMainFrame* MainFrame() const { return frame_.get(); }

private:
    QTranslator translator_;
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace kuvo
