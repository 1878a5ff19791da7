/*
 * The main window of a multi-document program: it turns each entry of CommandTable into a QAction,
 * lays those out in two menu-bar layouts (a reduced one while no document is open, the full one
 * otherwise), a toolbar and a status bar with lock-key panes. Open documents are owned in docs_
 * and shown by CChildFrame sub-windows of the QMdiArea; a document is destroyed when its last
 * frame closes. Every command passes through RunCommand, which checks the same conditions
 * UpdateCommands uses to enable actions, keeps busy_ raised while the handler runs, then
 * re-enables actions and refreshes titles. The busy_ and closing_ flags, and app_.writing, stop
 * commands, window closing and refreshes while a command pumps events or the window is torn down.
 */
#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "app/AppIcon.h"
#include "app/ChildFrame.h"
#include "app/GuiText.h"
#include "app/KuvoUi.h"
#include "app/LockKeys.h"
#include "app/RecentFiles.h"
#include "app/ToolbarIcons.h"
#include "base/Settings.h"
#include "dialogs/AboutDlg.h"
#include "dialogs/DlgFlaecheninfo.h"
#include "dialogs/DlgProjektdaten.h"
#include "doc/ProjectData.h"
#include "measure/Reports.h"
#include "measure/Statistics.h"
#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Registry.h"
#include "doc/Ui.h"
#include "view/KuvoView.h"

namespace kuvo {

namespace {

// Shown whenever the message pane would otherwise be empty: ShowStatusText with empty text and the
// messageChanged handler both fall back to it.
const QString kIdle = QStringLiteral("Bereit");
// How long, in milliseconds, a passing message stays unless another message has replaced it first.
constexpr int kPassingStatusMs = 6000;
const QString kAppName = QStringLiteral("Kuvo");
// New documents are called Kuvo1, Kuvo2 ...
const QString kNewName = QStringLiteral("Kuvo");
// Toolbar order: each nonzero entry is a command id looked up through Action, each zero becomes a
// separator.
const int kToolBar[] = {57600, 57601, 0, 57603, 57602, 0, 57607, 0, 32781, 32783, 32788, 32785, 32784, 32786, 32787};
// Lower bound for the window size, applied both to a stored placement and to the default size.
constexpr QSize kMinimumSize(200, 150);

// A stored place is used when enough of it lies on one of the screens: a
// screen that went away must not leave the window out of reach.
bool Reachable(const QRect& r) {
    // Available geometry leaves out task bars, so the overlap is measured against the usable part
    // of each screen.
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect overlap = s->availableGeometry().intersected(r);
        // Example: on a single 1920-pixel-wide screen a window stored at x=1900 overlaps by 20
        // pixels only, so it counts as out of reach and the default size is used.
        if (overlap.width() >= 50 && overlap.height() >= 50) return true;
    }
    return false;
}

// Counts nested commands for as long as it lives, also when one throws.
class CBusy {
public:
    // Works on any counter by reference; it serves both busy_ and holdingMaps_.
    explicit CBusy(int& n) : n_(n) { ++n_; }
    ~CBusy() { --n_; }
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;

private:
    int& n_;
};

}  // namespace

// The steps run in order: settings, then the UI object, then widgets, actions, menus, toolbar and
// status bar, and only then placement and the first command update.
CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(kAppName);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);

    // The settings come first: placement and toolbar follow them.
    oAppState& app = app_;
    // Set before ReadSettings, so it stays true unless the stored settings change it; it decides
    // below whether the toolbar starts hidden.
    app.settings.ShowSymbols = true;
    ReadSettings(app.settings, &app.placement, &app.fixedStartScale);
    // The tile server table is read from the settings folder and the program folder; its notes are
    // shown at the end of the constructor.
    tileServers_ = LoadServerTable(SettingsFolder(), ToPath(QCoreApplication::applicationDirPath()));

    // Made before any document: every CKuvoDoc receives *ui_ when created.
    ui_ = std::make_unique<CKuvoUi>(*this);
    recent_ = std::make_unique<CRecentFiles>(FromPath(SettingsFolder()) + QStringLiteral("recent.ini"));

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdi"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    // Deleting or closing sub-windows activates others, so the handler does nothing once closing_
    // is set.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        if (closing_) return;
        UpdateCommands();
        RefreshViews();
    });

    // Actions must exist first: BuildMenus and CreateToolBar find them through Action by id.
    CreateActions();
    ShowTileServerNames();
    // Both layouts are put on the menu bar here; ShowMenus, reached through UpdateCommands,
    // decides which layout stays.
    BuildMenus(ReducedMenu(), reducedMenus_);
    BuildMenus(FullMenu(), fullMenus_);
    CreateToolBar();
    CreateStatusBar();
    // Needs fileMenus_, which BuildMenus filled for each RecentFiles item.
    RebuildRecentFiles();
    // Hidden before the window is first shown, following the setting read above.
    if (!app.settings.ShowSymbols) toolBar_->hide();
    RestorePlacement();

    // Watches key releases and application activation for the lock-key panes; the destructor
    // removes it first.
    qApp->installEventFilter(this);
    UpdateCommands();
    // Rows of OSM.csv that were refused or cannot load tiles: said once.
    if (const std::string notes = NotesLine(tileServers_); !notes.empty()) ShowStatusText(FromCp(notes));
}

// The filter goes first so no lock-key update reaches panes being destroyed; closing_ and the
// disconnect keep the sub-window deletions below from running UpdateCommands or RefreshViews.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    closing_ = true;
    mdi_->disconnect(this);
    // The windows go before the documents they show.
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList();
    for (QMdiSubWindow* w : windows) delete w;
    // docs_ owns the documents through unique_ptr, so clearing it destroys them.
    docs_.clear();
}

// --- building --------------------------------------------------------------------

void CMainFrame::CreateActions() {
    // One QAction per table entry; the prompt's first line becomes the status tip and the rest the
    // tool tip. Example: a prompt "Opens a file\nOpen" gives status tip "Opens a file" and tool
    // tip "Open".
    for (const oCommand& c : CommandTable()) {
        auto* a = new QAction(this);
        const QString prompt = c.prompt ? QString::fromUtf8(c.prompt) : QString();
        // section with start 1 and no end keeps everything after the first line break, so a prompt
        // without one gives an empty tip.
        const QString tip = prompt.section(QLatin1Char('\n'), 1);
        // The text keeps "\t" and the key it names: the menu shows that part
        // as the key, exactly as written.
        a->setText(c.text ? QString::fromUtf8(c.text) : tip);
        a->setIconText(tip);
        a->setToolTip(tip);
        a->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        if (c.keys) a->setShortcuts(QKeySequence::listFromString(QString::fromUtf8(c.keys)));
        // Only commands with a checked getter are checkable; UpdateCommands sets their state from
        // that getter.
        a->setCheckable(c.checked != nullptr);
        a->setIcon(ToolbarIcon(c.id));
        // Icons show only on the toolbar.
        a->setIconVisibleInMenu(false);
        a->setData(c.id);
        // Every action starts disabled; the UpdateCommands call at the end of the constructor
        // enables what applies.
        a->setEnabled(false);
        // The lambda keeps a reference to the table entry, so the entries must stay in place for
        // as long as the action exists.
        connect(a, &QAction::triggered, this, [this, &c] { RunCommand(c); });
        // Keys work whichever menu is shown.
        addAction(a);
        // The pairs are what Action searches and what UpdateCommands walks.
        actions_.emplace_back(&c, a);
    }
}

// Linear search; returns the first action whose command has the id, or nullptr when none has.
QAction* CMainFrame::Action(int id) const {
    for (const auto& [command, action] : actions_)
        if (command->id == id) return action;
    return nullptr;
}

// The layout is a flat list in which Popup opens a menu and End closes it; open is the stack of
// menus being filled, and an empty stack means the menu bar itself.
void CMainFrame::BuildMenus(const std::vector<oMenuItem>& layout, QList<QAction*>& topLevel) {
    QMenuBar* bar = menuBar();
    // Commands on the menu bar itself stay at its end, whichever menu is shown.
    QAction* tail = nullptr;
    // The first bar action without a menu is a command on the bar; new top-level menus go in front
    // of it.
    for (QAction* a : bar->actions())
        if (!a->menu()) {
            tail = a;
            break;
        }
    std::vector<QMenu*> open;
    for (const oMenuItem& item : layout) {
        switch (item.kind) {
            case MenuItem::Popup: {
                const QString text = QString::fromUtf8(item.text);
                QMenu* menu = nullptr;
                if (open.empty()) {
                    menu = new QMenu(text, bar);
                    // With tail null, insertMenu appends at the end of the bar.
                    bar->insertMenu(tail, menu);
                    // ShowMenus takes these out of and puts them back into the bar as a group.
                    topLevel << menu->menuAction();
                    // The window list is rebuilt each time this menu opens.
                    if (text == QStringLiteral("&Fenster"))
                        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowMenu(menu); });
                } else {
                    menu = open.back()->addMenu(text);
                }
                menu->setToolTipsVisible(false);
                open.push_back(menu);
                break;
            }
            case MenuItem::End:
                // Assumes each Popup has a matching End; the stack is never checked for being
                // empty.
                open.pop_back();
                break;
            case MenuItem::Command:
                if (open.empty()) {
                    // Both layouts may name the same bar command, so it is added only once; making
                    // it tail keeps this layout's later top-level menus in front of it.
                    if (!bar->actions().contains(Action(item.id))) bar->addAction(Action(item.id));
                    tail = Action(item.id);
                } else {
                    open.back()->addAction(Action(item.id));
                }
                break;
            case MenuItem::Separator:
                // A separator only makes sense inside a menu; an empty stack is not checked.
                open.back()->addSeparator();
                break;
            case MenuItem::RecentFiles:
                // The item's action is the placeholder the recent entries are inserted before;
                // each menu holding one is remembered, so both layouts' file menus get the list.
                open.back()->addAction(Action(item.id));
                fileMenus_.push_back(open.back());
                break;
            case MenuItem::FormatCommands:
                // Here item.id holds a menu number, and every format command assigned to that menu
                // is appended in table order.
                for (const oFormatCommand& c : kuvo::FormatCommands())
                    if (static_cast<int>(c.menu) == item.id) open.back()->addAction(Action(c.id));
                break;
        }
    }
}

void CMainFrame::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Symbolleiste"), this);
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    // Example: the first entries add two buttons, a separator, then two more.
    for (int id : kToolBar) {
        if (id == 0)
            toolBar_->addSeparator();
        else
            toolBar_->addAction(Action(id));
    }
    addToolBar(Qt::TopToolBarArea, toolBar_);
    // The toolbar's own context menu can hide it too.
    connect(toolBar_, &QToolBar::visibilityChanged, this, [this] {
        if (!closing_) UpdateCommands();
    });
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusbar"));
    // Index 0, 1 and 2 are caps, num and scroll lock; UpdateLockKeys uses the same order.
    const char* const names[] = {"UF", "NUM", "RF"};
    const char* const tips[] = {"Feststelltaste", "Num-Taste", "Rollen-Taste"};
    for (int i = 0; i < 3; ++i) {
        auto* pane = new QLabel(QString::fromUtf8(names[i]), bar);
        pane->setObjectName(QString::fromUtf8(names[i]));
        pane->setToolTip(QString::fromUtf8(tips[i]));
        pane->setAlignment(Qt::AlignCenter);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // All three panes get the width of "NUM" plus 14 pixels, so they do not change size as
        // they grey out.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("NUM")) + 14);
        bar->addPermanentWidget(pane);
        lockPanes_[i] = pane;
    }
    // Whatever clears the message pane (a menu prompt ending) brings back
    // the idle text.
    connect(bar, &QStatusBar::messageChanged, this, [bar](const QString& message) {
        if (message.isEmpty()) bar->showMessage(kIdle);
    });
    // The idle text is put up before the first message arrives; UpdateLockKeys sets the panes'
    // first state.
    bar->showMessage(kIdle);
    UpdateLockKeys();
}

void CMainFrame::RestorePlacement() {
    // The stored size is raised to the minimum before the reachability test.
    const oPlacement& p = App().placement;
    const QRect stored(p.PosX, p.PosY, std::max(p.PosCx, kMinimumSize.width()),
                       std::max(p.PosCy, kMinimumSize.height()));
    // Placement is used only after the user stored it (PosUse) and while enough of it is still on
    // a screen.
    if (p.PosUse && Reachable(stored)) {
        move(stored.topLeft());
        resize(stored.size());
        return;
    }
    // Example: with 1280x760 available, 90 percent is 1152x684, so the window becomes 1024x684.
    QSize size(1024, 720);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size.expandedTo(kMinimumSize));
}

// --- commands ------------------------------------------------------------------

bool CMainFrame::ToolBarShown() const { return !toolBar_->isHidden(); }

bool CMainFrame::StatusBarShown() const { return !statusBar()->isHidden(); }

// Shortcuts call this directly, so every check UpdateCommands uses to grey an action is repeated
// here.
void CMainFrame::RunCommand(const oCommand& command) {
    // A key may arrive before the enable state caught up; and while a command
    // pumps events, others must not change or close what it works on.
    if (!command.Built() || closing_ || (busy_ > 0 && !command.whileBusy)) return;
    // May be null; the need checks below stop commands that require a document.
    CKuvoDoc* doc = ActiveDocument();
    if ((command.need == Need::Document && !doc) || (command.need == Need::Mask && !(doc && doc->CanMask()))) return;
    // enabled is an optional member-function pointer of this frame, called for an extra condition.
    if (command.enabled && !(this->*command.enabled)()) return;
    // A message's echo does not outlast the next command.
    if (passingStatus_) ShowStatusText({});
    {
        // Raised for the handler's whole run and lowered even if it throws, so commands not marked
        // whileBusy refuse to run if the handler pumps events.
        CBusy busy(busy_);
        // The enable state is refreshed under the raised count, so other actions show greyed while
        // the handler runs.
        if (!command.whileBusy) UpdateCommands();
        // Exactly one handler kind runs: a format command by id, a document function, or a member
        // of this frame.
        if (command.formatCommand)
            RunFormatCommand(*doc, command.id);
        else if (command.docCommand)
            command.docCommand(*doc);
        else
            (this->*command.handler)();
    }
    // While the handler pumped events the window may have started closing; then nothing else is
    // touched.
    if (closing_) return;
    UpdateCommands();
    // Commands that need no document leave titles and views alone.
    if (command.need != Need::Nothing) RefreshViews();
}

// Applies the same rules as RunCommand to every action, then updates the view items and picks the
// menu layout.
void CMainFrame::UpdateCommands() {
    CKuvoDoc* doc = ActiveDocument();
    for (const auto& [c, action] : actions_) {
        bool on = c->Built() && (busy_ == 0 || c->whileBusy);
        if (c->need == Need::Document) on = on && doc;
        if (c->need == Need::Mask) on = on && doc && doc->CanMask();
        if (c->enabled) on = on && (this->*(c->enabled))();
        action->setEnabled(on);
        // The check mark is read again from the getter each time.
        if (c->checked) action->setChecked((this->*(c->checked))());
    }
    UpdateViewItems();
    // The reduced layout applies exactly while no document is open.
    ShowMenus(docs_.empty());
}

void CMainFrame::ShowMenus(bool reduced) {
    // menusReduced_ is an int compared against the bool, so the bar is rebuilt only when the
    // layout changes.
    if (menusReduced_ == static_cast<int>(reduced)) return;
    menusReduced_ = reduced;
    // The layout not shown leaves the bar: a hidden menu would still hold
    // its Alt key ("Datei" and "Ansicht" are in both) and take it.
    QMenuBar* bar = menuBar();
    // The layout not wanted leaves the bar entirely.
    for (QAction* a : reduced ? fullMenus_ : reducedMenus_) bar->removeAction(a);
    QAction* tail = nullptr;  // commands on the bar itself stay at its end
    for (QAction* a : bar->actions())
        if (!a->menu()) {
            tail = a;
            break;
        }
    // Inserted before the first bar command, or appended when there is none.
    for (QAction* a : reduced ? reducedMenus_ : fullMenus_) bar->insertAction(tail, a);
}

void CMainFrame::OnFileNew() {
    // Each new document takes the next number; newCount_ only grows here, so numbers are not
    // reused after closing.
    AddDocument(std::make_unique<CKuvoDoc>(app_, *ui_), kNewName + QString::number(++newCount_));
}

void CMainFrame::OnFileOpen() {
    std::string path;
    // The filter proposal follows the last extension used, e.g. "abc" gives "*.abc"; OpenFile is
    // called directly because RunCommand already holds busy_.
    if (ui_->ChooseOpenFile(kDocumentOpenFilter, "*." + App().lastExtension, path)) OpenFile(FromPath(path));
}

void CMainFrame::OnFileClose() { CloseDocument(ActiveDocument()); }

void CMainFrame::OnFileSave() { DoSave(*ActiveDocument()); }

void CMainFrame::OnFileSaveAs() {
    CKuvoDoc& doc = *ActiveDocument();
    // The recent list changes only when the save succeeded and the document has a file.
    if (doc.SaveAs() && !doc.pathName.empty()) {
        recent_->Add(FromPath(doc.pathName));
        RebuildRecentFiles();
    }
}

void CMainFrame::OnAppExit() {
    // After this command has ended: closing is refused while one runs.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CMainFrame::OnAppAbout() {
    CAboutDlg dialog(this);
    dialog.exec();
}

void CMainFrame::OnEditUndo() { ActiveDocument()->Undo(); }
void CMainFrame::OnEditRedo() { ActiveDocument()->Redo(); }

// An undo step also needs the document's permission to step its history now.
bool CMainFrame::CanUndo() const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && doc->history.CanUndo() && doc->CanStepHistory();
}

bool CMainFrame::CanRedo() const {
    const CKuvoDoc* doc = ActiveDocument();
    return doc && doc->history.CanRedo() && doc->CanStepHistory();
}

// Rewrites both undo items with the name of the step, e.g. an undo command "Move" gives
// "&Rückgängig: Move\tStrg+Z". Enabling also requires busy_ to be zero, overriding UpdateCommands.
void CMainFrame::UpdateUndoItems() {
    const CKuvoDoc* doc = ActiveDocument();
    const auto item = [&](int id, const char* word, const char* keys, bool on, const std::string& command) {
        QAction* a = Action(id);
        if (!a) return;
        a->setText(command.empty() ? QString::fromUtf8(word) + keys
                                   : QString::fromUtf8(word) + QStringLiteral(": ") + FromCp(command) + keys);
        a->setEnabled(on && busy_ == 0);
    };
    item(ID_EDIT_UNDO, "&Rückgängig", "\tStrg+Z", CanUndo(), doc ? doc->history.UndoCommand() : std::string());
    item(ID_EDIT_REDO, "&Wiederherstellen", "\tStrg+Y", CanRedo(), doc ? doc->history.RedoCommand() : std::string());
}

void CMainFrame::OnInsertSubtractionArea() { ActiveDocument()->InsertSubtractionArea(); }

void CMainFrame::OnDeleteSubtractionAreas() { ActiveDocument()->DeleteSubtractionAreas(); }

void CMainFrame::OnAddProjectFile() { ActiveDocument()->AddProjectFile(); }

void CMainFrame::OnLayerFile() { ActiveDocument()->ChooseLayerFile(); }

void CMainFrame::OnProjectInfo() {
    const QString text = FromCp(ProjectOverviewText(ActiveDocument()->project));
    CDlgFlaecheninfo dialog(text, this);
    dialog.exec();
}

void CMainFrame::OnProjectData() {
    CKuvoDoc* doc = ActiveDocument();
    CDlgProjektdaten dialog(ProjectDataOf(doc->project), this);
    // The modal dialog runs events; its values are applied only if the same document is still
    // active.
    if (dialog.exec() != QDialog::Accepted || ActiveDocument() != doc) return;
    SetProjectData(*doc, dialog.Values());
}

// Toggles; the visibilityChanged handler then updates the check mark.
void CMainFrame::OnViewToolBar() { toolBar_->setVisible(toolBar_->isHidden()); }

void CMainFrame::OnViewStatusBar() { statusBar()->setVisible(statusBar()->isHidden()); }

void CMainFrame::OnViewReload() { ActiveDocument()->ViewReload(); }

void CMainFrame::OnReloadDocument() { ActiveDocument()->ReloadDocument(); }

void CMainFrame::OnMask() { ActiveDocument()->MaskByFirstProject(); }

void CMainFrame::OnStoreCentrePoint() { ActiveDocument()->StoreCentrePoint(); }

void CMainFrame::OnThinLines() { ActiveDocument()->ThinLines(); }

void CMainFrame::OnChangePointTypes() { ActiveDocument()->ChangePointTypes(); }

void CMainFrame::OnAnonymise() { ActiveDocument()->Anonymise(); }

void CMainFrame::OnDeleteAllAreas() { ActiveDocument()->DeleteAllAreas(); }

void CMainFrame::OnDeleteAllLines() { ActiveDocument()->DeleteAllLines(); }

void CMainFrame::OnDeleteAllPoints() { ActiveDocument()->DeleteAllPoints(); }

void CMainFrame::OnStatistics() {
    CKuvoDoc& doc = *ActiveDocument();
    // Each call toggles the ellipses and recomputes statistics, also when turning them off; the
    // message appears only when turning on.
    doc.showEllipses = !doc.showEllipses;
    doc.statistics = ComputePointStatistics(doc.project);
    if (doc.showEllipses)
        ui_->ShowMessage(PermanentPointText(doc.project, doc.statistics, AsKoordSystem(doc.settings.KoordSystem)), 0);
}

// A second frame for the same document; RefreshViews then numbers the frame titles.
void CMainFrame::OnWindowNew() { CreateChildFrame(ActiveDocument()); }

void CMainFrame::OnWindowCascade() { mdi_->cascadeSubWindows(); }

void CMainFrame::OnWindowTile() { mdi_->tileSubWindows(); }

// Example: two minimised windows 160 pixels wide end at x=0 and x=160, both touching the bottom
// edge.
void CMainFrame::OnWindowArrange() {
    // Minimised windows in a row along the bottom edge of the workspace.
    int x = 0;
    const int bottom = mdi_->viewport()->height();
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isMinimized()) continue;
        w->move(x, bottom - w->height());
        x += w->width();
    }
}

// Stores the frame's position and size and marks them for use by RestorePlacement at the next
// start.
void CMainFrame::OnStorePlacement() {
    oPlacement& p = App().placement;
    p.PosX = pos().x();
    p.PosY = pos().y();
    p.PosCx = width();
    p.PosCy = height();
    p.PosUse = true;
    StoreAppSettings(app_, oSettings(app_.settings));
}

void CMainFrame::OnCancelDrawing() {
    // The flag on the shared state is set even when no view is active.
    app_.cancelDrawing = true;
    if (CKuvoView* view = ActiveView()) view->CancelDrawing();
}

// --- documents -----------------------------------------------------------------

CKuvoDoc* CMainFrame::OpenDocumentFile(const QString& path) {
    // Entry for opening outside RunCommand (recent list, drops); it refuses while a command runs
    // or the window closes, returning nullptr.
    if (busy_ > 0 || closing_) return nullptr;
    CKuvoDoc* doc = nullptr;
    {
        CBusy busy(busy_);
        // Under the raised count, commands grey out while the file loads.
        UpdateCommands();
        doc = OpenFile(path);
    }
    UpdateCommands();
    return doc;
}

// A file already open is not loaded twice: its first frame is activated and its document returned.
CKuvoDoc* CMainFrame::OpenFile(const QString& file) {
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    for (const oOpenDoc& open : docs_) {
        // Documents without a file are never matched.
        if (open.doc->pathName.empty()) continue;
        const QFileInfo other(FromPath(open.doc->pathName));
        const bool same =
            info.exists() ? other.canonicalFilePath() == info.canonicalFilePath() : other.absoluteFilePath() == path;
        if (!same) continue;
        const std::vector<CChildFrame*> frames = FramesOf(open.doc.get());
        if (!frames.empty()) mdi_->setActiveSubWindow(frames.front());
        return open.doc.get();
    }

    auto doc = std::make_unique<CKuvoDoc>(app_, *ui_);
    // The wait cursor covers only the load.
    ui_->SetWaitCursor(true);
    const bool ok = doc->OnOpenDocument(ToPath(path));
    ui_->SetWaitCursor(false);
    // A file that failed to load leaves the recent list, so a stale entry disappears.
    if (!ok) {
        recent_->Remove(path);
        RebuildRecentFiles();
        return nullptr;
    }
    recent_->Add(path);
    RebuildRecentFiles();
    // No new title is needed: DocumentTitle uses the file name.
    return AddDocument(std::move(doc), QString());
}

CKuvoDoc* CMainFrame::AddDocument(std::unique_ptr<CKuvoDoc> doc, const QString& newTitle) {
    CKuvoDoc* added = doc.get();
    // Pushed before the frame is created, so DocumentTitle and FramesOf find it in docs_.
    docs_.push_back({std::move(doc), newTitle});
    CreateChildFrame(added);
    UpdateCommands();
    return added;
}

// Each frame starts at the CChildFrame default size, becomes active and gets its title from
// RefreshViews.
CChildFrame* CMainFrame::CreateChildFrame(CKuvoDoc* doc) {
    auto* frame = new CChildFrame(*this, doc);
    mdi_->addSubWindow(frame);
    frame->resize(CChildFrame::kWidth, CChildFrame::kHeight);
    frame->show();
    mdi_->setActiveSubWindow(frame);
    RefreshViews();
    return frame;
}

void CMainFrame::DestroyDocument(CKuvoDoc* doc) {
    // Erasing the entry destroys the document; callers do this only once no frame shows it.
    std::erase_if(docs_, [doc](const oOpenDoc& d) { return d.doc.get() == doc; });
}

std::vector<CChildFrame*> CMainFrame::ChildFrames() const {
    std::vector<CChildFrame*> frames;
    // Creation order gives stable numbering in frame titles and the window menu; frames already
    // closed are skipped.
    for (QMdiSubWindow* w : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<CChildFrame*>(w); f && !f->IsClosed()) frames.push_back(f);
    return frames;
}

std::vector<CChildFrame*> CMainFrame::FramesOf(const CKuvoDoc* doc) const {
    std::vector<CChildFrame*> frames = ChildFrames();
    std::erase_if(frames, [doc](const CChildFrame* f) { return f->Document() != doc; });
    return frames;
}

CKuvoDoc* CMainFrame::ActiveDocument() const {
    // The active frame counts only while open and showing a document.
    if (auto* f = qobject_cast<CChildFrame*>(mdi_->currentSubWindow()); f && !f->IsClosed() && f->Document())
        return f->Document();
    // Without an active window (the program is in the background) the
    // window used last counts.
    const QList<QMdiSubWindow*> order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Walks the activation history from its end, taking the first open frame that shows a
    // document.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* f = qobject_cast<CChildFrame*>(*it); f && !f->IsClosed() && f->Document()) return f->Document();
    return nullptr;
}

CKuvoView* CMainFrame::ActiveView() const {
    // Mirrors ActiveDocument, so the view and the document come from the same frame.
    if (auto* f = qobject_cast<CChildFrame*>(mdi_->currentSubWindow()); f && !f->IsClosed() && f->Document())
        return f->View();
    const QList<QMdiSubWindow*> order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (auto* f = qobject_cast<CChildFrame*>(*it); f && !f->IsClosed() && f->Document()) return f->View();
    return nullptr;
}

QString CMainFrame::DocumentTitle(const CKuvoDoc& doc) const {
    // Order: the document's own title, then its file name, then the numbered new name, then the
    // bare base name.
    if (!doc.title.empty()) return FromCp(doc.title);
    if (!doc.pathName.empty()) return QFileInfo(FromPath(doc.pathName)).fileName();
    for (const oOpenDoc& open : docs_)
        if (open.doc.get() == &doc) return open.newTitle;
    return kNewName;
}

bool CMainFrame::SaveModified(CKuvoDoc& doc) {
    // Unmodified documents close without a question.
    if (!doc.IsModified()) return true;
    // The file, which is what gets written; a project without one by its title.
    const QString name = doc.pathName.empty() ? DocumentTitle(doc) : QFileInfo(FromPath(doc.pathName)).fileName();
    // The name is converted with ToCp to join the question, which Ask takes as a std::string.
    const std::string question = "\xC4nderungen in \"" + ToCp(name) + "\" speichern?";
    // 1 saves, and the close goes on only if saving succeeded; 2 discards the changes; anything
    // else, such as cancel, stops the close.
    switch (ui_->Ask(question, "Ja|Nein", true, std::string())) {
        case 1:
            return DoSave(doc);
        case 2:
            return true;
        default:
            return false;
    }
}

bool CMainFrame::DoSave(CKuvoDoc& doc) {
    // A document that never had a file asks for one.
    const bool ok = doc.Save();
    // Save may have asked for a file; only when one exists afterwards does it join the recent
    // list.
    if (ok && !doc.pathName.empty()) {
        recent_->Add(FromPath(doc.pathName));
        RebuildRecentFiles();
    }
    // Called whether or not saving worked, so the modified mark in titles is current.
    RefreshViews();
    return ok;
}

bool CMainFrame::CloseDocument(CKuvoDoc* doc) {
    // Fails when a project is being written or the user cancels; otherwise every frame of the
    // document is approved so none asks again.
    if (!doc || app_.writing || !SaveModified(*doc)) return false;
    for (CChildFrame* f : FramesOf(doc)) {
        f->Approve();
        f->close();
    }
    return true;
}

bool CMainFrame::CanCloseFrame(CChildFrame* frame) {
    // Approved frames and a window that is closing go without questions.
    if (frame->Approved() || closing_) return true;
    // Nothing may go while a project is written or a command pumps events.
    if (app_.writing || busy_ > 0) return false;
    CKuvoDoc* doc = frame->Document();
    // Only the last frame of a document asks about unsaved changes.
    if (!doc || FramesOf(doc).size() > 1) return true;
    // Commands stay refused while the question is open.
    CBusy busy(busy_);
    return SaveModified(*doc);
}

void CMainFrame::FrameClosed(CChildFrame* frame) {
    CKuvoDoc* doc = frame->Document();
    frame->Detach();
    // FramesOf skips closed frames, so the document goes once no open frame shows it.
    if (doc && FramesOf(doc).empty()) DestroyDocument(doc);
    if (closing_) return;
    UpdateCommands();
    RefreshViews();
}

void CMainFrame::CloseAllSilently() {
    // Set first: CanCloseFrame then lets every frame go and FrameClosed skips updates.
    closing_ = true;
    for (CChildFrame* f : ChildFrames()) {
        f->Approve();
        f->close();
    }
    // Destroys any document still held after the frames closed.
    docs_.clear();
}

// --- views and status ----------------------------------------------------------

void CMainFrame::ShowStatusText(const QString& text) {
    QStatusBar* bar = statusBar();
    // Any new message ends a passing one, so its timer will not clear this text.
    passingStatus_ = false;
    bar->showMessage(text.isEmpty() ? kIdle : text);
    // Long loops set their progress without giving the window a turn. That
    // repaint draws every widget waiting for one; the maps only show theirs.
    if (bar->isVisible()) {
        // The count is raised for the repaint only; maps look at it to skip their own drawing.
        CBusy holding(holdingMaps_);
        bar->repaint();
    }
}

void CMainFrame::ShowPassingStatusText(const QString& text) {
    ShowStatusText(text);
    passingStatus_ = true;
    // Read back from the bar because empty text is shown as the idle text.
    const QString shown = statusBar()->currentMessage();
    QTimer::singleShot(kPassingStatusMs, this, [this, shown] {
        // Clears only if no other message came since. Example: message A, then message B two
        // seconds later: A's timer finds B and leaves it.
        if (passingStatus_ && statusBar()->currentMessage() == shown) ShowStatusText({});
    });
}

void CMainFrame::PumpEvents() {
    // Events are processed with the maps held, as in ShowStatusText.
    CBusy holding(holdingMaps_);
    QCoreApplication::processEvents();
}

void CMainFrame::RefreshViews() {
    if (closing_) return;
    for (const oOpenDoc& open : docs_) {
        const std::vector<CChildFrame*> frames = FramesOf(open.doc.get());
        const QString title = DocumentTitle(*open.doc);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // Example: a document shown in two frames titled "Kuvo1:1" and "Kuvo1:2"; with one
            // frame just "Kuvo1".
            const QString numbered = frames.size() > 1 ? QStringLiteral("%1:%2").arg(title).arg(i + 1) : title;
            frames[i]->Refresh(numbered, open.doc->IsModified());
        }
    }
    const CKuvoDoc* active = ActiveDocument();
    // The main title names the active document, e.g. "Kuvo - Kuvo1".
    setWindowTitle(active ? kAppName + QStringLiteral(" - ") + DocumentTitle(*active) : kAppName);
    UpdateUndoItems();
}

void CMainFrame::RebuildRecentFiles() {
    for (QAction* a : recentActions_) {
        // The same action sits in each file menu, so it is taken out of all of them.
        for (QMenu* m : fileMenus_) m->removeAction(a);
        // It may be the action whose signal is running now.
        a->deleteLater();
    }
    recentActions_.clear();
    QAction* placeholder = Action(ID_FILE_MRU_FILE1);
    const QStringList& files = recent_->Files();
    // The placeholder is visible only while the list is empty.
    placeholder->setVisible(files.isEmpty());
    const QFontMetrics fm(font());
    for (int i = 0; i < files.size(); ++i) {
        // Entries one to nine get mnemonics 1 to 9; the tenth shows "10" with 0 as mnemonic.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        // Long paths lose their middle to fit 420 pixels; ampersands are doubled so they show and
        // make no mnemonic.
        QString shown = fm.elidedText(QDir::toNativeSeparators(files[i]), Qt::ElideMiddle, 420);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* a = new QAction(number + QLatin1Char(' ') + shown, this);
        a->setStatusTip(QStringLiteral("Öffnet %1").arg(files[i]));
        // The path is captured by value, so a later rebuild does not change what this entry opens.
        connect(a, &QAction::triggered, this, [this, path = files[i]] { OpenDocumentFile(path); });
        // Inserted before the placeholder in every file menu, keeping list order.
        for (QMenu* m : fileMenus_) m->insertAction(placeholder, a);
        recentActions_.push_back(a);
    }
}

void CMainFrame::FillWindowMenu(QMenu* menu) {
    // Rebuilt on each opening; the separator is kept in the list so it goes with the entries.
    for (QAction* a : windowListActions_) {
        menu->removeAction(a);
        a->deleteLater();
    }
    windowListActions_.clear();
    const std::vector<CChildFrame*> frames = ChildFrames();
    if (frames.empty()) return;
    windowListActions_.push_back(menu->addSeparator());
    int n = 0;
    for (CChildFrame* f : frames) {
        QString title = f->Title();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(title));
        a->setCheckable(true);
        // Checks the entry of the current frame.
        a->setChecked(f == mdi_->currentSubWindow());
        // The QPointer guards against a frame closed before the entry is chosen.
        connect(a, &QAction::triggered, this, [this, w = QPointer<CChildFrame>(f)] {
            if (w) mdi_->setActiveSubWindow(w);
        });
        windowListActions_.push_back(a);
    }
}

void CMainFrame::UpdateLockKeys() {
    const std::optional<oLockKeys> keys = ReadLockKeys();
    // Without a reading every pane counts as off.
    const bool on[3] = {keys && keys->caps, keys && keys->num, keys && keys->scroll};
    // Grey when off, or when the display does not tell.
    for (int i = 0; i < 3; ++i) lockPanes_[i]->setEnabled(on[i]);
}

// --- window events ---------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing waits for writing and running commands; the event is ignored, not refused with a
    // question.
    if (app_.writing || busy_ > 0) {
        event->ignore();
        return;
    }
    // The toolbar state is stored before the questions, so it is saved even if the user then
    // cancels the close.
    App().settings.ShowSymbols = !toolBar_->isHidden();
    StoreAppSettings(app_, oSettings(app_.settings));
    {
        // While the questions are open commands stay refused; one cancel stops the whole close,
        // though documents asked earlier may already be saved.
        CBusy busy(busy_);
        for (std::size_t i = 0; i < docs_.size(); ++i)
            if (!SaveModified(*docs_[i].doc)) {
                event->ignore();
                return;
            }
    }
    // Everything was approved, so the frames close without further questions.
    CloseAllSilently();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Accepted when at least one dragged item is a local file.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); }))
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    // Non-local items are dropped silently; without any local file the drop is not accepted.
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // Opened once the drop has ended: a message about a file must not keep
    // the file manager waiting.
    QMetaObject::invokeMethod(
        this,
        [this, files] {
            // Each file opens in turn; OpenDocumentFile refuses while another command runs.
            for (const QString& f : files) OpenDocumentFile(f);
        },
        Qt::QueuedConnection);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        // Reacts on release, when the lock state has already toggled.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) UpdateLockKeys();
    } else if (event->type() == QEvent::ApplicationActivate && watched == qApp) {
        // The keys may have changed while another program had the focus.
        UpdateLockKeys();
    }
    // Never consumes an event; it only watches.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace kuvo
