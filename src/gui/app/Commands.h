#pragma once
// The command table: every menu item, accelerator and toolbar button of the
// main window comes from one row here, with its number, its text, its keys
// and what runs it. A row without a handler belongs to a part of the program
// that is not built yet; its item is shown disabled.

namespace kuvo {

class CKuvoDoc;

class CMainFrame;

// When a command can run.
enum class Need : unsigned char {
    Nothing,   // always
    Document,  // an open project
    Mask,      // the project can be masked by the first project
};

struct oCommand {
    using Handler = void (CMainFrame::*)();
    using State = bool (CMainFrame::*)() const;

    int id;
    const char* text;    // as the menu shows it; after "\t" the key it names; nullptr: keys only
    const char* keys;    // QKeySequence texts separated by "; "
    const char* prompt;  // status-bar prompt, "\n", tooltip; nullptr: none
    Handler handler;     // nullptr: not built yet
    Need need = Need::Document;
    State checked = nullptr;  // check mark
    bool whileBusy = false;   // may run while another command pumps events
    State enabled = nullptr;  // a further condition for the item to be enabled
    // A document command of the core, run on the active document in place
    // of `handler`.
    void (*docCommand)(CKuvoDoc&) = nullptr;
    // An import or export of the format registry, run by its id.
    bool formatCommand = false;

    bool Built() const { return handler || docCommand || formatCommand; }
};

enum class MenuItem : unsigned char {
    Popup,  // opens a (sub)menu with `text`; closed by End
    End,
    Command,  // the command `id`; at the top level an item of the menu bar itself
    Separator,
    RecentFiles,     // the recent-file list, in place of "Letzte Datei"
    FormatCommands,  // the registry's commands of the menu FormatMenu(id)
};

struct oMenuItem {
    MenuItem kind;
    int id = 0;
    const char* text = nullptr;
};

// Command numbers the program refers to by name.
enum CommandId : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_NEW = 57648,
    ID_WINDOW_ARRANGE = 57649,
    ID_WINDOW_CASCADE = 57650,
    ID_WINDOW_TILE = 57652,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_STORE_PLACEMENT = 36104,
    ID_RELOAD_DOCUMENT = 36031,
    ID_VIEW_RELOAD = 32796,
    ID_AUTO_REFRESH = 32798,
    ID_MASK = 36051,
    ID_PROJECT_INFO = 32777,
    ID_STATISTICS = 36010,
    ID_CANCEL_DRAWING = 36092,
    ID_SCALE_PLACEHOLDER = 35000,
    ID_FIXED_START_SCALE = 36102,
    ID_ZOOM_FIT = 32788,
    ID_ZOOM_IN = 32781,
    ID_ZOOM_OUT = 32783,
    ID_PAN_RIGHT = 32784,
    ID_PAN_LEFT = 32785,
    ID_PAN_DOWN = 32786,
    ID_PAN_UP = 32787,
};

}  // namespace kuvo
