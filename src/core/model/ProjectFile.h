#pragma once
// The project file (.prj): the program's own binary storage of a project.
// Every generation is read, from the 18-byte records of the old handheld
// field computers to version 4.2; only version 4.2 is written.
#include <cstddef>
#include <string>

#include "base/Settings.h"
#include "model/Flaeche.h"
#include "model/Punkt.h"
#include "base/Progress.h"

namespace kuvo {

constexpr float kProjectVersion = 4.2f;

// Reads the file into `target`, which the caller has reset; the points are
// appended in file order. The project's data beyond the header records
// (farm, district, plot, registration number, the rest of a long title,
// target area, tolerance rule) stand behind the points' end mark. The version 4 header records also update `display`
// ($OPT1, $OPT2, $COL1, $FAKTOR, $LAYER); `layerChanged` is set when $LAYER
// named another existing layer file, whose path `display.Layer` then holds.
// Returns 1, -1 when the file cannot be opened, -2 when it is no project file
// (then neither `target` nor `display` changed). A file that ends early or
// holds a damaged point record keeps the points before it and still returns
// 1; `warning` then gets a note for the user (code page 1252), else "".
int ReadProject(CFlaeche& target, const std::string& path, oSettings& display, bool& layerChanged,
                std::string* warning = nullptr);

// The note for a file that ends before it should, after `pointsRead` points
// (code page 1252): "Datei unvollst\xE4ndig: nach %d Punkten abgebrochen". The
// exchange formats that can tell a cut file say it in the same words.
std::string TruncatedFileText(int pointsRead);

// Writes version 4.2 whatever `version` says: the layout is 4.2, and another
// number in the first record would make the reader shift the point types.
// Sets `source.tolCode` from its rule and an empty `datum` to today. The file
// is replaced only when everything was written; returns 1, or 0 with the old
// file untouched and, when `error` is given, the errno of the failure in it.
int WriteProject(CFlaeche& source, const std::string& path, float version, const oSettings& display,
                 IProgress* ui = nullptr, int* error = nullptr);

// The tolerance rule stored as its code in files of versions 2.4 to 3.x.
int ToleranceModeFromCode(float code);

// Longest version 4 point record: 9 + 80 + 43 bytes.
constexpr std::size_t kMaxPointRecord = kCodeLength + kNameLength + 43;

// The version 4 record of a point as the writer stores it, length byte first
// (without the next record's length byte). `out` holds kMaxPointRecord bytes.
// Returns the record length L.
std::size_t EncodePointRecord(const oPunkt& p, unsigned char* out);

}  // namespace kuvo
