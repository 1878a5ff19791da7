#pragma once
// What the window tests share: a settings folder of their own, small project
// files, and a hand that answers the dialogs the program opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/GuiText.h"
#include "doc/AppState.h"
#include "model/Flaeche.h"
#include "model/PointTypes.h"
#include "model/ProjectFile.h"
#include "mapview/TileServers.h"

namespace kuvo::test {

// A settings folder for one test (kuvo.ini and the recent files live
// there), and the application state a fresh start would have.
class CTempConfig {
public:
    CTempConfig() : old_(qgetenv("KUVO_CONFIG_DIR")) {
        qputenv("KUVO_CONFIG_DIR", QFile::encodeName(dir_.path()));
        // The tile servers keep their names, but every tile is asked of a
        // closed port on this machine: a geographic map in a test never
        // reaches the internet.
        QFile csv(Path(QStringLiteral("OSM.csv")));
        if (csv.open(QIODevice::WriteOnly))
            for (const oTileServer& s : BuiltInServerTable().rows)
                csv.write(QByteArray::fromStdString(
                    s.serverName + ";" + s.shortName + ";http://127.0.0.1:9/%z/%x/%y.png;" + s.extension + ";" +
                    std::to_string(s.minZoom) + ";" + std::to_string(s.maxZoom) + "\n"));
    }
    ~CTempConfig() { qputenv("KUVO_CONFIG_DIR", old_); }
    CTempConfig(const CTempConfig&) = delete;
    CTempConfig& operator=(const CTempConfig&) = delete;

    QString Path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

struct oTestPoint {
    double x, y;
    int type;
    const char* name;
};

// Writes a Gauss-Krüger project file with the given title and points.
inline QString WriteTestProject(const QString& path, const char* title, std::initializer_list<oTestPoint> points) {
    CFlaeche f;
    f.koorType = kGaussKrueger;
    f.meridian = 9;
    f.titel = title;
    for (const oTestPoint& t : points) {
        oPunkt p;
        p.x = t.x;
        p.y = t.y;
        p.type = t.type;
        p.name = t.name;
        p.height = 100;
        f.AddPoint(p);
    }
    f.Recompute(Remeasure::kExtentAndFigures);
    EXPECT_EQ(WriteProject(f, ToPath(path), kProjectVersion, oSettings{}), 1) << path.toStdString();
    return path;
}

// Three single points in a row, 10 m apart.
inline QString WriteThreePoints(const QString& path, const char* title = "Feld") {
    return WriteTestProject(path, title,
                            {{3500000, 5800000, kTypeSingle, "A"},
                             {3500010, 5800000, kTypeSingle, "B"},
                             {3500020, 5800000, kTypeSingle, "C"}});
}

// Answers the modal dialogs that open from now on, one step per dialog, in
// order. A dialog that no step expects is closed after a while, so a test
// fails instead of hanging.
class CDialogScript {
public:
    using Step = std::function<void(QDialog*)>;

    explicit CDialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }

    int Answered() const { return static_cast<int>(next_); }
    int Unexpected() const { return unexpected_; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == last_) return;
        if (next_ < steps_.size()) {
            last_ = dialog;
            steps_[next_++](dialog);
            return;
        }
        if (!overdue_.isForever() && overdue_.hasExpired()) {
            ++unexpected_;
            last_ = dialog;
            dialog->reject();
            overdue_ = QDeadlineTimer(QDeadlineTimer::Forever);
        } else if (overdue_.isForever()) {
            overdue_ = QDeadlineTimer(20000);
        }
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    int unexpected_ = 0;
    QPointer<QDialog> last_;
    QDeadlineTimer overdue_{QDeadlineTimer::Forever};
    QTimer timer_;
};

// Lets queued work (drops, deferred closes) happen.
inline void Settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

}  // namespace kuvo::test
