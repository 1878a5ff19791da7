#pragma once
#include <QDialog>

#include "doc/ProjectData.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kuvo {

// "Projektdaten": the project's title, farm, cadastral district, field plot,
// registration number, target area and tolerance rule. OK only with a target
// area that can be read ("2,05 ha", "20500 m²" or empty for none).
class CDlgProjektdaten : public QDialog {
    Q_OBJECT
public:
    CDlgProjektdaten(const oProjectData& data, QWidget* parent = nullptr);

    // What the fields say; the target area only when it could be read.
    oProjectData Values() const;

    QLineEdit* TitleEdit() const { return titel_; }
    QLineEdit* FarmEdit() const { return betrieb_; }
    QLineEdit* DistrictEdit() const { return flur_; }
    QLineEdit* PlotEdit() const { return schlag_; }
    QLineEdit* RegistrationEdit() const { return regNr_; }
    QLineEdit* TargetEdit() const { return soll_; }
    QComboBox* RuleList() const { return rule_; }
    QLabel* TargetHint() const { return hint_; }

    void accept() override;

private:
    void ShowTarget();

    oProjectData data_;
    QLineEdit *titel_, *betrieb_, *flur_, *schlag_, *regNr_, *soll_;
    QComboBox* rule_;
    QLabel* hint_;
};

}  // namespace kuvo
