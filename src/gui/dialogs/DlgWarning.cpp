/*
 * Shows a message beside the program's icon and name, with a centred OK button. A single-shot
 * timer accepts the dialog on its own when seconds is above 0. The timer is set up in the
 * constructor but started only from showEvent, so the countdown begins when the dialog appears
 * rather than when it is built.
 */
#include "dialogs/DlgWarning.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <climits>

#include "app/AppIcon.h"

namespace kuvo {

CDlgWarning::CDlgWarning(const QString& text, int seconds, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kuvo Meldung"));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignHCenter);
    auto* name = new QLabel(QStringLiteral("Kuvo"), this);
    name->setAlignment(Qt::AlignHCenter);
    auto* badge = new QVBoxLayout;
    badge->addWidget(icon);
    badge->addWidget(name);
    badge->addStretch(1);

    text_ = new QLabel(text, this);
    // Plain text format keeps the message from being read as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text_->setMinimumSize(260, 60);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setMinimumWidth(80);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* body = new QHBoxLayout;
    body->addLayout(badge);
    body->addSpacing(12);
    body->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    // The timer counts milliseconds in an int.
    timer_->setInterval(seconds > 0 ? (seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000) : 0);
    // Only a positive time connects timeout to accept. With 0 or less the dialog waits for OK.
    if (seconds > 0) connect(timer_, &QTimer::timeout, this, &QDialog::accept);
}

void CDlgWarning::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // An interval of 0 never starts the timer. A timer already running is left alone, so showing
    // the dialog again does not restart the countdown.
    if (timer_->interval() > 0 && !timer_->isActive()) timer_->start();
}

}  // namespace kuvo
