/*
 * Keeps the recent-file list in an INI file under one key, newest first and capped at kMaxFiles,
 * and writes it back whenever Add or a Remove that found the path changes it.
 */
#include "app/RecentFiles.h"

#include <QSettings>

namespace kuvo {

namespace {
const QString kKey = QStringLiteral("Recent/Files");
}

CRecentFiles::CRecentFiles(const QString& file) : file_(file) {
    files_ = QSettings(file_, QSettings::IniFormat).value(kKey).toStringList();
    // Empty entries and any excess in the stored file are dropped on load, without rewriting the
    // file.
    files_.removeAll(QString());
    while (files_.size() > kMaxFiles) files_.removeLast();
}

void CRecentFiles::Add(const QString& path) {
    // Removing first moves a duplicate to the front instead of listing it twice; with ten entries
    // already, a new path pushes out the oldest.
    files_.removeAll(path);
    files_.prepend(path);
    while (files_.size() > kMaxFiles) files_.removeLast();
    Store();
}

void CRecentFiles::Remove(const QString& path) {
    // Store runs only when the path was actually present.
    if (files_.removeAll(path) > 0) Store();
}

void CRecentFiles::Store() const {
    QSettings settings(file_, QSettings::IniFormat);
    settings.setValue(kKey, files_);
}

}  // namespace kuvo
