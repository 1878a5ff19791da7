#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kuvo {

// The styles of an overlay export, as codes of the overlay file.
struct oOverlayProperties {
    int symbolKind = 5;       // 5 rectangle, 6 circle, 7 triangle
    int colour = 1;           // 1 red, 2 green, 3 blue, 4 yellow, 5 black, 6 white
    int symbolSize = 10;      // pixels
    int zoomAttributes = 1;   // 2 yes, 1 no
    int lineWidth = 1;        // 1 none, 2 one point ... 5 eight points
    int symbolFill = 1;       // 1 none, 2 solid, 3 ... 8 hatches
    int areaFill = 1;         // as symbolFill
    int areasAsPolygons = 1;  // 1 polygons, 0 lines

    bool operator==(const oOverlayProperties&) const = default;
};

// "Overlay Eigenschaften".
class CDlgOverlay : public QDialog {
    Q_OBJECT
public:
    explicit CDlgOverlay(const oOverlayProperties& values, QWidget* parent = nullptr);

    // What the controls hold; the caller takes it when the dialog ends with OK.
    oOverlayProperties Values() const;

private:
    QComboBox* symbolKind_;
    QComboBox* colour_;
    QLineEdit* symbolSize_;
    QCheckBox* zoom_;
    QComboBox* lineWidth_;
    QComboBox* symbolFill_;
    QComboBox* areaFill_;
    QCheckBox* areasAsLines_;
};

}  // namespace kuvo
