/*
 * Offers single-kind point types in two lists, a source and a target. The target also has a
 * "löschen" entry at its top that carries -1. Each entry stores its type number as item data, so
 * SourceName and Target read the chosen type from that data. The list position is not used,
 * because types of other kinds are skipped and the positions do not match the type numbers.
 */
#include "dialogs/DlgDeletePoints.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/GuiText.h"
#include "model/PointTypes.h"

namespace kuvo {

namespace {
constexpr int kDelete = -1;
// This is a list position, not a type number. A source list of 15 entries or fewer opens on its
// first entry instead.
constexpr int kFirstSource = 15;  // "Kreis rot"
}  // namespace

CDlgDeletePoints::CDlgDeletePoints(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Punkte löschen"));
    source_ = new QComboBox(this);
    target_ = new QComboBox(this);
    for (QComboBox* list : {source_, target_}) {
        list->setMaxVisibleItems(20);
        list->setMinimumWidth(220);
    }
    // As the first target entry, it is the one the dialog opens on.
    target_->addItem(QStringLiteral("löschen"), kDelete);
    // Single points and symbols only: areas and lines are runs that a type
    // change would break.
    for (int type = 0; type < kPointTypeCount; ++type) {
        if (PointKindOf(type) != kKindSingle) continue;
        const QString name = FromCp(std::string(PointTypeName(type)));
        source_->addItem(name, type);
        target_->addItem(name, type);
    }
    source_->setCurrentIndex(source_->count() > kFirstSource ? kFirstSource : 0);
    target_->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("zu bearbeitende Punktart:"), this));
    layout->addWidget(source_);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(QStringLiteral("ändern:"), this));
    layout->addWidget(target_);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The name comes from PointTypeName itself, not from the converted text shown in the list.
std::string CDlgDeletePoints::SourceName() const { return std::string(PointTypeName(source_->currentData().toInt())); }

int CDlgDeletePoints::Target() const { return target_->currentData().toInt(); }

}  // namespace kuvo
