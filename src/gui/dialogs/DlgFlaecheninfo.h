#pragma once
#include <QDialog>

class QPlainTextEdit;

namespace kuvo {

// "Projektübersicht": a prepared text in a fixed-pitch font, "|" separating
// its lines.
class CDlgFlaecheninfo : public QDialog {
    Q_OBJECT
public:
    explicit CDlgFlaecheninfo(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* Edit() const { return edit_; }

private:
    QPlainTextEdit* edit_;
};

}  // namespace kuvo
