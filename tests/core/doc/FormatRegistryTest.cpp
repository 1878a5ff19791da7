// The registry is the one list the menus, the file dialogs, the open
// dispatch and the batch program are built from; a row that points nowhere
// would show a menu item that does nothing or a format that cannot be used.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "doc/AppState.h"
#include "doc/FormatCommands.h"
#include "doc/KuvoDoc.h"
#include "formats/Registry.h"
#include "support/ScriptedUi.h"
#include "support/TestFiles.h"

namespace kuvo {
namespace {

TEST(FormatRegistry, EveryMenuRowHasItsFormatFilterAndCommand) {
    basetest::TempDir tmp;
    basetest::ScopedEnv config{"KUVO_CONFIG_DIR", tmp.File("config")};
    oAppState app;
    std::set<int> ids;
    for (const oFormatCommand& c : FormatCommands()) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(ids.insert(c.id).second) << "id used twice";
        const FormatEntry* format = FindFormat(c.extension);
        ASSERT_NE(format, nullptr) << c.extension;
        if (c.menu == FormatMenu::Import)
            EXPECT_NE(format->reader, nullptr);
        else
            EXPECT_NE(format->writer, nullptr);
        const std::string filter = c.filter;
        EXPECT_NE(filter.find("Alle Dateien (*.*)|*.*|"), std::string::npos) << filter;

        // The user cancels at the first question or file dialog; the project
        // must be as it was.
        test::ScriptedUi ui;
        CKuvoDoc doc(app, ui);
        doc.project.AddPoint(oPunkt{});
        EXPECT_TRUE(RunFormatCommand(doc, c.id));
        EXPECT_EQ(doc.project.Count(), 1);
        EXPECT_FALSE(doc.IsModified());
    }
    test::ScriptedUi ui;
    CKuvoDoc doc(app, ui);
    EXPECT_FALSE(RunFormatCommand(doc, 1));
}

// Every format is reachable: a reader or a writer, options only where it
// writes, and no extension claimed by two rows.
TEST(FormatRegistry, EveryFormatReadsOrWritesAndOwnsItsExtensions) {
    std::set<std::string> seen;
    for (const FormatEntry& f : Formats()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(f.reader || f.writer);
        if (!f.writer) {
            EXPECT_TRUE(f.options.empty());
        }
        if (f.opens || f.reloads) {
            EXPECT_NE(f.reader, nullptr);
        }
        std::string list = f.extensions;
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t blank = list.find(' ', at);
            const std::string ext = list.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
            EXPECT_TRUE(seen.insert(ext).second) << ext;
            EXPECT_EQ(FindFormat(ext), &f) << ext;
            at = blank == std::string::npos ? list.size() : blank + 1;
        }
    }
}

}  // namespace
}  // namespace kuvo
