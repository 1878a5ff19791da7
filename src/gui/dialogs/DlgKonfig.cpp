/*
 * Lays out the configuration controls in two columns of grouped forms, filled from an
 * oConfigValues. Values() reads them back into a fresh oConfigValues. accept() runs
 * CheckConfigValues on that result before closing; when the problem names a number field, it
 * focuses that edit and selects its text. The meridian list depends on the chosen projection and
 * is refilled on each change, using storedMeridian_, the value the dialog opened with.
 */
#include "dialogs/DlgKonfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "app/GuiText.h"
#include "model/PointTypes.h"

namespace kuvo {

namespace {

QLineEdit* NumberEdit(QWidget* parent, const QString& text, bool integer) {
    auto* edit = new QLineEdit(text, parent);
    // Integer fields take only 0 to 9999. The other number field has no validator and depends on
    // the check in accept().
    if (integer) edit->setValidator(new QIntValidator(0, 9999, edit));
    edit->setAlignment(Qt::AlignRight);
    // Seven digit widths plus a margin, the same for every number field.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return edit;
}

QCheckBox* Check(QWidget* parent, bool on) {
    auto* box = new QCheckBox(parent);
    box->setChecked(on);
    return box;
}

QComboBox* ColourList(QWidget* parent, std::span<const oColourEntry> entries, std::uint32_t value) {
    auto* list = new QComboBox(parent);
    for (const oColourEntry& e : entries) list->addItem(FromCp(e.text), QVariant::fromValue(e.value));
    list->setCurrentIndex(ColourEntryOf(entries, value));
    return list;
}

// The integer an edit holds; 0, which no field accepts, when it holds none.
int IntOf(const QLineEdit* edit) {
    bool ok = false;
    // The text is trimmed, so " 12 " reads as 12. Empty or other text that is not an integer gives
    // 0.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

// NaN, which the check refuses, when the edit holds no number.
double DoubleOf(const QLineEdit* edit) {
    QString text = edit->text().trimmed();
    // A decimal comma is accepted, as in the HDOP field: "2,5" reads as 2.5.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

// The fields of the groups in one column start at the same place.
void AlignLabels(std::initializer_list<QFormLayout*> forms) {
    // This works in two passes. The first finds the widest label hint across all the forms, and
    // the second makes that width every label's minimum. Without the second pass, each group would
    // size its labels on its own.
    int width = 0;
    for (QFormLayout* form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole))
                width = std::max(width, label->widget()->sizeHint().width());
    for (QFormLayout* form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole)) label->widget()->setMinimumWidth(width);
}

QGroupBox* Group(const QString& title, QFormLayout* form) {
    auto* box = new QGroupBox(title);
    // Fields keep their hint width rather than stretching to the width of the group.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    box->setLayout(form);
    return box;
}

}  // namespace

CDlgKonfig::CDlgKonfig(const oConfigValues& v, QWidget* parent) : QDialog(parent), storedMeridian_(v.meridian) {
    setWindowTitle(QStringLiteral("Konfiguration"));

    title_ = new QLineEdit(FromCp(v.titel), this);
    // kTitleLength limits what can be typed; Values() still passes the title through StoredTitle.
    title_->setMaxLength(static_cast<int>(kTitleLength));
    title_->setMinimumWidth(title_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);

    symbolSize_ = NumberEdit(this, QString::number(v.HeightSymbol), true);
    defaultType_ = new QComboBox(this);
    for (const int type : DefaultPointTypes()) defaultType_->addItem(FromCp(std::string(PointTypeName(type))), type);
    // A default type that is not among DefaultPointTypes gives -1 from findData, and that turns
    // into the first entry.
    defaultType_->setCurrentIndex(std::max(0, defaultType_->findData(v.defPkt)));

    textSize_ = NumberEdit(this, QString::number(v.HeightText), true);
    freeText_ = Check(this, v.FreeText);
    lengths_ = Check(this, v.Laengen);
    // The factor is shown rounded to a whole number: 2.6 shows as "3". Values() reads any decimals
    // typed back through DoubleOf.
    diffFactor_ = NumberEdit(this, QString::asprintf("%.0f", v.DiffFaktor), false);

    lineWidth_ = NumberEdit(this, QString::number(v.LineBright), true);
    lineColour_ = ColourList(this, kLineColours, v.ColLine);
    colourVariation_ = Check(this, v.FlVario);
    areaColour_ = ColourList(this, kAreaColours, v.ColFlaeche);

    projection_ = new QComboBox(this);
    for (const char* name : kProjectionEntries) projection_->addItem(FromCp(name));
    projection_->setCurrentIndex(ProjectionEntryOf(v.koorType));
    meridian_ = new QComboBox(this);
    meridian_->setMinimumContentsLength(9);

    layerOrder_ = new QComboBox(this);
    layerOrder_->addItem(QStringLiteral("Hintergrund"), 0);
    layerOrder_->addItem(QStringLiteral("Vordergrund"), 1);
    // Any LayerOrder other than 1 opens as "Hintergrund", whose item data is 0.
    layerOrder_->setCurrentIndex(v.LayerOrder == 1 ? 1 : 0);
    showScale_ = Check(this, v.ShowMass);
    showLegend_ = Check(this, v.ShowLegende);
    rememberPlacement_ = Check(this, v.PosUse);

    auto* points = new QFormLayout;
    points->addRow(QStringLiteral("Symbolgröße:"), symbolSize_);
    points->addRow(QStringLiteral("default:"), defaultType_);
    auto* text = new QFormLayout;
    text->addRow(QStringLiteral("Textgröße:"), textSize_);
    text->addRow(QStringLiteral("freistellen:"), freeText_);
    text->addRow(QStringLiteral("Längen:"), lengths_);
    text->addRow(QStringLiteral("Überhöhung Differenz:"), diffFactor_);
    auto* lines = new QFormLayout;
    lines->addRow(QStringLiteral("Linienbreite:"), lineWidth_);
    lines->addRow(QStringLiteral("Farbe:"), lineColour_);
    auto* areas = new QFormLayout;
    areas->addRow(QStringLiteral("Farbvariation:"), colourVariation_);
    areas->addRow(QStringLiteral("Farbe:"), areaColour_);
    auto* system = new QFormLayout;
    system->addRow(QStringLiteral("Projektion:"), projection_);
    system->addRow(QStringLiteral("Meridian:"), meridian_);
    auto* display = new QFormLayout;
    display->addRow(QStringLiteral("Layer:"), layerOrder_);
    display->addRow(QStringLiteral("Maßstab zeigen:"), showScale_);
    display->addRow(QStringLiteral("Legende zeigen:"), showLegend_);
    display->addRow(QStringLiteral("Fensterposition merken:"), rememberPlacement_);

    // Left column: points, text and lines. The right column follows, so the labels line up within
    // each column.
    AlignLabels({points, text, lines});
    AlignLabels({system, display, areas});

    auto* titleRow = new QFormLayout;
    titleRow->addRow(QStringLiteral("Titel:"), title_);

    auto* grid = new QGridLayout;
    grid->addLayout(titleRow, 0, 0, 1, 2);
    grid->addWidget(Group(QStringLiteral("Punkte"), points), 1, 0);
    grid->addWidget(Group(QStringLiteral("Koordinaten"), system), 1, 1);
    grid->addWidget(Group(QStringLiteral("Text"), text), 2, 0);
    grid->addWidget(Group(QStringLiteral("Anzeige"), display), 2, 1);
    grid->addWidget(Group(QStringLiteral("Linien"), lines), 3, 0);
    grid->addWidget(Group(QStringLiteral("Flächen"), areas), 3, 1);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The window takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Called once by hand, because the index set earlier came before this connection and triggered
    // no refill.
    FillMeridians();
    connect(projection_, &QComboBox::currentIndexChanged, this, [this] { FillMeridians(); });
}

void CDlgKonfig::FillMeridians() {
    const KoordSystem system = SystemOfProjectionEntry(projection_->currentIndex());
    meridian_->clear();
    for (const char* entry : MeridianEntries(system)) meridian_->addItem(FromCp(entry));
    // A system with no meridian entries is left with index -1, meaning no selection.
    meridian_->setCurrentIndex(meridian_->count() > 0 ? MeridianEntryOf(system, storedMeridian_) : -1);
    // For geographic coordinates the list stays visible but cannot be changed.
    meridian_->setEnabled(system != kGeographic);
}

oConfigValues CDlgKonfig::Values() const {
    oConfigValues v;
    v.titel = StoredTitle(ToCp(title_->text()));
    v.HeightSymbol = IntOf(symbolSize_);
    v.defPkt = defaultType_->currentData().toInt();
    v.HeightText = IntOf(textSize_);
    v.FreeText = freeText_->isChecked();
    v.Laengen = lengths_->isChecked();
    v.DiffFaktor = DoubleOf(diffFactor_);
    v.LineBright = IntOf(lineWidth_);
    v.ColLine = lineColour_->currentData().toUInt();
    v.FlVario = colourVariation_->isChecked();
    v.ColFlaeche = areaColour_->currentData().toUInt();
    // The system is read again from the list position, as FillMeridians does, so both agree on it.
    v.koorType = SystemOfProjectionEntry(projection_->currentIndex());
    // The meridian is derived from the system, the list position and storedMeridian_ together.
    // With no selection, the index passed is -1.
    v.meridian = MeridianOfEntry(v.koorType, meridian_->currentIndex(), storedMeridian_);
    v.LayerOrder = layerOrder_->currentData().toInt();
    v.ShowMass = showScale_->isChecked();
    v.ShowLegende = showLegend_->isChecked();
    v.PosUse = rememberPlacement_->isChecked();
    return v;
}

// Only the four number edits map to a control to focus. Other fields give null, and accept() then
// shows only the warning.
QLineEdit* CDlgKonfig::EditOf(ConfigField field) const {
    switch (field) {
        case ConfigField::kHeightSymbol:
            return symbolSize_;
        case ConfigField::kHeightText:
            return textSize_;
        case ConfigField::kDiffFaktor:
            return diffFactor_;
        case ConfigField::kLineBright:
            return lineWidth_;
        default:
            return nullptr;
    }
}

void CDlgKonfig::accept() {
    // The values checked are exactly what Values() would hand the caller. On any problem the
    // dialog stays open and nothing is accepted.
    if (const oConfigProblem problem = CheckConfigValues(Values())) {
        QMessageBox::warning(this, windowTitle(), FromCp(problem.message));
        if (QLineEdit* edit = EditOf(problem.field)) {
            edit->setFocus();
            edit->selectAll();
        }
        return;
    }
    QDialog::accept();
}

}  // namespace kuvo
