#pragma once
#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

#include "app/Commands.h"
#include "mapview/ViewCommands.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QToolBar;

#include "doc/AppState.h"
#include "mapview/TileServers.h"

namespace kuvo {

class CChildFrame;
class CKuvoDoc;
class CKuvoUi;
class CKuvoView;
class CRecentFiles;

// The main window: menus, toolbar and status bar, the open documents with
// their child windows, and the application's context (settings, flags, document slots).
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Reads the settings and takes the stored placement.
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Opens the file as a new document in its own child window, or brings
    // the window of the document that already shows it forward. Null when
    // the file cannot be read (the document has said why).
    CKuvoDoc* OpenDocumentFile(const QString& path);
    CKuvoDoc* ActiveDocument() const;
    CKuvoView* ActiveView() const;
    // A command runs (and may pump events): timers keep their hands off.
    bool Busy() const { return busy_ > 0; }
    // Gives pending window messages a turn from inside a long operation. The
    // project is half done meanwhile: the maps show their last picture.
    void PumpEvents();
    bool HoldingMaps() const { return holdingMaps_ > 0; }
    // Fills the "Maßstab" popup with the scale table once its placeholder is
    // still there; the views ask for it before they paint.
    void RebuildScaleMenu();
    int DocumentCount() const { return static_cast<int>(docs_.size()); }
    std::vector<CChildFrame*> ChildFrames() const;
    QString DocumentTitle(const CKuvoDoc& doc) const;

    QAction* Action(int id) const;
    QMdiArea* MdiArea() const { return mdi_; }
    QToolBar* ToolBar() const { return toolBar_; }
    CKuvoUi& Ui() { return *ui_; }
    // What the main window keeps for all documents; each document gets it.
    oAppState& App() { return app_; }
    const oServerTable& TileServers() const { return tileServers_; }

    // The message pane; an empty text brings back "Bereit".
    void ShowStatusText(const QString& text);
    // A message's echo: back to "Bereit" after a few seconds or at the next
    // command, whichever comes first.
    void ShowPassingStatusText(const QString& text);
    // Titles, markers and placeholders after the documents changed.
    void RefreshViews();

    // Asked by a child window before it closes, told after.
    bool CanCloseFrame(CChildFrame* frame);
    void FrameClosed(CChildFrame* frame);

    // The application's printer: A4, at the printer's resolution. Made on
    // first use; SetUpPrinter (at start) turns it to landscape when the main
    // window is wider than high, otherwise to portrait.
    QPrinter& Printer();
    void SetUpPrinter();
    // The measurement protocol of the active document as a PDF file; false
    // (the user told why) when it could not be written.
    bool WriteProtocolPdf(const QString& path);

    static const std::vector<oCommand>& CommandTable();
    static const std::vector<oMenuItem>& FullMenu();
    static const std::vector<oMenuItem>& ReducedMenu();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct oOpenDoc {
        std::unique_ptr<CKuvoDoc> doc;
        QString newTitle;  // "Kuvo1" ... for a document that has no file yet
    };

    void CreateActions();
    void BuildMenus(const std::vector<oMenuItem>& layout, QList<QAction*>& topLevel);
    void CreateToolBar();
    void CreateStatusBar();
    void RestorePlacement();
    void RunCommand(const oCommand& command);
    void UpdateCommands();
    void ShowMenus(bool reduced);
    void UpdateLockKeys();
    void RebuildRecentFiles();
    void FillWindowMenu(QMenu* menu);

    CKuvoDoc* OpenFile(const QString& path);
    CChildFrame* CreateChildFrame(CKuvoDoc* doc);
    CKuvoDoc* AddDocument(std::unique_ptr<CKuvoDoc> doc, const QString& newTitle);
    void DestroyDocument(CKuvoDoc* doc);
    std::vector<CChildFrame*> FramesOf(const CKuvoDoc* doc) const;
    bool SaveModified(CKuvoDoc& doc);
    bool DoSave(CKuvoDoc& doc);
    bool CloseDocument(CKuvoDoc* doc);
    void CloseAllSilently();

    // Command handlers.
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnAppExit();
    void OnAppAbout();
    void OnEditUndo();
    void OnEditRedo();
    bool CanUndo() const;
    bool CanRedo() const;
    // "Rückgängig: <Befehl>" and "Wiederherstellen: <Befehl>" after every
    // change, so that the keys are live exactly when there is a step.
    void UpdateUndoItems();
    void OnInsertSubtractionArea();
    void OnDeleteSubtractionAreas();
    void OnAddProjectFile();
    void OnProjectInfo();
    void OnProjectData();
    void OnLayerFile();
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnViewReload();
    void OnReloadDocument();
    void OnMask();
    void OnStoreCentrePoint();
    void OnThinLines();
    void OnChangePointTypes();
    void OnAnonymise();
    void OnDeleteAllAreas();
    void OnDeleteAllLines();
    void OnDeleteAllPoints();
    void OnStatistics();
    void OnWindowNew();
    void OnWindowCascade();
    void OnWindowTile();
    void OnWindowArrange();
    void OnStorePlacement();
    void OnCancelDrawing();
    bool ToolBarShown() const;

    // Printing (PrintCommands.cpp).
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnProtocolPreview();
    void OnProtocolPdf();

    // View menu (ViewMenu.cpp).
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomFit();
    void OnSearch();
    void OnComPort();
    void OnConfiguration();
    void OnPanLeft();
    void OnPanRight();
    void OnPanUp();
    void OnPanDown();
    void OnFixedStartScale();
    void OnAutoRefresh();
    bool FixedStartScaleOn() const;
    bool AutoRefreshOn() const;
    void DisplayCommand(DisplaySwitch which);
    bool DisplayState(DisplaySwitch which) const;
    void CodingCommand(int bit);
    bool CodingState(int bit) const;
    bool CodingAllowed(int bit) const;
    void UpdateViewItems();
    template <DisplaySwitch S>
    void OnDisplay() {
        DisplayCommand(S);
    }
    template <DisplaySwitch S>
    bool DisplayOn() const {
        return DisplayState(S);
    }
    template <int Bit>
    void OnCoding() {
        CodingCommand(Bit);
    }
    template <int Bit>
    bool CodingOn() const {
        return CodingState(Bit);
    }
    template <int Bit>
    bool CodingUsable() const {
        return CodingAllowed(Bit);
    }
    // "Kartenhintergrund": server i of the table, "keine" (-1), "auch offline Karten".
    void TileServerCommand(int index);
    bool TileServerState(int index) const;
    bool TileServerAllowed(int index) const;
    void OnTileOnline();
    bool TileCacheUsed() const;
    bool TileMenuAllowed() const;
    template <int I>
    void OnTileServer() {
        TileServerCommand(I);
    }
    template <int I>
    bool TileServerOn() const {
        return TileServerState(I);
    }
    template <int I>
    bool TileServerUsable() const {
        return TileServerAllowed(I);
    }
    void ShowTileServerNames();
    bool StatusBarShown() const;

    oAppState app_;
    oServerTable tileServers_;
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<CKuvoUi> ui_;  // before the documents, which hold it
    std::unique_ptr<CRecentFiles> recent_;
    std::vector<oOpenDoc> docs_;
    int newCount_ = 0;
    int busy_ = 0;          // commands running (a nested one pumps events)
    int holdingMaps_ = 0;   // an operation's progress is shown: maps keep their picture
    bool closing_ = false;  // the window goes, its documents with it

    QMdiArea* mdi_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* lockPanes_[3] = {};
    std::vector<std::pair<const oCommand*, QAction*>> actions_;
    QList<QAction*> fullMenus_, reducedMenus_;
    int menusReduced_ = -1;
    bool passingStatus_ =
        false;  // the status bar shows a message's echo  // which layout the bar shows; -1 before the first
    std::vector<QMenu*> fileMenus_;  // where the recent files go
    std::vector<QAction*> recentActions_;
    std::vector<QAction*> windowListActions_;
    std::vector<QAction*> scaleActions_;  // 35001 + index
};

}  // namespace kuvo
