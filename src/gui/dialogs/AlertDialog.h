#pragma once
#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace kuvo {

// The query: a message with up to eight freely labelled buttons in two rows
// of four and, when offered, "Abbrechen". exec() returns the 1-based number
// of the button pressed, 0 for "Abbrechen", Esc or the window's close box.
class CAlertDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxButtons = 8;

    // `buttons` separated by "|"; an empty title means "Abfrage?", which
    // alone shows the question icon.
    CAlertDialog(const QString& text, const QString& buttons, bool offerCancel, const QString& title,
                 QWidget* parent = nullptr);

    QLabel* TextLabel() const { return text_; }
    QLabel* IconLabel() const { return icon_; }
    QPushButton* Button(int k) const { return buttons_[static_cast<std::size_t>(k)]; }  // 0-based
    QPushButton* CancelButton() const { return cancel_; }

private:
    QLabel* text_;
    QLabel* icon_;
    std::array<QPushButton*, kMaxButtons> buttons_{};
    QPushButton* cancel_;
};

}  // namespace kuvo
