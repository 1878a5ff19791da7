// The command table and the two menu layouts of the main window.
#include <vector>

#include "app/Commands.h"
#include "app/MainFrame.h"
#include "doc/FormatCommands.h"
#include "formats/CoordinateList.h"
#include "formats/Csv.h"
#include "formats/Dxf.h"
#include "formats/Gpx.h"
#include "formats/Kml.h"
#include "formats/LayerFiles.h"
#include "formats/Lfs.h"
#include "formats/Loc.h"
#include "formats/NmeaLog.h"
#include "formats/Overlay.h"
#include "formats/Ozi.h"
#include "formats/WgsFiles.h"

namespace kuvo {

const std::vector<oCommand>& CMainFrame::CommandTable() {
    using F = CMainFrame;
    constexpr Need any = Need::Nothing;
    // clang-format off
    static const std::vector<oCommand> table = {
        // Datei
        {57600, "&Neu\tStrg+N", "Ctrl+N", "Erstellt ein neues Projekt\nNeu", &F::OnFileNew, any},
        {57601, "Ö&ffnen...\tStrg+O", "Ctrl+O", "Öffnet ein Projekt oder eine Datei\nÖffnen", &F::OnFileOpen, any},
        {57602, "&Schließen\tAlt+C", "Alt+C", "Schließt das aktive Projekt\nSchließen", &F::OnFileClose},
        {57603, "S&peichern\tStrg+S", "Ctrl+S", "Speichert das aktive Projekt\nSpeichern", &F::OnFileSave},
        {57604, "Speichern &unter...\tStrg+A", "Ctrl+A", "Speichert das aktive Projekt unter einem neuen Namen\nSpeichern unter", &F::OnFileSaveAs},
        {36093, "COM Port\tC", "C", "Punkte von einem GNSS-Empfänger aufzeichnen\nCOM Port", nullptr},
        // Import
        {36018, "ASCII-Liste", nullptr, "Koordinatenliste importieren\nASCII-Liste", nullptr, Need::Document, nullptr, false, nullptr, CmdImportCoordinateList},
        {36016, "CSV Datei ' ; '", nullptr, "CSV-Datei importieren\nCSV Datei", nullptr, Need::Document, nullptr, false, nullptr, CmdImportCsv},
        {36000, "WGS-Koordinaten *.llh, ..2pts.txt, Layer", nullptr, "WGS-Koordinaten importieren\nWGS-Koordinaten", nullptr, Need::Document, nullptr, false, nullptr, CmdImportWgsFile},
        {36035, "WGS-Koordinaten *.xyz, *.sol", nullptr, "Kartesische Koordinaten importieren\nWGS-Koordinaten", nullptr, Need::Document, nullptr, false, nullptr, CmdImportCartesianFile},
        {36038, "UTM-Koordinaten *.utm", nullptr, "UTM-Koordinaten importieren\nUTM-Koordinaten", nullptr, Need::Document, nullptr, false, nullptr, CmdImportUtmFile},
        {36009, "NMEA-Daten GGA", nullptr, "NMEA-Aufzeichnung importieren\nNMEA-Daten", nullptr, Need::Document, nullptr, false, nullptr, CmdImportNmeaLog},
        {36048, "Layer *.lay, *.dat", nullptr, "Layer- oder GNSMART-Datei importieren\nLayer", nullptr, Need::Document, nullptr, false, nullptr, CmdImportLayerFile},
        {36026, "CheckInit *.csv", nullptr, "CheckInit-Liste importieren\nCheckInit", nullptr, Need::Document, nullptr, false, nullptr, CmdImportCheckInit},
        {36021, "Overlay *.ovl", nullptr, "Overlay-Datei importieren\nOverlay", nullptr, Need::Document, nullptr, false, nullptr, CmdImportOverlay},
        {36020, "OziExplorer *.wpt, *.plt", nullptr, "OziExplorer-Datei importieren\nOziExplorer", nullptr, Need::Document, nullptr, false, nullptr, CmdImportOzi},
        {36027, "GeoCaching *.loc", nullptr, "GeoCaching-Liste importieren\nGeoCaching", nullptr, Need::Document, nullptr, false, nullptr, CmdImportLoc},
        {36030, "GPX *.gpx", nullptr, "GPX-Datei importieren\nGPX", nullptr, Need::Document, nullptr, false, nullptr, CmdImportGpx},
        {36032, "KML *.kml", nullptr, "KML-Datei importieren\nKML", nullptr, Need::Document, nullptr, false, nullptr, CmdImportKml},
        // Export
        {36001, "ASCII-Liste", nullptr, "Projekt als Koordinatenliste exportieren\nASCII-Liste", nullptr, Need::Document, nullptr, false, nullptr, CmdExportCoordinateList},
        {36022, "CSV Datei ' ; '", nullptr, "Projekt als CSV-Datei exportieren\nCSV Datei", nullptr, Need::Document, nullptr, false, nullptr, CmdExportCsv},
        {36014, "DXF-Format", nullptr, "Projekt als DXF-Zeichnung exportieren\nDXF-Format", nullptr, Need::Document, nullptr, false, nullptr, CmdExportDxf},
        {36006, "LFS-Format", nullptr, "Projekt als LFS-Liste exportieren\nLFS-Format", nullptr, Need::Document, nullptr, false, nullptr, CmdExportLfs},
        {36002, "WGS Koordinaten", nullptr, "Projekt als WGS-Koordinaten exportieren\nWGS Koordinaten", nullptr, Need::Document, nullptr, false, nullptr, CmdExportWgsFile},
        {36024, "Overlay *.ovl", nullptr, "Projekt als Overlay-Datei exportieren\nOverlay", nullptr, Need::Document, nullptr, false, nullptr, CmdExportOverlay},
        {36023, "OziExplorer *.wpt, *.plt", nullptr, "Projekt als OziExplorer-Datei exportieren\nOziExplorer", nullptr, Need::Document, nullptr, false, nullptr, CmdExportOzi},
        {36028, "ExpertGPS *.csv", nullptr, "Projekt als ExpertGPS-Liste exportieren\nExpertGPS", nullptr, Need::Document, nullptr, false, nullptr, CmdExportExpertGps},
        {36029, "GPS eXchange *.gpx\tX", "X", "Projekt als GPX-Datei exportieren\nGPX", nullptr, Need::Document, nullptr, false, nullptr, CmdExportGpx},
        {36058, "Google KML *.kml\tM", "M", "Projekt als KML-Datei exportieren\nKML", nullptr, Need::Document, nullptr, false, nullptr, CmdExportKml},
        // Layer, Kartenhintergrund
        {36033, "kein", nullptr, "Hintergrund-Layer wählen\nLayer", nullptr},
        {36086, "OSM0", "1", "Kartenhintergrund 1\nOSM0", nullptr},
        {36076, "OSM1", "2", "Kartenhintergrund 2\nOSM1", nullptr},
        {36077, "OSM2", "3", "Kartenhintergrund 3\nOSM2", nullptr},
        {36078, "OSM3", "4", "Kartenhintergrund 4\nOSM3", nullptr},
        {36079, "OSM4", "5", "Kartenhintergrund 5\nOSM4", nullptr},
        {36080, "OSM5", "6", "Kartenhintergrund 6\nOSM5", nullptr},
        {36081, "OSM6", "7", "Kartenhintergrund 7\nOSM6", nullptr},
        {36082, "OSM7", "8", "Kartenhintergrund 8\nOSM7", nullptr},
        {36083, "OSM8", "9", "Kartenhintergrund 9\nOSM8", nullptr},
        {36064, "keine                               \t0", "0", "Ohne Kartenhintergrund\nkeine", nullptr},
        {36065, "auch offline Karten", nullptr, "Karten bei jedem Zeichnen vom Server holen\nauch offline Karten", nullptr},
        // Drucken; the menu names Strg+P, the accelerator table Ctrl+D: both print.
        {57607, "&Drucken...\tStrg+P", "Ctrl+D; Ctrl+P", "Druckt die Karte\nDrucken", nullptr},
        {57609, "Sei&tenansicht", nullptr, "Zeigt die Druckseite\nSeitenansicht", nullptr},
        {57606, "Drucker&einrichtung...", nullptr, "Wählt den Drucker und seine Einstellungen\nDruckereinrichtung", nullptr, any},
        {57616, "Letzte Datei", nullptr, "Öffnet eine zuletzt benutzte Datei\nLetzte Datei", nullptr, any},
        {57665, "&Beenden\tAlt+X", "Alt+X", "Beendet Kuvo\nBeenden", &F::OnAppExit, any},
        // Bearbeiten
        {36097, "Suchen\tStrg+F", "Ctrl+F", "Sucht einen Punkt\nSuchen", nullptr},
        {57643, "&Rückgängig\tStrg+Z", "Alt+Backspace; Ctrl+Z", "Macht die letzte Änderung rückgängig\nRückgängig", &F::OnEditUndo},
        {32793, "Abzugsfläche einfügen", nullptr, "Fügt eine Abzugsfläche aus einer Projektdatei ein\nAbzugsfläche einfügen", &F::OnInsertSubtractionArea},
        {32794, "alle Abzugsflächen löschen", nullptr, "Löscht alle Abzugsflächen\nAbzugsflächen löschen", &F::OnDeleteSubtractionAreas},
        {36025, "Projekt bearbeiten", nullptr, "Bearbeitet das Projekt als Koordinatenliste im Editor\nProjekt bearbeiten", nullptr, Need::Document, nullptr, false, nullptr, CmdEditProject},
        {32801, "Projekt hinzufügen", nullptr, "Projekt mit weiterer Projektdatei ergänzen\nProjekt mit weiterer Projektdatei ergänzen", &F::OnAddProjectFile},
        {32777, "Projektinfo\tI", "I", "Zeigt Punkte, Linien und Flächen des Projekts\nProjektinfo", &F::OnProjectInfo},
        {36005, "Konfiguration\tK", "K", "Einstellungen des Programms\nKonfiguration", nullptr},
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
    return table;
}

namespace {
using K = MenuItem;
oMenuItem Popup(const char* text) { return {K::Popup, 0, text}; }
oMenuItem End() { return {K::End}; }
oMenuItem Cmd(int id) { return {K::Command, id}; }
oMenuItem Sep() { return {K::Separator}; }
oMenuItem Recent() { return {K::RecentFiles, ID_FILE_MRU_FILE1}; }
}  // namespace

const std::vector<oMenuItem>& CMainFrame::FullMenu() {
    static const std::vector<oMenuItem> menu = {
        Popup("&Datei"),
        Cmd(57600), Cmd(57601), Cmd(57602), Cmd(57603), Cmd(57604), Sep(), Cmd(36093), Sep(),
        Popup("Import"),
        Cmd(36018), Cmd(36016), Cmd(36000), Cmd(36035), Cmd(36038), Cmd(36009), Cmd(36048), Cmd(36026),
        Cmd(36021), Cmd(36020), Cmd(36027), Cmd(36030), Cmd(36032),
        End(),
        Popup("Export"),
        Cmd(36001), Cmd(36022), Cmd(36014), Cmd(36006), Cmd(36002), Cmd(36024), Cmd(36023), Cmd(36028),
        Cmd(36029), Cmd(36058),
        End(),
        Popup("Layer"), Cmd(36033), End(),
        Popup("Kartenhintergrund"),
        Cmd(36086), Cmd(36076), Cmd(36077), Cmd(36078), Cmd(36079), Cmd(36080), Cmd(36081), Cmd(36082),
        Cmd(36083), Cmd(36064), Sep(), Cmd(36065),
        End(),
        Sep(),
        Popup("Drucken"), Cmd(57607), Cmd(57609), Cmd(57606), End(),
        Sep(), Recent(), Sep(), Cmd(57665),
        End(),

        Popup("&Bearbeiten"),
        Cmd(36097), Sep(), Cmd(57643), Sep(), Cmd(32793), Cmd(32794), Sep(), Cmd(36025), Cmd(32801), Sep(),
        Cmd(32777), Sep(), Cmd(36005),
        End(),

        Popup("&Ansicht"),
        Cmd(59392), Cmd(59393), Sep(),
        Popup("Maßstab"), Cmd(35000), End(),
        Cmd(36102), Sep(), Cmd(32788), Cmd(32781), Cmd(32783), Sep(), Cmd(36049), Cmd(32795), Cmd(32780), Sep(),
        Cmd(32772), Cmd(36046), Cmd(32779), Cmd(32773), Sep(),
        Cmd(32799), Cmd(32800), Cmd(32802), Cmd(36108), Cmd(36019), Cmd(36057), Cmd(36036), Cmd(36037), Sep(),
        Popup("Spezial"),
        Cmd(32796), Cmd(32798), Sep(), Cmd(36051), Cmd(36050), Cmd(36059), Cmd(36106), Cmd(36109), Sep(),
        Cmd(36055), Cmd(36056), Cmd(36011), Sep(), Cmd(36010),
        End(),
        End(),

        Popup("&Fenster"),
        Cmd(57648), Cmd(57650), Cmd(57652), Cmd(57649), Sep(), Cmd(36104),
        End(),

        Cmd(57664),
    };
    return menu;
}

const std::vector<oMenuItem>& CMainFrame::ReducedMenu() {
    static const std::vector<oMenuItem> menu = {
        Popup("&Datei"), Cmd(57600), Cmd(57601), Sep(), Cmd(57606), Sep(), Recent(), Sep(), Cmd(57665), End(),
        Popup("&Ansicht"), Cmd(59392), Cmd(59393), End(),
        Cmd(57664),
    };
    return menu;
}

}  // namespace kuvo
