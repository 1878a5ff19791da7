/*
 * Builds the query window: a plain-text message beside an optional question icon, eight numbered
 * buttons labelled from a "|"-separated string, and an optional cancel button. Each numbered
 * button ends the dialog through done() with its 1-based number, while cancel goes through
 * reject() and so yields 0. The header's accessors hand out these same widgets.
 */
#include "dialogs/AlertDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kuvo {

namespace {
const QString kDefaultTitle = QStringLiteral("Abfrage?");
// With eight buttons, k / 4 and k % 4 put buttons 1 to 4 in grid row 0 and buttons 5 to 8 in row
// 1.
constexpr int kPerRow = 4;
}  // namespace

CAlertDialog::CAlertDialog(const QString& text, const QString& buttons, bool offerCancel, const QString& title,
                           QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title.isEmpty() ? kDefaultTitle : title);

    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("icon"));
    icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon_->setAlignment(Qt::AlignTop);
    // The title actually set is compared, so an empty title and one passed as "Abfrage?" both show
    // the icon.
    icon_->setVisible(windowTitle() == kDefaultTitle);

    // Texts come from files too: never read them as markup.
    text_ = new QLabel(text, this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setTextFormat(Qt::PlainText);
    text_->setMinimumWidth(160);

    auto* message = new QHBoxLayout;
    message->addWidget(icon_);
    message->addSpacing(8);
    message->addWidget(text_, 1);

    auto* grid = new QGridLayout;
    const QStringList labels = buttons.split(QLatin1Char('|'));
    for (int k = 0; k < kMaxButtons; ++k) {
        auto* b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Button%1").arg(k + 1));
        b->setMinimumWidth(80);
        // An empty `buttons` splits into one empty label, which counts as no button at all.
        // Otherwise button k shows only when a k-th label exists: "Ja|Nein" shows buttons 1 and 2
        // and hides 3 to 8, and labels past the eighth are ignored.
        const bool used = k < labels.size() && !(labels.size() == 1 && labels[0].isEmpty());
        if (used) b->setText(labels[k]);
        b->setVisible(used);
        // k is captured by value, so each button has its own result: the third button ends exec()
        // with 3.
        connect(b, &QPushButton::clicked, this, [this, k] { done(k + 1); });
        grid->addWidget(b, k / kPerRow, k % kPerRow);
        // All eight buttons exist even when hidden, so Button(k) is never null for k from 0 to 7.
        buttons_[static_cast<std::size_t>(k)] = b;
    }

    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setObjectName(QStringLiteral("Abbrechen"));
    cancel_->setMinimumWidth(80);
    cancel_->setVisible(offerCancel);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(6);
    layout->addLayout(grid);
    if (offerCancel) {
        auto* cancelRow = new QHBoxLayout;
        cancelRow->addStretch(1);
        cancelRow->addWidget(cancel_);
        layout->addLayout(cancelRow);
    }
    // The window fits the buttons shown, as the hidden ones take no room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only a visible first button becomes the default and takes the focus.
    if (buttons_[0]->isVisible()) {
        buttons_[0]->setDefault(true);
        buttons_[0]->setFocus();
    }
}

}  // namespace kuvo
