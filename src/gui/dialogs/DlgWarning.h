#pragma once
#include <QDialog>

class QLabel;
class QTimer;

namespace kuvo {

// "Kuvo Meldung": a message with the program's icon and "OK" that closes
// itself after `seconds` when they are above 0.
class CDlgWarning : public QDialog {
    Q_OBJECT
public:
    CDlgWarning(const QString& text, int seconds, QWidget* parent = nullptr);

    QLabel* TextLabel() const { return text_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* text_;
    QTimer* timer_;
};

}  // namespace kuvo
