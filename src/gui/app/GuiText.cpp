/*
 * Converts texts between the core's code page 1252 strings, file-system path bytes and QString,
 * and turns the core's "|"-separated file filters into Qt name filters.
 */
#include "app/GuiText.h"

#include <QFile>

#include "base/CodePage.h"

namespace kuvo {

QString FromCp(const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)); }

std::string ToCp(const QString& text) { return Utf8ToCp1252(text.toStdString()); }

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList QtFilters(const std::string& filter) {
    const QStringList parts = FromCp(filter).split(QLatin1Char('|'));
    QStringList result;
    // Parts come in pairs of name and patterns; an odd part left at the end is dropped.
    // "Projekt|*.prj||" splits into "Projekt", "*.prj", "", "", and the empty name of the second
    // pair ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        if (name.isEmpty()) break;
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // A catch-all pattern replaces everything collected so far, so "*.prj;*.*" becomes
            // "*".
            if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) {
                patterns = {QStringLiteral("*")};
                break;
            }
            patterns << pattern.toLower();
            // "*.prj" adds "*.prj" and "*.PRJ"; a pattern without letters, such as "*", is added
            // only once.
            if (pattern.toUpper() != pattern.toLower()) patterns << pattern.toUpper();
        }
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        patterns.removeDuplicates();
        result << name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

QString StatusLine(const QString& message) { return message.simplified(); }

}  // namespace kuvo
