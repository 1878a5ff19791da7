/*
 * Edits the project data: five text fields, a target area and a tolerance rule. A copy of the
 * original data is kept, so Values returns it with only the shown fields replaced. ShowTarget
 * reruns on every change of the target text and echoes the area parsed by ParseTargetArea in both
 * m² and ha. The accept override keeps the dialog open until that text can be read.
 */
#include "dialogs/DlgProjektdaten.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/GuiText.h"

namespace kuvo {

namespace {

QLineEdit* TextField(const std::string& cp1252, QWidget* parent) {
    auto* edit = new QLineEdit(FromCp(cp1252), parent);
    // Every text field has the same limit, kProjectTextLength characters.
    edit->setMaxLength(static_cast<int>(kProjectTextLength));
    edit->setMinimumWidth(360);
    return edit;
}

}  // namespace

CDlgProjektdaten::CDlgProjektdaten(const oProjectData& data, QWidget* parent) : QDialog(parent), data_(data) {
    setWindowTitle(QStringLiteral("Projektdaten"));
    titel_ = TextField(data.titel, this);
    betrieb_ = TextField(data.betrieb, this);
    flur_ = TextField(data.flur, this);
    schlag_ = TextField(data.schlag, this);
    regNr_ = TextField(data.regNr, this);
    // An empty target shows the "keine" placeholder.
    soll_ = new QLineEdit(FromCp(TargetAreaText(data.soll)), this);
    soll_->setPlaceholderText(QStringLiteral("keine"));
    hint_ = new QLabel(this);
    rule_ = new QComboBox(this);
    // Each entry's item data is its rule number, which Values stores back in tolMode.
    for (int mode = 0; mode < kToleranceRuleCount; ++mode) rule_->addItem(FromCp(ToleranceRuleChoice(mode)), mode);
    // A stored tolMode outside 0 to kToleranceRuleCount-1 is clamped, so the list always has an
    // entry selected.
    rule_->setCurrentIndex(std::clamp(data.tolMode, 0, kToleranceRuleCount - 1));

    auto* target = new QHBoxLayout;
    target->addWidget(soll_, 1);
    target->addWidget(hint_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Titel:"), titel_);
    form->addRow(QStringLiteral("Betrieb:"), betrieb_);
    form->addRow(QStringLiteral("Flur:"), flur_);
    form->addRow(QStringLiteral("Schlag:"), schlag_);
    form->addRow(QStringLiteral("Reg.-Nr.:"), regNr_);
    form->addRow(QStringLiteral("Sollfläche (m² oder ha):"), target);
    form->addRow(QStringLiteral("Toleranzregel:"), rule_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgProjektdaten::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(soll_, &QLineEdit::textChanged, this, &CDlgProjektdaten::ShowTarget);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Called once here so an existing target shows its hint before any typing.
    ShowTarget();
    titel_->setFocus();
}

void CDlgProjektdaten::ShowTarget() {
    // What the typed target is, in both units, so a slip of the unit shows.
    double m2 = 0;
    // If the text can't be read, the hint says "nicht lesbar". If it reads as 0 or less, no hint
    // is shown. 20500 reads as "= 20500.00 m² = 2.0500 ha".
    if (!ParseTargetArea(ToCp(soll_->text()), m2))
        hint_->setText(QStringLiteral("nicht lesbar"));
    else if (m2 <= 0)
        hint_->setText(QString());
    else
        hint_->setText(
            QStringLiteral("= %1 m² = %2 ha").arg(QString::number(m2, 'f', 2), QString::number(m2 / 10000, 'f', 4)));
}

oProjectData CDlgProjektdaten::Values() const {
    // Starting from data_ keeps every field this dialog does not show.
    oProjectData v = data_;
    v.titel = ToCp(titel_->text());
    v.betrieb = ToCp(betrieb_->text());
    v.flur = ToCp(flur_->text());
    v.schlag = ToCp(schlag_->text());
    v.regNr = ToCp(regNr_->text());
    double m2 = 0;
    // An unreadable target leaves the original soll. After OK the text is always readable, because
    // accept refuses otherwise.
    if (ParseTargetArea(ToCp(soll_->text()), m2)) v.soll = m2;
    v.tolMode = rule_->currentData().toInt();
    return v;
}

void CDlgProjektdaten::accept() {
    double m2 = 0;
    // The dialog stays open with the text selected, so the next typing replaces it.
    if (!ParseTargetArea(ToCp(soll_->text()), m2)) {
        soll_->setFocus();
        soll_->selectAll();
        return;
    }
    QDialog::accept();
}

}  // namespace kuvo
