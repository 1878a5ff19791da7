#pragma once
#include <QDialog>
#include <string>

class QComboBox;

namespace kuvo {

// "Punkte löschen": the point type to act on and what it becomes, or
// "löschen".
class CDlgDeletePoints : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDeletePoints(QWidget* parent = nullptr);

    std::string SourceName() const;  // long name of the type, code page 1252
    int Target() const;              // point type; -1 deletes

    QComboBox* SourceList() const { return source_; }
    QComboBox* TargetList() const { return target_; }

private:
    QComboBox* source_;
    QComboBox* target_;
};

}  // namespace kuvo
