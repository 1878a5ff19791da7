/*
 * Shows a prepared report read-only in a monospaced font, with its "|" separators turned into line
 * breaks. The editor is sized from the text itself: its width from the longest line and its height
 * from the number of lines. OK accepts the dialog.
 */
#include "dialogs/DlgFlaecheninfo.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kuvo {

namespace {

// Metric twin of Courier New; any fixed-pitch font where it is missing.
QFont FixedFont() {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    // QFontInfo gives the font actually matched. If that match has no fixed pitch, the system
    // fixed font is used at the same 13-pixel size.
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(13);
    }
    return font;
}

}  // namespace

CDlgFlaecheninfo::CDlgFlaecheninfo(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Projektübersicht"));

    QString shown = text;
    shown.replace(QLatin1Char('|'), QLatin1Char('\n'));
    edit_ = new QPlainTextEdit(this);
    edit_->setReadOnly(true);
    edit_->setFont(FixedFont());
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setPlainText(shown);

    // Wide enough for the tables, high enough for a usual project.
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // At least 50 columns are allowed for. The width uses columns + 2 'M' widths, capped at 100,
    // so a 120-character line still gets 100 and needs horizontal scrolling.
    qsizetype columns = 50;
    for (const QString& l : lines) columns = std::max(columns, l.size());
    const QFontMetrics fm(edit_->font());
    const int width = fm.horizontalAdvance(QLatin1Char('M')) * static_cast<int>(std::min<qsizetype>(columns + 2, 100)) +
                      edit_->verticalScrollBar()->sizeHint().width() + 2 * edit_->frameWidth() + 8;
    // The line count + 1 is clamped to 8 to 30 lines: a 3-line text gets 8 lines of height, and a
    // 50-line text gets 30 and scrolls.
    const int height = fm.lineSpacing() * static_cast<int>(std::clamp<qsizetype>(lines.size() + 1, 8, 30)) +
                       2 * edit_->frameWidth() + 8;
    edit_->setMinimumSize(width, height);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setMinimumWidth(80);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_, 1);
    layout->addLayout(buttons);
    ok->setFocus();
}

}  // namespace kuvo
