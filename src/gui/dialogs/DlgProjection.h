#pragma once
#include <QDialog>

class QLineEdit;

namespace kuvo {

// "Projektion": the name, distance and direction of a point set off from
// another one.
class CDlgProjection : public QDialog {
    Q_OBJECT
public:
    explicit CDlgProjection(const QString& defaultName, QWidget* parent = nullptr);

    QString Name() const;
    double Distance() const;   // metres; 0 when no number was typed
    double Direction() const;  // degrees clockwise from north

    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* DistanceEdit() const { return distance_; }
    QLineEdit* DirectionEdit() const { return direction_; }

private:
    QLineEdit* name_;
    QLineEdit* distance_;
    QLineEdit* direction_;
};

// The number a text starts with, a decimal comma read as a point; 0 when
// there is none.
double LeadingNumber(const QString& text);

}  // namespace kuvo
