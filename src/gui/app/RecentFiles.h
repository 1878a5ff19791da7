#pragma once
#include <QString>
#include <QStringList>

namespace kuvo {

// The files opened or saved last, newest first, kept beside the settings
// file (kuvo.ini is rewritten as a whole and has no place for them).
class CRecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    // Reads the list from `file`.
    explicit CRecentFiles(const QString& file);

    const QStringList& Files() const { return files_; }
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store() const;

    QString file_;
    QStringList files_;
};

}  // namespace kuvo
