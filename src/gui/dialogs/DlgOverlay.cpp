/*
 * Builds the overlay styles dialog from an oOverlayProperties and reads it back with Values. Each
 * drop-down stores the file code of an entry as item data, so Values returns codes rather than
 * list positions. The two check boxes map onto two-valued codes: zoom is 2 when checked and 1
 * otherwise, and "as lines" is the inverse of areasAsPolygons. The caller constructs the dialog,
 * runs it and takes Values after OK.
 */
#include "dialogs/DlgOverlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace kuvo {

namespace {

using Entries = std::initializer_list<std::pair<const char*, int>>;

// Each text is shown, and its code is kept as item data. findData then selects by code: value 6 in
// the colour list selects "weiß".
QComboBox* CodeList(QWidget* parent, Entries entries, int value) {
    auto* list = new QComboBox(parent);
    for (const auto& [text, code] : entries) list->addItem(QString::fromUtf8(text), code);
    // A code without an entry shows the first one.
    list->setCurrentIndex(std::max(0, list->findData(value)));
    return list;
}

// Shared by the symbol fill and area fill lists, so both offer the same codes 1 to 8.
const Entries kFills = {{"ohne", 1}, {"voll", 2},     {"| | | | ", 3}, {"/ / /", 4},
                        {"===", 5},  {"\\ \\ \\", 6}, {"###", 7},      {"/\\/\\/", 8}};

}  // namespace

CDlgOverlay::CDlgOverlay(const oOverlayProperties& v, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Overlay Eigenschaften"));
    symbolKind_ = CodeList(this, {{"Rechteck", 5}, {"Kreis", 6}, {"Dreieck", 7}}, v.symbolKind);
    colour_ =
        CodeList(this, {{"rot", 1}, {"grün", 2}, {"blau", 3}, {"gelb", 4}, {"schwarz", 5}, {"weiß", 6}}, v.colour);
    // QIntValidator accepts only integer input. Values reads it with toInt, which gives 0 for an
    // empty or partial entry such as "-".
    symbolSize_ = new QLineEdit(QString::number(v.symbolSize), this);
    symbolSize_->setValidator(new QIntValidator(symbolSize_));
    zoom_ = new QCheckBox(QStringLiteral("Attribute zoomen mit?"), this);
    // Only code 2 counts as checked. Any other stored value shows unchecked and comes back as 1.
    zoom_->setChecked(v.zoomAttributes == 2);
    lineWidth_ =
        CodeList(this, {{"ohne", 1}, {"1 Punkt", 2}, {"2 Punkte", 3}, {"4 Punkte", 4}, {"8 Punkte", 5}}, v.lineWidth);
    symbolFill_ = CodeList(this, kFills, v.symbolFill);
    areaFill_ = CodeList(this, kFills, v.areaFill);
    areasAsLines_ = new QCheckBox(QStringLiteral("Kuvo-Flächen als Linien exportieren?"), this);
    // The box asks for lines, so it is checked when areasAsPolygons is 0. Values reverses this:
    // checked gives 0 and unchecked gives 1.
    areasAsLines_->setChecked(v.areasAsPolygons == 0);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Symbolart:"), symbolKind_);
    form->addRow(QStringLiteral("Farbe:"), colour_);
    form->addRow(QStringLiteral("Symbolgröße [pixel]:"), symbolSize_);
    form->addRow(QString(), zoom_);
    form->addRow(QStringLiteral("Linienbreite:"), lineWidth_);
    form->addRow(QStringLiteral("Füllmuster Symbole:"), symbolFill_);
    form->addRow(QStringLiteral("Füllmuster Flächen:"), areaFill_);
    form->addRow(QString(), areasAsLines_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

oOverlayProperties CDlgOverlay::Values() const {
    oOverlayProperties v;
    v.symbolKind = symbolKind_->currentData().toInt();
    v.colour = colour_->currentData().toInt();
    v.symbolSize = symbolSize_->text().toInt();
    v.zoomAttributes = zoom_->isChecked() ? 2 : 1;
    v.lineWidth = lineWidth_->currentData().toInt();
    v.symbolFill = symbolFill_->currentData().toInt();
    v.areaFill = areaFill_->currentData().toInt();
    v.areasAsPolygons = areasAsLines_->isChecked() ? 0 : 1;
    return v;
}

}  // namespace kuvo
