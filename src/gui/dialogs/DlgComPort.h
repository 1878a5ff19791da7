#pragma once
#include <QDialog>
#include <QTimer>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kuvo {

class CKuvoDoc;
class CKuvoView;
class CRecording;

// "Serieller Port": records the positions of a GNSS receiver on a serial
// device into the project as a line, or averaged into single points. The
// recording itself is CRecording's; this window polls it from a timer and
// shows its texts. Modeless; closing it stops the recording and stores the
// port and the rate in the settings.
class CDlgComPort : public QDialog {
    Q_OBJECT
public:
    CDlgComPort(CKuvoDoc& doc, CKuvoView* view, QWidget* parent = nullptr);
    ~CDlgComPort() override;

    bool Recording() const;
    CRecording& Recorder() { return *recording_; }
    // One poll now, as the timer does.
    void Poll();
    // Hidden by its close box or Esc: the recording has stopped.
    bool Closed() const { return closed_; }

    QComboBox* PortList() const { return port_; }
    QComboBox* BaudList() const { return baud_; }
    QComboBox* RateList() const { return rate_; }
    QPushButton* StartButton() const { return start_; }
    QPlainTextEdit* LogEdit() const { return log_; }
    QLabel* CounterText() const { return counter_; }
    QComboBox* SolutionList() const { return solution_; }
    QLineEdit* HdopEdit() const { return hdop_; }
    QSpinBox* SatsBox() const { return sats_; }
    QLabel* WarningText() const { return warning_; }
    QComboBox* AverageList() const { return averageCount_; }
    QPushButton* AverageButton() const { return average_; }
    QLabel* AverageText() const { return averageText_; }
    QLabel* MessageText() const { return message_; }
    QCheckBox* FollowBox() const { return follow_; }

    void done(int result) override;

private:
    void FillPorts();
    void OnStartStop();
    void OnAverage();
    void ApplyGate();
    void ShowState();
    void StoreChoice();

    CKuvoDoc& doc_;
    CKuvoView* view_;
    std::unique_ptr<CRecording> recording_;
    QTimer timer_;
    bool closed_ = false;

    QComboBox* port_;
    QComboBox* baud_;
    QComboBox* rate_;
    QPushButton* start_;
    QCheckBox* follow_;
    QPlainTextEdit* log_;
    QLabel* counter_;
    QComboBox* solution_;
    QLineEdit* hdop_;
    QSpinBox* sats_;
    QLabel* warning_;
    QComboBox* averageCount_;
    QPushButton* average_;
    QLabel* averageText_;
    QLabel* message_;
};

}  // namespace kuvo
