#pragma once
// The real-world sample files of other GNSS tools live in the shared folder
// beside the checkout, not in the project (their licences are not ours). A
// clone elsewhere has none: the tests that read them skip, saying why.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kuvo::test {

// The folder of one kind of samples ("gpx", "kml", ...).
inline std::string RealWorldFolder(const std::string& kind) {
    return std::string(KUVO_SHARED_DIR) + "/testdata/realworld/" + kind;
}

}  // namespace kuvo::test

// Skips the calling test when the samples of `kind` are not there.
#define KUVO_SKIP_WITHOUT_REALWORLD(kind)                                                                   \
    do {                                                                                                    \
        if (!std::filesystem::is_directory(::kuvo::test::RealWorldFolder(kind)))                            \
            GTEST_SKIP() << "the real-world samples are not there (" << ::kuvo::test::RealWorldFolder(kind) \
                         << "): they are read from the shared folder beside the checkout";                  \
    } while (false)
