#include <gtest/gtest.h>

#include <QMdiArea>
#include <QStatusBar>

#include "app/MainFrame.h"

namespace kuvo {
namespace {

TEST(MainWindow, OpensTitledKuvoWithAnEmptyWorkspace) {
    CMainFrame frame;
    frame.show();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kuvo"));
    auto* mdi = qobject_cast<QMdiArea*>(frame.centralWidget());
    ASSERT_NE(mdi, nullptr);
    EXPECT_TRUE(mdi->subWindowList().isEmpty());
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("Bereit"));
}

}  // namespace
}  // namespace kuvo
