// What `cmake --install` puts on the desktop: program, menu entry, icon and
// the project file type, so that a file manager opens projects with Kuvo.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>

namespace {

// Parses key=value lines into a map; a key seen twice keeps its last value, and an unreadable file
// yields an empty map, so the lookups below compare empty strings and fail instead of crashing.
std::map<QString, QString> DesktopEntry(const QString& path) {
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips section headers such as "[Desktop Entry]" and any line that starts with
        // '='; "Exec=kuvo %F" gives key "Exec" and value "kuvo %F".
        if (eq > 0) keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

// The type and glob the shared-mime-info file declares.
std::pair<QString, QString> MimeType(const QString& path) {
    // An unreadable file returns two empty strings, so both checks on the type and the glob fail.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader xml(&file);
    QString type, glob;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // If several elements match, the last one read wins.
        if (xml.name() == QLatin1String("mime-type")) type = xml.attributes().value(QLatin1String("type")).toString();
        if (xml.name() == QLatin1String("glob")) glob = xml.attributes().value(QLatin1String("pattern")).toString();
    }
    // A parse error fails the test, but whatever was read before it is still returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return {type, glob};
}

TEST(Installation, PutsProgramMenuEntryIconAndProjectFileTypeInPlace) {
    QTemporaryDir prefix;
    QProcess install;
    // Installs into a temporary prefix that is deleted when the test ends, so nothing is left in
    // the real system.
    install.start(QStringLiteral(KUVO_CMAKE), {QStringLiteral("--install"), QStringLiteral(KUVO_BUILD_DIR),
                                               QStringLiteral("--prefix"), prefix.path()});
    // Waits up to 300000 ms, five minutes, before failing.
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString share = prefix.filePath(QStringLiteral("share/"));
    for (const char* file :
         {"applications/kuvo.desktop", "mime/packages/kuvo.xml", "icons/hicolor/scalable/apps/kuvo.svg",
          "icons/hicolor/48x48/apps/kuvo.png", "icons/hicolor/256x256/apps/kuvo.png",
          "icons/hicolor/48x48/mimetypes/application-x-kuvo-project.png"})
        EXPECT_TRUE(QFile::exists(share + QString::fromUtf8(file))) << file;
    EXPECT_TRUE(QFile::exists(prefix.filePath(QStringLiteral("bin/kuvo"))));

    const auto [type, glob] = MimeType(share + QStringLiteral("mime/packages/kuvo.xml"));
    EXPECT_EQ(type, QStringLiteral("application/x-kuvo-project"));
    EXPECT_EQ(glob, QStringLiteral("*.prj"));

    std::map<QString, QString> entry = DesktopEntry(share + QStringLiteral("applications/kuvo.desktop"));
    EXPECT_EQ(entry[QStringLiteral("Type")], QStringLiteral("Application"));
    // A field code after the program name lets the file manager pass the chosen project file.
    EXPECT_TRUE(entry[QStringLiteral("Exec")].startsWith(QStringLiteral("kuvo %")))
        << entry[QStringLiteral("Exec")].toStdString();
    EXPECT_EQ(entry[QStringLiteral("Icon")], QStringLiteral("kuvo"));
    EXPECT_TRUE(entry[QStringLiteral("MimeType")].split(QLatin1Char(';')).contains(type));

    // Where the database tool exists, the install has registered the type.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        QFile globs(share + QStringLiteral("mime/globs2"));
        ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
        // Lines in globs2 read weight:type:pattern, so matching ":type:pattern" holds for any
        // weight.
        EXPECT_TRUE(globs.readAll().contains(":application/x-kuvo-project:*.prj"));
    }
}

}  // namespace
