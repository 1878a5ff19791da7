// How an import reads its file: a large file is tried at its beginning
// first, and one that is not of the format there is not read whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "doc/Ui.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

// What the readers below were given.
std::vector<std::size_t> given;

oReadResult RefusingReader(std::string_view bytes, const oReadOptions&, CFlaeche&) {
    given.push_back(bytes.size());
    return {kReadWrongKind, "\n\nKeine Testdatei !", 1};
}

oReadResult AcceptingReader(std::string_view bytes, const oReadOptions&, CFlaeche& into) {
    given.push_back(bytes.size());
    // A list format: any line gives a point, no line none.
    if (!bytes.empty()) {
        oPunkt p;
        p.x = 13.4, p.y = 52.1;
        into.AddPoint(p);
    }
    return {};
}

class ImportTrial : public ::testing::Test {
protected:
    // A sparse file of zero bytes.
    std::string Sparse(const std::string& name, std::uintmax_t size) {
        const std::string path = tmp_.File(name);
        std::ofstream(path, std::ios::binary).close();
        std::filesystem::resize_file(path, size);
        return path;
    }
    bool Import(ReaderFn reader, const std::string& path) {
        given.clear();
        return RunImport(doc_, reader, path, {}, {});
    }

    basetest::TempDir tmp_;
    oAppState app_;
    CSilentUi ui_;
    CKuvoDoc doc_{app_, ui_};
};

TEST_F(ImportTrial, ALargeFileThatIsNotOfTheFormatIsReadOnlyAtItsBeginning) {
    EXPECT_FALSE(Import(RefusingReader, Sparse("gross.gpx", 64u << 20)));
    EXPECT_EQ(given, std::vector<std::size_t>{kTrialBytes});
    EXPECT_EQ(doc_.project.Count(), 0);
}

TEST_F(ImportTrial, ALargeFileOfTheFormatIsReadWholeAfterItsBeginning) {
    const std::size_t size = kTrialBytes + 5;
    EXPECT_TRUE(Import(AcceptingReader, Sparse("gross.gpx", size)));
    EXPECT_EQ(given, (std::vector<std::size_t>{kTrialBytes, size}));
    EXPECT_EQ(doc_.project.Count(), 1) << "the trial's points stay out of the project";
}

TEST_F(ImportTrial, ASmallFileIsReadOnceAndAnEmptyOneIsReportedEvenWhenItsReaderTakesIt) {
    EXPECT_TRUE(Import(AcceptingReader, Sparse("klein.csv", kTrialBytes)));
    EXPECT_EQ(given, std::vector<std::size_t>{kTrialBytes});
    EXPECT_FALSE(Import(AcceptingReader, Sparse("leer.csv", 0)));
    EXPECT_EQ(doc_.project.Count(), 1);
}

}  // namespace
}  // namespace kuvo
