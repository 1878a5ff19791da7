// The command table and the two menu layouts of the main window.
#include <deque>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/MainFrame.h"
#include "app/GuiText.h"
#include "doc/FormatCommands.h"
#include "formats/Registry.h"

namespace kuvo {

namespace {

// The import and export commands come from the format registry; their
// texts are code page 1252 there and live here as UTF-8 for the program's run.
void AppendFormatCommands(std::vector<oCommand>& table) {
    // Static so the converted texts last as long as the table that points at them; std::deque
    // keeps each stored string in place on push_back, so earlier c_str() pointers stay valid.
    static std::deque<std::string> texts;
    // Keeps a null text null, so a row without text or prompt stays without one after conversion.
    auto keep = [](const char* cp1252) -> const char* {
        if (!cp1252) return nullptr;
        texts.push_back(FromCp(cp1252).toStdString());
        return texts.back().c_str();
    };
    // Each registry command becomes one row with its id, its key texts unchanged and no handler;
    // formatCommand makes Built() true, so the item is enabled and run through the registry by its
    // id.
    for (const oFormatCommand& c : FormatCommands()) {
        oCommand row{c.id, keep(c.text), c.keys, keep(c.prompt), nullptr};
        row.formatCommand = true;
        table.push_back(row);
    }
}

}  // namespace

// Built once, on the first call, by the lambda below, which also appends the registry rows; every
// later call returns the same vector.
const std::vector<oCommand>& CMainFrame::CommandTable() {
    using F = CMainFrame;
    // Rows marked `any` run without an open project. A row that names no Need gets Need::Document
    // by default, as do the Schließen, Speichern and Drucken rows.
    constexpr Need any = Need::Nothing;
    // Fields are filled in the order of oCommand: id, text, keys, prompt, handler, need, checked,
    // whileBusy, enabled, docCommand. A row that names no handler and no docCommand is not Built
    // and is shown disabled, such as 35000 and 57616. Row 36025 names no handler but sets
    // CmdEditProject as docCommand, so it runs on the active document. The six rows after "Handled
    // by nothing here" bind their keys to ids that have no handler.
    static const std::vector<oCommand> table = [] {
        // clang-format off
    std::vector<oCommand> rows = {
        // Datei
        {57600, "&Neu\tStrg+N", "Ctrl+N", "Erstellt ein neues Projekt\nNeu", &F::OnFileNew, any},
        {57601, "Ö&ffnen...\tStrg+O", "Ctrl+O", "Öffnet ein Projekt oder eine Datei\nÖffnen", &F::OnFileOpen, any},
        {57602, "&Schließen\tAlt+C", "Alt+C", "Schließt das aktive Projekt\nSchließen", &F::OnFileClose},
        {57603, "S&peichern\tStrg+S", "Ctrl+S", "Speichert das aktive Projekt\nSpeichern", &F::OnFileSave},
        {57604, "Speichern &unter...\tStrg+A", "Ctrl+A", "Speichert das aktive Projekt unter einem neuen Namen\nSpeichern unter", &F::OnFileSaveAs},
        {36093, "COM Port\tC", "C", "Punkte von einem GNSS-Empfänger aufzeichnen\nCOM Port", &F::OnComPort},
        // Layer, Kartenhintergrund
        {36033, "kein", nullptr, "Hintergrund-Layer wählen\nLayer", &F::OnLayerFile},
        {36086, "OSM0", "1", "Kartenhintergrund 1\nOSM0", &F::OnTileServer<0>, Need::Document, &F::TileServerOn<0>, false, &F::TileServerUsable<0>},
        {36076, "OSM1", "2", "Kartenhintergrund 2\nOSM1", &F::OnTileServer<1>, Need::Document, &F::TileServerOn<1>, false, &F::TileServerUsable<1>},
        {36077, "OSM2", "3", "Kartenhintergrund 3\nOSM2", &F::OnTileServer<2>, Need::Document, &F::TileServerOn<2>, false, &F::TileServerUsable<2>},
        {36078, "OSM3", "4", "Kartenhintergrund 4\nOSM3", &F::OnTileServer<3>, Need::Document, &F::TileServerOn<3>, false, &F::TileServerUsable<3>},
        {36079, "OSM4", "5", "Kartenhintergrund 5\nOSM4", &F::OnTileServer<4>, Need::Document, &F::TileServerOn<4>, false, &F::TileServerUsable<4>},
        {36080, "OSM5", "6", "Kartenhintergrund 6\nOSM5", &F::OnTileServer<5>, Need::Document, &F::TileServerOn<5>, false, &F::TileServerUsable<5>},
        {36081, "OSM6", "7", "Kartenhintergrund 7\nOSM6", &F::OnTileServer<6>, Need::Document, &F::TileServerOn<6>, false, &F::TileServerUsable<6>},
        {36082, "OSM7", "8", "Kartenhintergrund 8\nOSM7", &F::OnTileServer<7>, Need::Document, &F::TileServerOn<7>, false, &F::TileServerUsable<7>},
        {36083, "OSM8", "9", "Kartenhintergrund 9\nOSM8", &F::OnTileServer<8>, Need::Document, &F::TileServerOn<8>, false, &F::TileServerUsable<8>},
        {36064, "keine                               \t0", "0", "Ohne Kartenhintergrund\nkeine", &F::OnTileServer<-1>, Need::Document, &F::TileServerOn<-1>, false, &F::TileMenuAllowed},
        {36065, "auch offline Karten", nullptr, "Karten bei jedem Zeichnen vom Server holen\nauch offline Karten", &F::OnTileOnline, Need::Document, &F::TileCacheUsed, false, &F::TileMenuAllowed},
        // Drucken; the menu names Strg+P, the accelerator table Ctrl+D: both print.
        {57607, "&Drucken...\tStrg+P", "Ctrl+D; Ctrl+P", "Druckt die Karte\nDrucken", &F::OnFilePrint},
        {57608, nullptr, nullptr, "Druckt die Karte ohne Rückfrage\nDrucken", &F::OnFilePrintDirect},
        {57609, "Sei&tenansicht", nullptr, "Zeigt die Druckseite\nSeitenansicht", &F::OnFilePrintPreview},
        {57606, "Drucker&einrichtung...", nullptr, "Wählt den Drucker und seine Einstellungen\nDruckereinrichtung", &F::OnFilePrintSetup, any},
        {36200, "&Messprotokoll...", nullptr, "Zeigt das Messprotokoll des Projekts zum Drucken\nMessprotokoll", &F::OnProtocolPreview},
        {36201, "Messprotokoll als &PDF...", nullptr, "Speichert das Messprotokoll als PDF-Datei\nMessprotokoll als PDF", &F::OnProtocolPdf},
        {57616, "Letzte Datei", nullptr, "Öffnet eine zuletzt benutzte Datei\nLetzte Datei", nullptr, any},
        {57665, "&Beenden\tAlt+X", "Alt+X", "Beendet Kuvo\nBeenden", &F::OnAppExit, any},
        // Bearbeiten
        {36097, "Suchen\tStrg+F", "Ctrl+F", "Sucht einen Punkt\nSuchen", &F::OnSearch},
        {57643, "&Rückgängig\tStrg+Z", "Alt+Backspace; Ctrl+Z", "Macht die letzte Änderung rückgängig\nRückgängig", &F::OnEditUndo, Need::Document, nullptr, false, &F::CanUndo},
        {57644, "&Wiederherstellen\tStrg+Y", "Ctrl+Y; Ctrl+Shift+Z", "Stellt die zuletzt rückgängig gemachte Änderung wieder her\nWiederherstellen", &F::OnEditRedo, Need::Document, nullptr, false, &F::CanRedo},
        {32793, "Abzugsfläche einfügen", nullptr, "Fügt eine Abzugsfläche aus einer Projektdatei ein\nAbzugsfläche einfügen", &F::OnInsertSubtractionArea},
        {32794, "alle Abzugsflächen löschen", nullptr, "Löscht alle Abzugsflächen\nAbzugsflächen löschen", &F::OnDeleteSubtractionAreas},
        {36202, "Projektdaten...", nullptr, "Titel, Betrieb, Flur, Schlag, Reg.-Nr., Sollfläche und Toleranzregel\nProjektdaten", &F::OnProjectData},
        {36025, "Projekt bearbeiten", nullptr, "Bearbeitet das Projekt als Koordinatenliste im Editor\nProjekt bearbeiten", nullptr, Need::Document, nullptr, false, nullptr, CmdEditProject},
        {32801, "Projekt hinzufügen", nullptr, "Projekt mit weiterer Projektdatei ergänzen\nProjekt mit weiterer Projektdatei ergänzen", &F::OnAddProjectFile},
        {32777, "Projektinfo\tI", "I", "Zeigt Punkte, Linien und Flächen des Projekts\nProjektinfo", &F::OnProjectInfo},
        {36005, "Konfiguration\tK", "K", "Einstellungen des Programms\nKonfiguration", &F::OnConfiguration},
        // Ansicht
        {59392, "&Symbolleiste", nullptr, "Blendet die Symbolleiste ein oder aus\nSymbolleiste", &F::OnViewToolBar, any, &F::ToolBarShown, true},
        {59393, "S&tatusleiste", nullptr, "Blendet die Statusleiste ein oder aus\nStatusleiste", &F::OnViewStatusBar, any, &F::StatusBarShown, true},
        {35000, "-- Maßstab --", nullptr, "Wählt den Maßstab\nMaßstab", nullptr},
        {36102, "fester Startmaßstab", nullptr, "Beginnt immer mit dem gewählten Maßstab\nfester Startmaßstab", &F::OnFixedStartScale, Need::Document, &F::FixedStartScaleOn},
        {32788, "Zoom angepaßt\tSpace", "A; Space", "Zeigt das ganze Projekt\nZoom angepaßt", &F::OnZoomFit},
        {32781, "Zoom größer\t+", "+", "Vergrößert die Karte\nZoom größer", &F::OnZoomIn},
        {32783, "Zoom kleiner\t-", "-", "Verkleinert die Karte\nZoom kleiner", &F::OnZoomOut},
        {36049, "Layer\tY", "Y", "Blendet den Hintergrund-Layer ein oder aus\nLayer", &F::OnDisplay<DisplaySwitch::Layer>, Need::Document, &F::DisplayOn<DisplaySwitch::Layer>},
        {32795, "Gitter\tG", "G", "Blendet das Gitter ein oder aus\nGitter", &F::OnDisplay<DisplaySwitch::Gitter>, Need::Document, &F::DisplayOn<DisplaySwitch::Gitter>},
        {32780, "Beschriftung Punkte\tB", "B", "Blendet die Punktbeschriftung ein oder aus\nBeschriftung", &F::OnDisplay<DisplaySwitch::Besch>, Need::Document, &F::DisplayOn<DisplaySwitch::Besch>},
        {32772, "Flächen\tF", "F", "Blendet die Flächen ein oder aus\nFlächen", &F::OnDisplay<DisplaySwitch::Area>, Need::Document, &F::DisplayOn<DisplaySwitch::Area>},
        {36046, "    .. als Umring\tU", "U", "Zeigt Flächen gefüllt oder als Umring\nals Umring", &F::OnDisplay<DisplaySwitch::Fill>, Need::Document, &F::DisplayOn<DisplaySwitch::Fill>},
        {32779, "Linien\tL", "L", "Blendet die Linien ein oder aus\nLinien", &F::OnDisplay<DisplaySwitch::Linie>, Need::Document, &F::DisplayOn<DisplaySwitch::Linie>},
        {32773, "alle Punkte ..\tP", "P", "Blendet die Punktsymbole ein oder aus\nalle Punkte", &F::OnDisplay<DisplaySwitch::Punkte>, Need::Document, &F::DisplayOn<DisplaySwitch::Punkte>},
        {32799, ".. kodiert mit Anzahl Satelliten", nullptr, "Färbt die Punkte nach der Anzahl der Satelliten\nSatelliten", &F::OnCoding<kCodeSats>, Need::Document, &F::CodingOn<kCodeSats>},
        {32800, ".. kodiert mit PDOP", nullptr, "Färbt die Punkte nach dem PDOP\nPDOP", &F::OnCoding<kCodePdop>, Need::Document, &F::CodingOn<kCodePdop>},
        {32802, ".. kodiert mit Fix-Status", nullptr, "Färbt die Punkte nach dem Fix-Status\nFix-Status", &F::OnCoding<kCodeFix>, Need::Document, &F::CodingOn<kCodeFix>},
        {36108, ".. kodiert mit abs. Differenzen", nullptr, "Färbt die Punkte nach den absoluten Differenzen\nabs. Differenzen", &F::OnCoding<kCodeAbsDiff>, Need::Document, &F::CodingOn<kCodeAbsDiff>},
        {36019, ".. kodiert mit relativer Höhe", nullptr, "Färbt die Punkte nach ihrer Höhe\nrelative Höhe", &F::OnCoding<kCodeRelHeight>, Need::Document, &F::CodingOn<kCodeRelHeight>},
        {36057, ".. kodiert als Karte", nullptr, "Zeigt die Punkte als Karte\nKarte", &F::OnCoding<kCodeMap>, Need::Document, &F::CodingOn<kCodeMap>},
        {36036, ".. kodiert mit Differenzen", nullptr, "Zeigt die Differenzen zum Vergleichsprojekt\nDifferenzen", &F::OnCoding<kCodeDiff>, Need::Document, &F::CodingOn<kCodeDiff>, false, &F::CodingUsable<kCodeDiff>},
        {36037, ".. zusätzlich Höhendifferenzen?", nullptr, "Zeigt zusätzlich die Höhendifferenzen\nHöhendifferenzen", &F::OnCoding<kCodeHeightDiff>, Need::Document, &F::CodingOn<kCodeHeightDiff>, false, &F::CodingUsable<kCodeHeightDiff>},
        // Spezial
        {32796, "neu Laden\tF5", nullptr, "Projektdatei neu laden\nProjektdatei neu laden", &F::OnViewReload},
        {32798, "autom. Refresh", nullptr, "Projekt alle 3 sec neu laden\nProjekt alle 3 sec neu laden", &F::OnAutoRefresh, Need::Document, &F::AutoRefreshOn},
        {36051, "Projekt über 1. Projekt maskieren", nullptr, "Löscht alle Punkte außerhalb der Flächen des ersten Projekts\nMaskieren", &F::OnMask, Need::Mask},
        {36050, "Mittelpunkt speichern", nullptr, "Fügt den Mittelwert aller Punkte als Punkt ein\nMittelpunkt speichern", &F::OnStoreCentrePoint},
        {36059, "Linien ausdünnen", nullptr, "Dünnt alle Linien auf einen Punktabstand aus\nLinien ausdünnen", &F::OnThinLines},
        {36106, "Punkttypen ändern", nullptr, "Ändert oder löscht alle Punkte einer Punktart\nPunkttypen ändern", &F::OnChangePointTypes},
        {36109, "Anonymisieren", nullptr, "Nummeriert die Punktnamen durch\nAnonymisieren", &F::OnAnonymise},
        {36055, "alle Flächen löschen", nullptr, "Löscht alle Flächen\nalle Flächen löschen", &F::OnDeleteAllAreas},
        {36056, "alle Linien löschen", nullptr, "Löscht alle Linien\nalle Linien löschen", &F::OnDeleteAllLines},
        {36011, "alle Punkte löschen", nullptr, "Löscht alle Einzelpunkte und Symbole\nalle Punkte löschen", &F::OnDeleteAllPoints},
        {36010, "Statistik\tS", "S", "Mittelwert und Genauigkeit aller Punkte\nStatistik", &F::OnStatistics},
        // Fenster
        {57648, "Neues &Fenster", nullptr, "Öffnet ein weiteres Fenster für das aktive Projekt\nNeues Fenster", &F::OnWindowNew},
        {57650, "Über&lappend", nullptr, "Ordnet die Fenster überlappend an\nÜberlappend", &F::OnWindowCascade},
        {57652, "&Nebeneinander", nullptr, "Ordnet die Fenster nebeneinander an\nNebeneinander", &F::OnWindowTile},
        {57649, "&Symbole anordnen", nullptr, "Ordnet die Symbole minimierter Fenster an\nSymbole anordnen", &F::OnWindowArrange},
        {36104, "Fensterposition speichern", nullptr, "Öffnet Kuvo beim nächsten Start an dieser Stelle\nFensterposition speichern", &F::OnStorePlacement, any},
        {57664, "&?", nullptr, "Zeigt Version und Stand des Programms\nInfo über Kuvo", &F::OnAppAbout, any},
        // Keys without a menu item
        {36031, nullptr, "F5", "Projektdatei neu laden\nNeu laden", &F::OnReloadDocument},
        {36092, nullptr, "Esc", "Bricht das Zeichnen ab\nAbbrechen", &F::OnCancelDrawing, any, nullptr, true},
        {32785, nullptr, "Left", "Verschiebt die Karte nach links\nLinks", &F::OnPanLeft},
        {32784, nullptr, "Right", "Verschiebt die Karte nach rechts\nRechts", &F::OnPanRight},
        {32786, nullptr, "Down", "Verschiebt die Karte nach unten\nUnten", &F::OnPanDown},
        {32787, nullptr, "Up", "Verschiebt die Karte nach oben\nOben", &F::OnPanUp},
        // Handled by nothing here: the clipboard, the pane keys and Tab.
        {57634, nullptr, "Ctrl+C; Ctrl+Ins", nullptr, nullptr},
        {57635, nullptr, "Shift+Del; Ctrl+X", nullptr, nullptr},
        {57637, nullptr, "Ctrl+V; Shift+Ins", nullptr, nullptr},
        {57680, nullptr, "F7", nullptr, nullptr},
        {57681, nullptr, "Shift+F6", nullptr, nullptr},
        {36052, nullptr, "Tab", nullptr, nullptr},
    };
        // clang-format on
        AppendFormatCommands(rows);
        // The registry rows come after all fixed rows; the menus reach them through FormatRows,
        // not by their place in this vector.
        return rows;
    }();
    // The reference stays valid for the whole run because the vector is a function-local static.
    return table;
}

namespace {
using K = MenuItem;
// A Popup carries id 0; only its text is used, as the title of the (sub)menu it opens.
oMenuItem Popup(const char* text) { return {K::Popup, 0, text}; }
// Closes the most recently opened Popup; every Popup needs exactly one End.
oMenuItem End() { return {K::End}; }
// The id must match a row of CommandTable; the text and keys come from that row.
oMenuItem Cmd(int id) { return {K::Command, id}; }
oMenuItem Sep() { return {K::Separator}; }
// Uses id 57616, the "Letzte Datei" row, whose place the recent-file list takes.
oMenuItem Recent() { return {K::RecentFiles, ID_FILE_MRU_FILE1}; }
// Stands for the registry's commands of that menu, in the registry's order.
oMenuItem FormatRows(FormatMenu menu) { return {K::FormatCommands, static_cast<int>(menu)}; }
}  // namespace

// A flat list that nests by Popup and End. Datei holds the Import, Export, Layer,
// Kartenhintergrund and Drucken submenus. Spezial opens inside Ansicht, so its End is followed by
// a second End that closes Ansicht. The Import and Export submenus are filled from the registry.
// The final Cmd(57664) stands at the top level and so is an item of the menu bar itself.
const std::vector<oMenuItem>& CMainFrame::FullMenu() {
    // Every id here appears in CommandTable, and the Popups and Ends balance.
    static const std::vector<oMenuItem> menu = {
        Popup("&Datei"),
        Cmd(57600),
        Cmd(57601),
        Cmd(57602),
        Cmd(57603),
        Cmd(57604),
        Sep(),
        Cmd(36093),
        Sep(),
        Popup("Import"),
        FormatRows(FormatMenu::Import),
        End(),
        Popup("Export"),
        FormatRows(FormatMenu::Export),
        End(),
        Popup("Layer"),
        Cmd(36033),
        End(),
        Popup("Kartenhintergrund"),
        Cmd(36086),
        Cmd(36076),
        Cmd(36077),
        Cmd(36078),
        Cmd(36079),
        Cmd(36080),
        Cmd(36081),
        Cmd(36082),
        Cmd(36083),
        Cmd(36064),
        Sep(),
        Cmd(36065),
        End(),
        Sep(),
        Popup("Drucken"),
        Cmd(57607),
        Cmd(57609),
        Cmd(57606),
        Sep(),
        Cmd(36200),
        Cmd(36201),
        End(),
        Sep(),
        Recent(),
        Sep(),
        Cmd(57665),
        End(),

        Popup("&Bearbeiten"),
        Cmd(36097),
        Sep(),
        Cmd(57643),
        Cmd(57644),
        Sep(),
        Cmd(32793),
        Cmd(32794),
        Sep(),
        Cmd(36202),
        Cmd(36025),
        Cmd(32801),
        Sep(),
        Cmd(32777),
        Sep(),
        Cmd(36005),
        End(),

        Popup("&Ansicht"),
        Cmd(59392),
        Cmd(59393),
        Sep(),
        Popup("Maßstab"),
        Cmd(35000),
        End(),
        Cmd(36102),
        Sep(),
        Cmd(32788),
        Cmd(32781),
        Cmd(32783),
        Sep(),
        Cmd(36049),
        Cmd(32795),
        Cmd(32780),
        Sep(),
        Cmd(32772),
        Cmd(36046),
        Cmd(32779),
        Cmd(32773),
        Sep(),
        Cmd(32799),
        Cmd(32800),
        Cmd(32802),
        Cmd(36108),
        Cmd(36019),
        Cmd(36057),
        Cmd(36036),
        Cmd(36037),
        Sep(),
        Popup("Spezial"),
        Cmd(32796),
        Cmd(32798),
        Sep(),
        Cmd(36051),
        Cmd(36050),
        Cmd(36059),
        Cmd(36106),
        Cmd(36109),
        Sep(),
        Cmd(36055),
        Cmd(36056),
        Cmd(36011),
        Sep(),
        Cmd(36010),
        End(),
        End(),

        Popup("&Fenster"),
        Cmd(57648),
        Cmd(57650),
        Cmd(57652),
        Cmd(57649),
        Sep(),
        Cmd(36104),
        End(),

        Cmd(57664),
    };
    // Same static lifetime as the command table: the reference stays valid for the whole run.
    return menu;
}

// Only seven commands, each marked Need::Nothing in CommandTable: new, open, printer setup, recent
// files, exit, the two bar switches and the About item.
const std::vector<oMenuItem>& CMainFrame::ReducedMenu() {
    // Laid out like FullMenu: a Datei and an Ansicht popup, each closed by its End, then 57664 as
    // an item of the menu bar.
    static const std::vector<oMenuItem> menu = {
        Popup("&Datei"), Cmd(57600), Cmd(57601),        Sep(),      Cmd(57606), Sep(), Recent(),   Sep(),
        Cmd(57665),      End(),      Popup("&Ansicht"), Cmd(59392), Cmd(59393), End(), Cmd(57664),
    };
    // Built once on the first call and returned by reference like the full menu.
    return menu;
}

}  // namespace kuvo
