#pragma once
#include <QDialog>

#include "doc/Configuration.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kuvo {

// "Konfiguration": the display settings of a document, the project's title,
// coordinate system and central meridian. OK with a number out of its range
// says so and keeps the dialog open.
class CDlgKonfig : public QDialog {
    Q_OBJECT
public:
    explicit CDlgKonfig(const oConfigValues& values, QWidget* parent = nullptr);

    // What the controls hold; the caller takes it when the dialog ends with OK.
    oConfigValues Values() const;

    void accept() override;

    QLineEdit* TitleEdit() const { return title_; }
    QLineEdit* SymbolSizeEdit() const { return symbolSize_; }
    QComboBox* DefaultTypeList() const { return defaultType_; }
    QLineEdit* TextSizeEdit() const { return textSize_; }
    QCheckBox* FreeTextBox() const { return freeText_; }
    QCheckBox* LengthsBox() const { return lengths_; }
    QLineEdit* DiffFactorEdit() const { return diffFactor_; }
    QLineEdit* LineWidthEdit() const { return lineWidth_; }
    QComboBox* LineColourList() const { return lineColour_; }
    QCheckBox* ColourVariationBox() const { return colourVariation_; }
    QComboBox* AreaColourList() const { return areaColour_; }
    QComboBox* ProjectionList() const { return projection_; }
    QComboBox* MeridianList() const { return meridian_; }
    QComboBox* LayerList() const { return layerOrder_; }
    QCheckBox* ShowScaleBox() const { return showScale_; }
    QCheckBox* ShowLegendBox() const { return showLegend_; }
    QCheckBox* RememberPlacementBox() const { return rememberPlacement_; }
    QPushButton* OkButton() const { return ok_; }

private:
    void FillMeridians();
    QLineEdit* EditOf(ConfigField field) const;

    // Geographic coordinates keep it; the meridian list is refilled from it.
    int storedMeridian_;

    QLineEdit* title_;
    QLineEdit* symbolSize_;
    QComboBox* defaultType_;
    QLineEdit* textSize_;
    QCheckBox* freeText_;
    QCheckBox* lengths_;
    QLineEdit* diffFactor_;
    QLineEdit* lineWidth_;
    QComboBox* lineColour_;
    QCheckBox* colourVariation_;
    QComboBox* areaColour_;
    QComboBox* projection_;
    QComboBox* meridian_;
    QComboBox* layerOrder_;
    QCheckBox* showScale_;
    QCheckBox* showLegend_;
    QCheckBox* rememberPlacement_;
    QPushButton* ok_;
};

}  // namespace kuvo
