/*
 * Asks for the name, distance and direction of a point to be set off from another one. The name
 * starts with the suggestion passed in, and focus goes to the distance. Distance and Direction
 * read their fields through LeadingNumber, so partly numeric input still gives a number.
 */
#include "dialogs/DlgProjection.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

namespace kuvo {

// A comma is read as a decimal point, and strtod reads as much number as the text starts with. For
// example, "2,5 m" gives 2.5, "abc" gives 0, and "inf" becomes 0 through the isfinite check.
double LeadingNumber(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const QByteArray bytes = t.toLatin1();
    const double v = std::strtod(bytes.constData(), nullptr);
    return std::isfinite(v) ? v : 0;
}

CDlgProjection::CDlgProjection(const QString& defaultName, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Projektion"));
    name_ = new QLineEdit(defaultName, this);
    distance_ = new QLineEdit(this);
    direction_ = new QLineEdit(this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Punktname:"), name_);
    form->addRow(QStringLiteral("Distanz [m]:"), distance_);
    form->addRow(QStringLiteral("Richtung [°] N->E:"), direction_);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    distance_->setFocus();
}

QString CDlgProjection::Name() const { return name_->text(); }
double CDlgProjection::Distance() const { return LeadingNumber(distance_->text()); }
double CDlgProjection::Direction() const { return LeadingNumber(direction_->text()); }

}  // namespace kuvo
