// The menus, keys and toolbar of the main window as the user finds them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <map>

#include "GuiTestSupport.h"
#include "app/MainFrame.h"

namespace kuvo {
namespace {

using test::CTempConfig;

// One expected menu entry. The tables list entries in the order Collect reaches them.
struct oItem {
    const char* path;  // the menus above the item
    const char* text;
    const char* keys;  // portable key texts, "; " separated
    bool enabled;      // with a project open
};

// clang-format off
const oItem kFullMenu[] = {
    {"&Datei", "&Neu\tStrg+N", "Ctrl+N", true},
    {"&Datei", "Ö&ffnen...\tStrg+O", "Ctrl+O", true},
    {"&Datei", "&Schließen\tAlt+C", "Alt+C", true},
    {"&Datei", "S&peichern\tStrg+S", "Ctrl+S", true},
    {"&Datei", "Speichern &unter...\tStrg+A", "Ctrl+A", true},
    {"&Datei", "COM Port\tC", "C", true},
    {"&Datei/Import", "ASCII-Liste", "", true},
    {"&Datei/Import", "CSV Datei ' ; '", "", true},
    {"&Datei/Import", "WGS-Koordinaten *.llh, ..2pts.txt, Layer", "", true},
    {"&Datei/Import", "WGS-Koordinaten *.xyz, *.sol", "", true},
    {"&Datei/Import", "UTM-Koordinaten *.utm", "", true},
    {"&Datei/Import", "NMEA-Daten GGA", "", true},
    {"&Datei/Import", "Layer *.lay, *.dat", "", true},
    {"&Datei/Import", "CheckInit *.csv", "", true},
    {"&Datei/Import", "Overlay *.ovl", "", true},
    {"&Datei/Import", "OziExplorer *.wpt, *.plt", "", true},
    {"&Datei/Import", "GeoCaching *.loc", "", true},
    {"&Datei/Import", "GPX *.gpx", "", true},
    {"&Datei/Import", "KML *.kml", "", true},
    {"&Datei/Export", "ASCII-Liste", "", true},
    {"&Datei/Export", "CSV Datei ' ; '", "", true},
    {"&Datei/Export", "DXF-Format", "", true},
    {"&Datei/Export", "LFS-Format", "", true},
    {"&Datei/Export", "WGS Koordinaten", "", true},
    {"&Datei/Export", "Overlay *.ovl", "", true},
    {"&Datei/Export", "OziExplorer *.wpt, *.plt", "", true},
    {"&Datei/Export", "ExpertGPS *.csv", "", true},
    {"&Datei/Export", "GPS eXchange *.gpx\tX", "X", true},
    {"&Datei/Export", "Google KML *.kml\tM", "M", true},
    {"&Datei/Layer", "kein", "", true},
    {"&Datei/Kartenhintergrund", "GoogleMaps               \t1", "1", true},
    {"&Datei/Kartenhintergrund", "GoogleMaps Sat           \t2", "2", true},
    {"&Datei/Kartenhintergrund", "GoogleMaps Hybrid        \t3", "3", true},
    {"&Datei/Kartenhintergrund", "OpenTopoMap              \t4", "4", true},
    {"&Datei/Kartenhintergrund", "MapQuest                 \t5", "5", true},
    {"&Datei/Kartenhintergrund", "OpenStreetMap            \t6", "6", true},
    {"&Datei/Kartenhintergrund", "OpenCycleMap             \t7", "7", true},
    {"&Datei/Kartenhintergrund", "OpenCycleMap Transport   \t8", "8", true},
    {"&Datei/Kartenhintergrund", "GoogleMaps Terrain       \t9", "9", true},
    {"&Datei/Kartenhintergrund", "keine                               \t0", "0", true},
    {"&Datei/Kartenhintergrund", "auch offline Karten", "", true},
    {"&Datei/Drucken", "&Drucken...\tStrg+P", "Ctrl+D; Ctrl+P", true},
    {"&Datei/Drucken", "Sei&tenansicht", "", true},
    {"&Datei/Drucken", "Drucker&einrichtung...", "", true},
    {"&Datei/Drucken", "&Messprotokoll...", "", true},
    {"&Datei/Drucken", "Messprotokoll als &PDF...", "", true},
    {"&Datei", "Letzte Datei", "", false},
    {"&Datei", "&Beenden\tAlt+X", "Alt+X", true},
    {"&Bearbeiten", "Suchen\tStrg+F", "Ctrl+F", true},
    {"&Bearbeiten", "&Rückgängig\tStrg+Z", "Alt+Backspace; Ctrl+Z", false},  // nothing to take back yet
    {"&Bearbeiten", "&Wiederherstellen\tStrg+Y", "Ctrl+Y; Ctrl+Shift+Z", false},
    {"&Bearbeiten", "Abzugsfläche einfügen", "", true},
    {"&Bearbeiten", "alle Abzugsflächen löschen", "", true},
    {"&Bearbeiten", "Projektdaten...", "", true},
    {"&Bearbeiten", "Projekt bearbeiten", "", true},
    {"&Bearbeiten", "Projekt hinzufügen", "", true},
    {"&Bearbeiten", "Projektinfo\tI", "I", true},
    {"&Bearbeiten", "Konfiguration\tK", "K", true},
    {"&Ansicht", "&Symbolleiste", "", true},
    {"&Ansicht", "S&tatusleiste", "", true},
    {"&Ansicht/Maßstab", "-- Maßstab --", "", false},
    {"&Ansicht", "fester Startmaßstab", "", true},
    {"&Ansicht", "Zoom angepaßt\tSpace", "A; Space", true},
    {"&Ansicht", "Zoom größer\t+", "+", true},
    {"&Ansicht", "Zoom kleiner\t-", "-", true},
    {"&Ansicht", "Layer\tY", "Y", true},
    {"&Ansicht", "Gitter\tG", "G", true},
    {"&Ansicht", "Beschriftung Punkte\tB", "B", true},
    {"&Ansicht", "Flächen\tF", "F", true},
    {"&Ansicht", "    .. als Umring\tU", "U", true},
    {"&Ansicht", "Linien\tL", "L", true},
    {"&Ansicht", "alle Punkte ..\tP", "P", true},
    {"&Ansicht", ".. kodiert mit Anzahl Satelliten", "", true},
    {"&Ansicht", ".. kodiert mit PDOP", "", true},
    {"&Ansicht", ".. kodiert mit Fix-Status", "", true},
    {"&Ansicht", ".. kodiert mit abs. Differenzen", "", true},
    {"&Ansicht", ".. kodiert mit relativer Höhe", "", true},
    {"&Ansicht", ".. kodiert als Karte", "", true},
    {"&Ansicht", ".. kodiert mit Differenzen", "", false},
    {"&Ansicht", ".. zusätzlich Höhendifferenzen?", "", false},
    {"&Ansicht/Spezial", "neu Laden\tF5", "", true},
    {"&Ansicht/Spezial", "autom. Refresh (5 sec)", "", true},
    {"&Ansicht/Spezial", "Projekt über 1. Projekt maskieren", "", false},
    {"&Ansicht/Spezial", "Mittelpunkt speichern", "", true},
    {"&Ansicht/Spezial", "Linien ausdünnen", "", true},
    {"&Ansicht/Spezial", "Punkttypen ändern", "", true},
    {"&Ansicht/Spezial", "Anonymisieren", "", true},
    {"&Ansicht/Spezial", "alle Flächen löschen", "", true},
    {"&Ansicht/Spezial", "alle Linien löschen", "", true},
    {"&Ansicht/Spezial", "alle Punkte löschen", "", true},
    {"&Ansicht/Spezial", "Statistik\tS", "S", true},
    {"&Fenster", "Neues &Fenster", "", true},
    {"&Fenster", "Über&lappend", "", true},
    {"&Fenster", "&Nebeneinander", "", true},
    {"&Fenster", "&Symbole anordnen", "", true},
    {"&Fenster", "Fensterposition speichern", "", true},
    {"", "&?", "", true},
};

// With no project open, only these entries are visible. Here "Drucker&einrichtung..." sits
// directly under "&Datei" rather than under "&Datei/Drucken".
const oItem kReducedMenu[] = {
    {"&Datei", "&Neu\tStrg+N", "Ctrl+N", true},
    {"&Datei", "Ö&ffnen...\tStrg+O", "Ctrl+O", true},
    {"&Datei", "Drucker&einrichtung...", "", true},
    {"&Datei", "Letzte Datei", "", false},
    {"&Datei", "&Beenden\tAlt+X", "Alt+X", true},
    {"&Ansicht", "&Symbolleiste", "", true},
    {"&Ansicht", "S&tatusleiste", "", true},
    {"", "&?", "", true},
};

// The keyboard's accelerators and the command each one runs.
const std::pair<const char*, int> kAccelerators[] = {
    {"Alt+X", 57665}, {"Ctrl+F", 36097}, {"C", 36093}, {"Ctrl+C", 57634}, {"Ctrl+Ins", 57634},
    {"Shift+Del", 57635}, {"Ctrl+X", 57635}, {"Ctrl+V", 57637}, {"Shift+Ins", 57637},
    {"Alt+Backspace", 57643}, {"Ctrl+Z", 57643}, {"Ctrl+Y", 57644}, {"Esc", 36092}, {"X", 36029}, {"M", 36058},
    {"Alt+C", 57602}, {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+D", 57607}, {"Ctrl+S", 57603},
    {"Ctrl+A", 57604}, {"Tab", 36052}, {"Down", 32786}, {"I", 32777}, {"Left", 32785}, {"-", 32783},
    {"+", 32781}, {"A", 32788}, {"Space", 32788}, {"Right", 32784}, {"S", 36010}, {"Up", 32787},
    {"K", 36005}, {"F7", 57680}, {"0", 36064}, {"1", 36086}, {"2", 36076}, {"3", 36077}, {"4", 36078},
    {"5", 36079}, {"6", 36080}, {"7", 36081}, {"8", 36082}, {"9", 36083}, {"F", 32772}, {"B", 32780},
    {"G", 32795}, {"Y", 36049}, {"L", 32779}, {"P", 32773}, {"U", 36046}, {"Shift+F6", 57681},
    {"F5", 36031},
};
// clang-format on

struct oShownItem {
    // keys is the list of shortcuts in portable text, joined by "; " as QKeySequence::listToString
    // does, which matches how the tables write them.
    std::string path, text, keys;
    bool enabled;
    // The defaulted comparison checks all four fields, so a vector of items compares entry by
    // entry.
    bool operator==(const oShownItem&) const = default;
};

// gtest finds this by argument-dependent lookup and uses it to print differing items in failure
// messages.
void PrintTo(const oShownItem& i, std::ostream* os) {
    *os << "{" << i.path << " | " << i.text << " | " << i.keys << " | " << (i.enabled ? "on" : "off") << "}";
}

// Walks the menu depth first. A submenu adds its text to the path but no item of its own. For
// example, "&Datei" then "Import" gives the path "&Datei/Import". A top-level action without a
// menu, such as "&?", keeps the empty path.
void Collect(const QList<QAction*>& actions, const QString& path, std::vector<oShownItem>& out) {
    for (QAction* a : actions) {
        // Only visible, non-separator actions count, so whatever the frame hides is missing from
        // the list.
        if (!a->isVisible() || a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            Collect(sub->actions(), path.isEmpty() ? a->text() : path + QLatin1Char('/') + a->text(), out);
            continue;
        }
        out.push_back({path.toStdString(), a->text().toStdString(),
                       QKeySequence::listToString(a->shortcuts(), QKeySequence::PortableText).toStdString(),
                       a->isEnabled()});
    }
}

std::vector<oShownItem> ShownMenu(CMainFrame& frame) {
    std::vector<oShownItem> items;
    Collect(frame.menuBar()->actions(), QString(), items);
    return items;
}

// Turns a table into the same item form that ShownMenu returns, so the two vectors can be compared
// directly.
template <std::size_t N>
std::vector<oShownItem> Expected(const oItem (&table)[N]) {
    std::vector<oShownItem> items;
    for (const oItem& i : table) items.push_back({i.path, i.text, i.keys, i.enabled});
    return items;
}

TEST(MainMenu, WithAProjectOpenHoldsEveryCommandWithItsTextKeysAndState) {
    CTempConfig config;
    CMainFrame frame;
    // Opens a new project, which enables the full menu with its states.
    frame.Action(ID_FILE_NEW)->trigger();
    ASSERT_EQ(frame.DocumentCount(), 1);
    EXPECT_EQ(ShownMenu(frame), Expected(kFullMenu));
}

TEST(MainMenu, WithoutAProjectOffersOnlyTheReducedMenu) {
    CTempConfig config;
    CMainFrame frame;
    EXPECT_EQ(ShownMenu(frame), Expected(kReducedMenu));

    frame.Action(ID_FILE_NEW)->trigger();
    // Compares the size only: the full menu must come back after having been reduced.
    EXPECT_EQ(ShownMenu(frame).size(), std::size(kFullMenu));

    // Closing the last project must give the reduced menu again.
    frame.Action(ID_FILE_CLOSE)->trigger();
    EXPECT_EQ(frame.DocumentCount(), 0);
    EXPECT_EQ(ShownMenu(frame), Expected(kReducedMenu));
}

TEST(Keyboard, EveryAcceleratorRunsItsCommandAndNoKeyIsTakenTwice) {
    CTempConfig config;
    CMainFrame frame;
    // Maps each shortcut to the command ids of every action that carries it. An id is read from
    // the action's data.
    std::map<QKeySequence, std::vector<int>> owners;
    for (QAction* a : frame.actions())
        for (const QKeySequence& key : a->shortcuts()) owners[key].push_back(a->data().toInt());
    for (const auto& [key, id] : kAccelerators) {
        SCOPED_TRACE(key);
        // Parsed with the same portable format the table uses, so "Ctrl+N" finds the same key the
        // action holds.
        const auto it = owners.find(QKeySequence::fromString(QString::fromUtf8(key), QKeySequence::PortableText));
        ASSERT_NE(it, owners.end());
        // A vector of exactly one id means the listed key has one owner, and that it runs the
        // listed command.
        EXPECT_EQ(it->second, std::vector<int>{id});
    }
}

TEST(Keyboard, KeysRunTheirCommandsWhereverTheFocusIsInTheWindow) {
    CTempConfig config;
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.Action(ID_FILE_NEW)->trigger();
    QStringList titles;
    // Answers the expected dialogs in order, recording each title and accepting it.
    test::CDialogScript script({[&](QDialog* d) {
                                    titles << d->windowTitle();
                                    d->accept();
                                },
                                [&](QDialog* d) {
                                    titles << d->windowTitle();
                                    d->accept();
                                }});
    // Keys reach a window only while it is the active one.
    auto press = [&frame](QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        frame.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(target, key, modifiers);
    };
    press(frame.MdiArea()->currentSubWindow(), Qt::Key_I);
    press(&frame, Qt::Key_S);
    EXPECT_EQ(titles, QStringList({QStringLiteral("Projektübersicht"), QStringLiteral("Kuvo Meldung")}));
    // Alt+C closes the only project.
    press(&frame, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(frame.DocumentCount(), 0);
}

TEST(Commands, MaskingNeedsTheFirstProjectToBeAnotherOne) {
    CTempConfig config;
    CMainFrame frame;
    frame.Action(ID_FILE_NEW)->trigger();
    // A second project makes two documents, and the one opened last is active.
    frame.Action(ID_FILE_NEW)->trigger();
    // The second project is the active one: it can be masked by the first.
    EXPECT_TRUE(frame.Action(ID_MASK)->isEnabled());

    // The first project in creation order becomes active: with nothing before it, masking is
    // disabled.
    frame.MdiArea()->setActiveSubWindow(frame.MdiArea()->subWindowList(QMdiArea::CreationOrder).first());
    EXPECT_FALSE(frame.Action(ID_MASK)->isEnabled());
}

TEST(ToolBar, ShowsItsButtonsWithTooltipsInOrder) {
    CTempConfig config;
    CMainFrame frame;
    QStringList shown;
    // Each button must have a tooltip and an icon. The order is recorded by command id, with "|"
    // for each separator.
    for (QAction* a : frame.ToolBar()->actions()) {
        if (a->isSeparator()) {
            shown << QStringLiteral("|");
            continue;
        }
        EXPECT_FALSE(a->toolTip().isEmpty()) << a->data().toInt();
        EXPECT_FALSE(a->icon().isNull()) << a->data().toInt();
        shown << QString::number(a->data().toInt());
    }
    EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(),
              "57600 57601 | 57603 57602 | 57607 | 32781 32783 32788 32785 32784 32786 32787");
}

}  // namespace
}  // namespace kuvo

namespace kuvo {
namespace {

// Every menu of the bar opens with its Alt key, with and without a project:
// "Datei" and "Ansicht" are in both menu layouts and must not be taken by
// the hidden one.
TEST(Keyboard, AltOpensEveryMenuOfTheBarWithAndWithoutAProject) {
    test::CTempConfig config;
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Returns the title of the menu that Alt+key opens, or a marker string if the window could not
    // be made active. The menu is closed again so the next press starts with none open.
    auto opens = [&frame](Qt::Key key) {
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame)) return QString(QStringLiteral("(window not active)"));
        // Sends the key to the widget with focus, or to the frame if none has it, as a user's key
        // press would go.
        QTest::keyClick(frame.focusWidget() ? frame.focusWidget() : &frame, key, Qt::AltModifier);
        QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QString title = open ? open->title() : QString();
        if (open) open->close();
        return title;
    };
    // Without a project only the two menus of the reduced layout exist.
    EXPECT_EQ(opens(Qt::Key_D), QStringLiteral("&Datei"));
    EXPECT_EQ(opens(Qt::Key_A), QStringLiteral("&Ansicht"));
    frame.Action(ID_FILE_NEW)->trigger();
    // With a project, each of the four top menus must open by its own letter.
    for (const auto& [key, title] :
         {std::pair{Qt::Key_D, "&Datei"}, {Qt::Key_B, "&Bearbeiten"}, {Qt::Key_A, "&Ansicht"}, {Qt::Key_F, "&Fenster"}})
        EXPECT_EQ(opens(key), QString::fromUtf8(title)) << title;
    // Without Alt the letter is the view's key: A fits the map.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace
}  // namespace kuvo
