#pragma once
// A main window with one map of three single points ("Feld.prj": A, B and C
// 10 m apart), painted once, for the tests that work on the map.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "GuiTestSupport.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "doc/KuvoDoc.h"
#include "view/KuvoView.h"

namespace kuvo::test {

class MapWindow : public ::testing::Test {
protected:
    void SetUp() override {
        frame.resize(1000, 700);
        frame.show();
        doc = frame.OpenDocumentFile(test::WriteThreePoints(config.Path(QStringLiteral("Feld.prj"))));
        ASSERT_NE(doc, nullptr);
        view = frame.ChildFrames().at(0)->View();
        view->grab();  // one paint
        test::Settle();
    }

    QMenu* ScaleMenu() const {
        for (QAction* top : frame.menuBar()->actions())
            if (QMenu* m = top->menu())
                for (QAction* a : m->actions())
                    if (a->menu() && a->text() == QStringLiteral("Maßstab")) return a->menu();
        return nullptr;
    }

    // Where point i is on the screen.
    QPoint PixelOf(int i) const {
        const oPunkt& p = doc->project.Points()[static_cast<std::size_t>(i)];
        int x, y;
        view->Renderer().tf.WorldToScreen(p.x, p.y, x, y);
        return {x, y};
    }

    CTempConfig config;
    CMainFrame frame;
    CKuvoDoc* doc = nullptr;
    CKuvoView* view = nullptr;
};

}  // namespace kuvo::test
