/*
 * Draws a small frameless tip window whose text is split at '|' into lines. Show measures the
 * lines, places the box just right of and above the given point, and shows it once. Hide undoes
 * that, using tipVisible so neither is repeated. paintEvent fills the box, draws its border and
 * writes each line. Create can move the tip under an owner's top-level window. Show and paintEvent
 * share the font, text and geometry fields.
 */
#include "view/ColorToolTip.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace kuvo {

C_ColorToolTip::C_ColorToolTip() {
    // A sans of the height the map's tips were designed for.
    tipFont = QFont(QStringLiteral("Liberation Sans"));
    tipFont.setStyleHint(QFont::SansSerif);
    tipFont.setPixelSize(12);
    tipFont.setWeight(QFont::Normal);
    setFont(tipFont);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The paint covers every pixel; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // The window is a tool tip without frame or focus, so showing it leaves the keyboard with the
    // map.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
}

bool C_ColorToolTip::Create(int width, int height, QWidget* owner) {
    // setParent resets the window flags, so the current flags are passed again to keep the tip
    // frameless and unfocusable.
    if (owner) setParent(owner->window(), windowFlags());
    setFont(tipFont);
    tipWidth = width;
    tipHeight = height;
    setGeometry(tipX, tipY, tipWidth, tipHeight);
    return true;
}

QStringList C_ColorToolTip::Lines(const QString& text) { return text.split(QLatin1Char('|')); }

int C_ColorToolTip::LineHeight() const { return QFontMetrics(tipFont).height(); }

void C_ColorToolTip::Show(int x, int y, const QString& text) {
    const QFontMetrics fm(tipFont);
    // An empty line has no height, as the text extent of nothing has none.
    auto extent = [&fm](const QString& line) {
        return QSize(fm.horizontalAdvance(line), line.isEmpty() ? 0 : fm.height());
    };
    const QStringList lines = Lines(text);
    int w = 0, h = 0;
    // With lines of 40 and 60 pixels at 15 pixels height, w is 60 and h is 30. h takes its line
    // height from the first widest line, so if that line is empty, h is 0.
    if (lines.size() == 1) {
        const QSize s = extent(text);
        w = s.width();
        h = s.height();
    } else {
        for (const QString& l : lines) w = std::max(w, extent(l).width());
        for (const QString& l : lines)
            if (extent(l).width() == w) {
                h = static_cast<int>(lines.size()) * extent(l).height();
                break;
            }
    }
    // For x=100, y=200 and a 50×15 line, the box is 56×17 at (103, 180): 3 pixels to the right and
    // 5 above the top edge.
    tipX = x + 3;
    tipY = y - h - 5;
    tipText = text;
    tipWidth = w + 6;
    tipHeight = h + 2;
    setGeometry(tipX, tipY, tipWidth, tipHeight);
    if (!tipVisible) {
        show();
        tipVisible = true;
    }
    // update repaints even when the window was already visible, since only the text may have
    // changed.
    update();
}

void C_ColorToolTip::Hide() {
    if (!tipVisible) return;
    hide();
    tipVisible = false;
}

void C_ColorToolTip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(tipFont);
    const QRect r = rect();
    p.fillRect(r, backColour);
    p.setPen(borderColour);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(textColour);
    const QFontMetrics fm(tipFont);
    const int lineHeight = fm.height();
    const QStringList lines = Lines(tipText);
    for (qsizetype k = 0; k < lines.size(); ++k)
        p.drawText(3, 1 + static_cast<int>(k) * lineHeight + fm.ascent(), lines[k]);
}

}  // namespace kuvo
