// The colour tooltip the map shows beside the mouse pointer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "view/ColorToolTip.h"

namespace kuvo {
namespace {

// A tip text, where each '|' starts a new line, and the number of lines the tip must show.
struct oTipCase {
    const char* text;
    int lines;
};

// Lets gtest print each parameter as its quoted text in test names and failure messages.
void PrintTo(const oTipCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ToolTipSize : public ::testing::TestWithParam<oTipCase> {};

// The height is lines times LineHeight plus 2, and the width is the widest line's advance plus 6.
// For "A|B|C" with line height L, the height is 3L+2 and the top is 300-3L-5, so the bottom lands
// at 297, three pixels above the pointer at y 300.
TEST_P(ToolTipSize, IsItsLinesHighAndItsWidestLineWidePlusTheFrame) {
    const oTipCase& c = GetParam();
    C_ColorToolTip tip;
    ASSERT_TRUE(tip.Create(200, 20, nullptr));
    tip.Show(400, 300, QString::fromUtf8(c.text));
    const QFontMetrics fm(tip.tipFont);
    const int h = c.lines * tip.LineHeight();
    EXPECT_EQ(tip.height(), h + 2);
    int widest = 0;
    // QString::split keeps an empty trailing part, so "Name|" measures two lines, and only "Name"
    // has any width.
    for (const QString& line : QString::fromUtf8(c.text).split(QLatin1Char('|')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    EXPECT_EQ(tip.width(), widest + 6);
    // The bottom edge 3 pixels above the pointer, the left edge 3 right of it.
    EXPECT_EQ(tip.tipX, 403);
    EXPECT_EQ(tip.tipY, 300 - h - 5);
    EXPECT_EQ(tip.pos(), QPoint(tip.tipX, tip.tipY));
}

INSTANTIATE_TEST_SUITE_P(Lines, ToolTipSize,
                         ::testing::Values(oTipCase{"A|B|C", 3}, oTipCase{"Punkt 17  Höhe 103.2 m", 1},
                                           oTipCase{"Name|", 2}, oTipCase{"kurz|eine längere Zeile|x", 3},
                                           // A name full of bars from a file: more lines than any fixed store.
                                           oTipCase{"a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z|0|1|2|3",
                                                    30}));

// The focus sits in the line edit before the tip appears. Showing a one-line tip and then a
// two-line tip must leave it there and must never make the tip the active window.
TEST(ToolTip, NeverTakesTheFocusFromTheMap) {
    QWidget map;
    auto* edit = new QLineEdit(&map);
    (new QVBoxLayout(&map))->addWidget(edit);
    map.show();
    map.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    C_ColorToolTip tip;
    tip.Create(200, 20, &map);
    for (const char* text : {"1", "Punkt 2|Sat 9"}) {
        tip.Show(40, 40, QString::fromUtf8(text));
        QApplication::processEvents();
        EXPECT_TRUE(tip.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_FALSE(tip.isActiveWindow());
    }
}

// A second Hide on a hidden tip keeps both isVisible and tipVisible false, and a later Show still
// brings the tip back.
TEST(ToolTip, HidingTwiceIsHarmless) {
    C_ColorToolTip tip;
    tip.Create(200, 20, nullptr);
    tip.Show(10, 100, QStringLiteral("x"));
    tip.Hide();
    tip.Hide();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_FALSE(tip.tipVisible);
    tip.Show(10, 100, QStringLiteral("y"));
    EXPECT_TRUE(tip.isVisible());
}

// All four corners carry borderColour, and the pixel just inside the bottom-left corner carries
// backColour. The ink search starts at x 3 and counts a pixel whose value is below 100 as text.
TEST(ToolTip, PaintsItsFrameAroundItsBackground) {
    C_ColorToolTip tip;
    tip.Create(200, 20, nullptr);
    tip.Show(10, 100, QStringLiteral("W|W"));
    const QImage image = tip.grab().toImage();
    const int w = tip.width(), h = tip.height();
    for (const QPoint& corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        EXPECT_EQ(image.pixelColor(corner), tip.borderColour) << corner.x() << "," << corner.y();
    EXPECT_EQ(image.pixelColor(1, h - 2), tip.backColour);
    // The text is drawn in black somewhere inside.
    bool ink = false;
    for (int y = 1; y < h - 1 && !ink; ++y)
        for (int x = 3; x < w - 1 && !ink; ++x) ink = image.pixelColor(x, y).value() < 100;
    EXPECT_TRUE(ink);
}

}  // namespace
}  // namespace kuvo
