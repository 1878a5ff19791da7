#pragma once
#include <QDialog>
#include <array>
#include <functional>
#include <string>

#include "mapview/PointEditor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kuvo {

class CKuvoDoc;
class CKuvoView;

// "Meßpunkt": shows and edits one point of the project, steps and searches
// through the project, deletes a point, centres or follows it on the map,
// opens a cache's page and sets a new point off from it. The work is
// CPointEditor's; this window copies texts in and out and drives the view.
class CDlgMesspunkt : public QDialog {
    Q_OBJECT
public:
    // number: 1-based position of the point; view may be nullptr.
    CDlgMesspunkt(CKuvoDoc& doc, CKuvoView* view, int number, QWidget* parent = nullptr);

    const CPointEditor& Editor() const { return editor_; }
    int Number() const { return editor_.Number(); }
    const oPunkt& Record() const { return editor_.Record(); }
    // Whether the record may be stored back at number: the dialog still shows
    // that point and deleted nothing.
    bool StillShows(int number) const { return editor_.StillShows(number); }

    // How "GeoCaching" opens an address; the desktop's browser unless replaced.
    void SetWebPageOpener(std::function<bool(const std::string&)> open) { openWebPage_ = std::move(open); }

    QLineEdit* SearchEdit() const { return search_; }
    QPushButton* SearchButton() const { return searchButton_; }
    QLineEdit* NameEdit() const { return name_; }
    QPushButton* FollowButton() const { return follow_; }
    QLineEdit* CodeEdit() const { return code_; }
    QPushButton* GeocachingButton() const { return geocaching_; }
    QComboBox* TypeList() const { return type_; }
    QLabel* XLabel() const { return xLabel_; }
    QLineEdit* XEdit() const { return x_; }
    QLabel* YLabel() const { return yLabel_; }
    QLineEdit* YEdit() const { return y_; }
    QLineEdit* HeightEdit() const { return height_; }
    QLineEdit* DateEdit() const { return date_; }
    QLineEdit* TimeEdit() const { return time_; }
    QLabel* SatsText() const { return sats_; }
    QLabel* PdopText() const { return pdop_; }
    QLabel* ModeText() const { return mode_; }
    QLabel* AccuracyText() const { return accuracy_; }
    // 0 "DD.ddddddd", 1 "DD MM.mmm", 2 "DD MM SS.sss".
    QRadioButton* FormButton(int form) const { return forms_[static_cast<std::size_t>(form)]; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* SetButton() const { return set_; }
    QPushButton* FirstButton() const { return first_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* LastButton() const { return last_; }
    QPushButton* CentreButton() const { return centre_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* ProjectionButton() const { return projection_; }

private:
    void Show();
    oPointFields Typed() const;
    void UpdateGeocaching();
    void OnSearch();
    void OnSet();
    void OnOk();
    void OnCentre();
    void OnFollow();
    void OnGeocaching();
    void OnDelete();
    void OnForm(int form);
    void OnProjection();

    CKuvoDoc& doc_;
    CKuvoView* view_;
    CPointEditor editor_;
    std::function<bool(const std::string&)> openWebPage_;

    QLineEdit* search_;
    QPushButton* searchButton_;
    QLineEdit* name_;
    QPushButton* follow_;
    QLineEdit* code_;
    QPushButton* geocaching_;
    QComboBox* type_;
    QLabel* xLabel_;
    QLineEdit* x_;
    QLabel* yLabel_;
    QLineEdit* y_;
    QLineEdit* height_;
    QLineEdit* date_;
    QLineEdit* time_;
    QLabel* sats_;
    QLabel* pdop_;
    QLabel* mode_;
    QLabel* accuracy_;
    std::array<QRadioButton*, 3> forms_{};
    QPushButton* ok_;
    QPushButton* set_;
    QPushButton* first_;
    QPushButton* previous_;
    QPushButton* next_;
    QPushButton* last_;
    QPushButton* centre_;
    QPushButton* delete_;
    QPushButton* cancel_;
    QPushButton* projection_;
};

}  // namespace kuvo
