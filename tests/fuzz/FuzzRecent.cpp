// The recent-file list (recent.ini, read through Qt's settings): whatever the
// file holds, it must give at most ten names, none empty, and the next file
// opened must rewrite it sound. This target needs Qt and so has no place in
// the core harness; the GUI suite keeps its recorded inputs.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/RecentFiles.h"

namespace {

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "kuvo fuzz: %s\n", what);
    std::abort();
}

bool Sound(const QStringList& files) {
    return files.size() <= kuvo::CRecentFiles::kMaxFiles && !files.contains(QString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    Check(folder.isValid(), "no temporary folder");
    // A new name each time: Qt caches settings files by name and would not
    // notice a rewrite within the same moment.
    static unsigned serial = 0;
    const QString path = folder.filePath(QStringLiteral("recent%1.ini").arg(++serial));
    {
        QFile f(path);
        Check(f.open(QIODevice::WriteOnly), "cannot write the input file");
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        kuvo::CRecentFiles recent(path);
        Check(Sound(recent.Files()), "the list read has more than ten or empty names");
        recent.Add(QStringLiteral("/feld/neu.prj"));
        const QStringList again = kuvo::CRecentFiles(path).Files();
        Check(again == recent.Files(), "the rewritten list reads back differently");
        Check(Sound(again) && again.front() == QStringLiteral("/feld/neu.prj"), "the rewritten list is not sound");
    }
    QFile::remove(path);
    return 0;
}
