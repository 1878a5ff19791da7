#pragma once
// NMEA 0183 logs written by receivers and logging tools.
#include <string_view>

#include "formats/FormatIo.h"

namespace kuvo {

// Appends every usable $GPGGA and $GPGLL position of the log as a line point
// (a new line after a pause of more than a minute or at midnight) and marks
// the last position with a red circle named "Last". The points take the
// file's date, which also becomes the project's date. A logger may still be
// writing the file: what the bytes hold is read. Lines that are no sentence
// and sentences whose checksum fails are counted as unreadable and skipped.
oReadResult ReadNmeaLog(std::string_view bytes, const oReadOptions& options, CFlaeche& into);

}  // namespace kuvo
