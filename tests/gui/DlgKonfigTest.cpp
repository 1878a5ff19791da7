// "Konfiguration": what it shows, what it gives back, and OK with a number
// out of range.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "GuiTestSupport.h"
#include "dialogs/DlgKonfig.h"

namespace kuvo {
namespace {

using test::CDialogScript;

// Every field different from its default.
oConfigValues Changed() {
    oConfigValues v;
    // Code page 1252 bytes. The dialog shows them as "Grünland Süd" (TitleEdit check).
    v.titel = "Gr\xFCnland S\374d";
    v.HeightSymbol = 24;
    // Shown as "Kreis grün" in the default-type list.
    v.defPkt = 35;
    v.HeightText = 11;
    v.FreeText = false;
    v.Laengen = true;
    v.DiffFaktor = 250;
    v.LineBright = 3;
    // Shown as "blau" in the line colour list.
    v.ColLine = 16711680;
    v.FlVario = false;
    // Shown as "hellgrün" in the area colour list.
    v.ColFlaeche = 10876325;
    v.koorType = kUtm;
    // With kUtm, the meridian list shows "15°  33..".
    v.meridian = 15;
    // Shown as "Vordergrund".
    v.LayerOrder = 1;
    v.ShowMass = false;
    v.ShowLegende = false;
    v.PosUse = true;
    return v;
}

TEST(KonfigDialog, ShowsTheValuesUnderTheirLabelsAndGivesThemBack) {
    CDlgKonfig dialog(Changed());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Konfiguration"));
    // Values returns exactly what the dialog was built with, so every control maps its value both
    // ways.
    EXPECT_EQ(dialog.Values(), Changed());
    EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("Grünland Süd"));
    EXPECT_EQ(dialog.DefaultTypeList()->currentText(), QStringLiteral("Kreis grün"));
    EXPECT_EQ(dialog.AreaColourList()->currentText(), QStringLiteral("hellgrün"));
    EXPECT_EQ(dialog.LineColourList()->currentText(), QStringLiteral("blau"));
    EXPECT_EQ(dialog.ProjectionList()->currentText(), QStringLiteral("UTM"));
    EXPECT_EQ(dialog.MeridianList()->currentText(), QStringLiteral("15°  33.."));
    EXPECT_EQ(dialog.LayerList()->currentText(), QStringLiteral("Vordergrund"));
    EXPECT_EQ(dialog.DiffFactorEdit()->text(), QStringLiteral("250"));

    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    for (const char* label : {"Titel:", "Symbolgröße:", "default:", "Textgröße:", "freistellen:", "Längen:",
                              "Überhöhung Differenz:", "Linienbreite:", "Farbvariation:", "Projektion:", "Meridian:",
                              "Layer:", "Maßstab zeigen:", "Legende zeigen:", "Fensterposition merken:"})
        EXPECT_EQ(labels.count(QString::fromUtf8(label)), 1) << label;
    // "Farbe:" labels two lists, the line colour and the area colour, so it appears twice.
    EXPECT_EQ(labels.count(QStringLiteral("Farbe:")), 2);
}

TEST(KonfigDialog, ValuesWithoutAnEntrySelectTheFirstOne) {
    oConfigValues v;
    // Neither colour matches any list entry, so each list falls back to its first entry.
    v.ColLine = Rgb(1, 2, 3);
    v.ColFlaeche = Rgb(4, 5, 6);
    // The default-type list holds only single-point types, so kTypeText has no entry and
    // "Einzelpunkt" is taken.
    v.defPkt = kTypeText;  // not a single-point type
    v.LayerOrder = 7;
    const oConfigValues shown = CDlgKonfig(v).Values();
    EXPECT_EQ(shown.ColLine, 3662305u);    // "gelb"
    EXPECT_EQ(shown.ColFlaeche, 255u);     // "rot"
    EXPECT_EQ(shown.defPkt, kTypeSingle);  // "Einzelpunkt"
    // 7 has no layer entry and reads back as 0, the first entry.
    EXPECT_EQ(shown.LayerOrder, 0);
}

TEST(KonfigDialog, ChoosingMehrfarbigStoresTheMarker) {
    CDlgKonfig dialog(oConfigValues{});
    dialog.AreaColourList()->setCurrentText(QStringLiteral("mehrfarbig"));
    dialog.LineColourList()->setCurrentText(QStringLiteral("mehrfarbig"));
    // Both lists store the same value, 65793, for "mehrfarbig".
    EXPECT_EQ(dialog.Values().ColFlaeche, 65793u);
    EXPECT_EQ(dialog.Values().ColLine, 65793u);
}

// The meridian list follows the projection and shows the stored meridian in
// the new system where it has one.
TEST(KonfigDialog, MeridianListIsRefilledForTheChosenProjection) {
    // Each row gives a stored system and meridian, then the projection chosen last. The checks are
    // the meridian list's size, the entry it shows, and the meridian Values returns.
    // "geographisch" has no meridians, so the list is empty and disabled while Values keeps the
    // stored meridian. A stored meridian that has no entry in the new list, like UTM 21 shown
    // under GK, falls back to "auto" and kAutoMeridian.
    const struct {
        KoordSystem stored;
        int storedMeridian;
        const char* projection;
        int entries;
        const char* shown;  // "" when disabled
        int meridian;       // what OK would store
    } cases[] = {
        {kGaussKrueger, 9, "UTM", 5, " 9°  32..", 9},
        {kGaussKrueger, 9, "geographisch", 0, "", 9},
        {kGaussKrueger, 12, "GK", 6, "12°  4..", 12},
        {kUtm, 21, "GK", 6, "auto", kAutoMeridian},
        {kGeographic, kAutoMeridian, "UTM", 5, "auto", kAutoMeridian},
        {kGeographic, 3, "GK", 6, " 3°  1..", 3},
    };
    for (const auto& c : cases) {
        oConfigValues v;
        v.koorType = c.stored;
        v.meridian = c.storedMeridian;
        CDlgKonfig dialog(v);
        // Through another projection first: the list is refilled on each change.
        dialog.ProjectionList()->setCurrentText(QStringLiteral("geographisch"));
        dialog.ProjectionList()->setCurrentText(QStringLiteral("GK"));
        dialog.ProjectionList()->setCurrentText(QString::fromUtf8(c.projection));
        EXPECT_EQ(dialog.MeridianList()->count(), c.entries) << c.projection;
        EXPECT_EQ(dialog.MeridianList()->isEnabled(), c.entries > 0) << c.projection;
        EXPECT_EQ(dialog.MeridianList()->currentText(), QString::fromUtf8(c.shown)) << c.projection;
        EXPECT_EQ(dialog.Values().meridian, c.meridian) << c.projection;
    }

    CDlgKonfig dialog(oConfigValues{});
    dialog.ProjectionList()->setCurrentText(QStringLiteral("UTM"));
    // Index 3 of the five UTM entries is the 15° meridian, so OK would store UTM with meridian 15.
    dialog.MeridianList()->setCurrentIndex(3);
    EXPECT_EQ(dialog.Values().koorType, kUtm);
    EXPECT_EQ(dialog.Values().meridian, 15);
}

TEST(KonfigDialog, TitleHoldsTwentySixCharactersWithoutTrailingBlanks) {
    CDlgKonfig dialog(oConfigValues{});
    dialog.TitleEdit()->clear();
    // 32 characters are typed, and the edit keeps the first 26: "Grosse Wiese am Muehlbach " ends
    // with a blank as character 26.
    QTest::keyClicks(dialog.TitleEdit(), QStringLiteral("Grosse Wiese am Muehlbach hinten"));
    EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("Grosse Wiese am Muehlbach "));
    // Values trims trailing blanks.
    EXPECT_EQ(dialog.Values().titel, "Grosse Wiese am Muehlbach");
    dialog.TitleEdit()->setText(QStringLiteral("Grünland   "));
    // It also returns the title as code page 1252 bytes.
    EXPECT_EQ(dialog.Values().titel, "Gr\xFCnland");
}

// A number out of range is said with its range, and the dialog stays open
// until it is corrected.
TEST(KonfigDialog, OkWithANumberOutOfRangeKeepsTheDialogOpen) {
    // Each case is the getter of one number field, the text typed into it, and words the error
    // message must contain. Too small, too large and empty values name their range, and a
    // non-number says "Zahl".
    const struct {
        QLineEdit* (CDlgKonfig::*edit)() const;
        const char* typed;
        const char* range;
    } cases[] = {
        {&CDlgKonfig::TextSizeEdit, "2", "3 und 100"},  {&CDlgKonfig::SymbolSizeEdit, "101", "3 und 100"},
        {&CDlgKonfig::LineWidthEdit, "11", "1 und 10"}, {&CDlgKonfig::TextSizeEdit, "", "3 und 100"},
        {&CDlgKonfig::DiffFactorEdit, "viel", "Zahl"},
    };
    for (const auto& c : cases) {
        CDlgKonfig dialog(oConfigValues{});
        // The case's getter is called on this dialog's own instance to reach its field.
        QLineEdit* edit = (dialog.*c.edit)();
        QString message;
        bool openAfterMessage = false;
        // The clicks are queued: the script does not answer the message box
        // while one of its own steps is still running.
        const auto clickOk = [&] {
            QMetaObject::invokeMethod(dialog.OkButton(), &QPushButton::click, Qt::QueuedConnection);
        };
        // The steps run in order on the dialogs that open. First the edited dialog gets the bad
        // value and an OK click. Then the message box is read and accepted. Then the same dialog,
        // still open, gets a valid 5 and OK again.
        CDialogScript script({
            [&](QDialog*) {
                edit->setText(QString::fromUtf8(c.typed));
                clickOk();
            },
            [&](QDialog* box) {
                message = static_cast<QMessageBox*>(box)->text();
                box->accept();
            },
            [&](QDialog* again) {
                openAfterMessage = again == &dialog && dialog.isVisible();
                edit->setText(QStringLiteral("5"));
                clickOk();
            },
        });
        // exec ends Accepted only through the third step's OK, after the correction.
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.typed;
        // Exactly three steps ran: a second message box, or the dialog closing early, would change
        // this count.
        EXPECT_EQ(script.Answered(), 3) << c.typed;
        EXPECT_TRUE(openAfterMessage) << c.typed;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.range))) << message.toStdString();
        EXPECT_FALSE(CheckConfigValues(dialog.Values())) << c.typed;
    }
}

}  // namespace
}  // namespace kuvo
