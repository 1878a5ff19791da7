/*
 * Builds the "Info über Kuvo" box: the application icon beside bold version text, build date and a
 * short description, with one OK button that accepts the dialog.
 */
#include "dialogs/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcon.h"
#include "app/GuiText.h"
#include "base/Version.h"

namespace kuvo {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Info über Kuvo"));

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* version = new QLabel(QStringLiteral("Kuvo Version %1").arg(FromCp(VersionText())), this);
    // The object names let the labels be found with findChild.
    version->setObjectName(QStringLiteral("version"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    auto* date = new QLabel(QStringLiteral("Stand: %1").arg(FromCp(BuildDate())), this);
    date->setObjectName(QStringLiteral("date"));
    auto* about = new QLabel(QStringLiteral("GNSS-Feldvermessung: Flächen, Linien und Punkte\n"
                                            "messen, prüfen und austauschen."),
                             this);
    // Selectable text lets the user copy the version and date.
    for (QLabel* l : {version, date, about}) l->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* lines = new QVBoxLayout;
    lines->addWidget(version);
    lines->addWidget(date);
    lines->addSpacing(8);
    lines->addWidget(about);
    auto* body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    body->addLayout(lines, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    // The default button makes Enter close the dialog.
    ok->setDefault(true);
    ok->setMinimumWidth(80);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The fixed size constraint pins the dialog to its layout's size hint, so it fits the text and
    // cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kuvo
