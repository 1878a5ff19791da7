#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kuvo {

// A small borderless window beside the mouse pointer with a text of one or
// more lines ("|" separates them) in its own colours. It never takes the
// focus from the map.
class C_ColorToolTip : public QWidget {
    Q_OBJECT
public:
    C_ColorToolTip();

    // Creates the window, owned by `owner` (it goes with it) when given, at
    // (tipX, tipY) with the given size.
    bool Create(int width, int height, QWidget* owner);
    // Sizes the window to the text and shows it with its bottom-left corner
    // 3 pixels right of and above the mouse position (x, y), in screen pixels.
    void Show(int x, int y, const QString& text);
    void Hide();

    // The lines of a text: every "|" starts a new one, so "A|" has two.
    static QStringList Lines(const QString& text);
    int LineHeight() const;

    int tipX = 0, tipY = 0;
    int tipWidth = 0, tipHeight = 0;
    QString tipText;
    QFont tipFont;
    bool tipVisible = false;
    QColor backColour{249, 249, 238};
    QColor textColour{0, 0, 0};
    QColor borderColour{155, 110, 53};

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kuvo
