#pragma once
// What the exchange-format readers say of a file cut off before its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "formats/FormatIo.h"
#include "support/RealWorld.h"
#include "support/TestFiles.h"

namespace kuvo::test {

// The words of a cut project file, laid out like the readers' other
// messages, with the points kept from this file.
inline std::string CutMessage(int points) {
    return "\n\n              Datei unvollst\xE4ndig: nach " + std::to_string(points) + " Punkten abgebrochen";
}

// The number of a text's last line, where a cut file ends.
inline std::size_t LastLine(const std::string& text) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() == '\n' ? breaks : breaks + 1;
}

// Reads every real-world sample of `kind` (files ending in ".<kind>") whole,
// cut after 100 bytes and cut in half: whole without a note; cut, either
// refused as not of the kind (with `wrongKind`) or read with the note and a
// line, never silently. Returns the number of samples.
inline int ExpectCutSamplesNeverReadSilently(const std::string& kind, ReaderFn reader, const std::string& wrongKind) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RealWorldFolder(kind))) {
        if (entry.path().extension() != "." + kind) continue;
        ++files;
        const std::string bytes = basetest::ReadBytes(entry.path().string());
        for (const std::size_t cut : {std::size_t{100}, bytes.size() / 2, bytes.size()}) {
            SCOPED_TRACE(entry.path().filename().string() + " cut at " + std::to_string(cut));
            CFlaeche f;
            f.koorType = kGeographic;
            const oReadResult r = reader(std::string_view(bytes).substr(0, cut), oReadOptions{}, f);
            if (cut >= bytes.size()) {
                EXPECT_EQ(r.status, kReadOk);
                EXPECT_EQ(r.message, "");
            } else if (r.status == kReadOk) {
                EXPECT_EQ(r.message, CutMessage(f.Count()));
                EXPECT_GT(r.line, 0u);
            } else {
                EXPECT_EQ(r.status, kReadWrongKind);
                EXPECT_EQ(r.message, wrongKind);
            }
        }
    }
    return files;
}

}  // namespace kuvo::test
