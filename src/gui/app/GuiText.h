#pragma once
// Where the core's texts meet Qt. Core texts are code page 1252 bytes; file
// paths are the bytes the file system uses, so they go through Qt's file name
// codec instead.
#include <QString>
#include <QStringList>
#include <string>

namespace kuvo {

QString FromCp(const std::string& cp1252);
std::string ToCp(const QString& text);

QString FromPath(const std::string& path);
std::string ToPath(const QString& path);

// The file dialog filters "Name (*.ext)|*.ext|...|" as Qt name filters.
// Each keeps its name for display (the dialog hides what follows it) and
// matches upper-case extensions too, as files from Windows devices have them;
// "*.*" matches every file.
QStringList QtFilters(const std::string& filter);

// A message as one status bar line: without the leading line breaks and
// blanks that centre it in the message dialog.
QString StatusLine(const QString& message);

}  // namespace kuvo
