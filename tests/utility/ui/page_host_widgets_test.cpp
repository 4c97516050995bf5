#include "page_host_widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dialog_builder.h"
#include "operation_runner.h"

// The widget host's calls for the network views and the panes, on a page
// of a few controls.

namespace {

using tesso::ui::WidgetPageHost;

constexpr tesso::ui::ControlTemplate kControls[] = {
    {1, tesso::ui::ControlKind::Picture, 0, 0, 32, 22, 0, "Picture"},
    {2, tesso::ui::ControlKind::PushButton, 0, 30, 40, 10, 0, "Button"},
};
constexpr tesso::ui::DialogTemplate kTemplate{900, 100, 50, 0, kControls};

class PageHostWidgetsTest : public ::testing::Test {
protected:
    PageHostWidgetsTest() { tesso::ui::BuildFromTemplate(&m_Page, kTemplate); }

    QWidget m_Page;
    WidgetPageHost m_Host{&m_Page};
};

// A timer ticks into the handler until stopped; a stopped timer starts
// again with its id.
TEST_F(PageHostWidgetsTest, TimersCallTheHandlerUntilStopped) {
    std::vector<int> ticks;
    m_Host.SetTimerHandler([&ticks](int timerId) { ticks.push_back(timerId); });
    m_Host.StartTimer(7, 0);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 5000);
    m_Host.StopTimer(7);
    const std::size_t stoppedAt = ticks.size();
    QTest::qWait(20);
    EXPECT_EQ(ticks.size(), stoppedAt);
    EXPECT_EQ(ticks.front(), 7);
    m_Host.StopTimer(8);  // never started: nothing happens
    m_Host.StartTimer(7, 0);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() > stoppedAt, 5000);
    m_Host.StopTimer(7);
}

// Busy while an operation of the runner runs, also asked from that
// operation's worker thread; not busy without a runner.
TEST_F(PageHostWidgetsTest, OperationRunningFollowsTheRunner) {
    EXPECT_FALSE(m_Host.IsOperationRunning());
    tesso::ui::OperationRunner runner(&m_Page);
    m_Host.SetOperationRunner(&runner);
    EXPECT_FALSE(m_Host.IsOperationRunning());
    std::atomic<bool> seenBusy = false;
    runner.Run([this, &seenBusy] { seenBusy = m_Host.IsOperationRunning(); });
    runner.WaitUntilIdle();
    EXPECT_TRUE(seenBusy);
    EXPECT_FALSE(m_Host.IsOperationRunning());
}

// Tips: markup text that opens no tag is shown as written, never as rich
// text of its own; an empty tip removes tip and colours. Picture files are
// plain names of the image folder: a path reads nothing. The title is
// UTF-8.
TEST_F(PageHostWidgetsTest, TipsPictureFilesAndTitleAreSafe) {
    m_Host.SetToolTip(2, "<font color=blue>a<b>&amp;<img src=x></font>");
    auto* button = tesso::ui::FindControl<QAbstractButton>(&m_Page, 2);
    QTextDocument tip;
    tip.setHtml(button->toolTip());
    EXPECT_EQ(tip.toPlainText(), "a<b>&amp;<img src=x>");
    EXPECT_FALSE(button->styleSheet().isEmpty());
    m_Host.SetToolTip(2, "");
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_TRUE(button->styleSheet().isEmpty());

    auto* picture = tesso::ui::FindControl<QLabel>(&m_Page, 1);
    for (const char* name : {"../image/remote_bg_green.bmp", "/etc/passwd", ""}) {
        SCOPED_TRACE(name);
        m_Host.SetPictureFile(1, name);
        EXPECT_TRUE(picture->pixmap().isNull());
    }
    m_Host.SetDialogTitle("Device Information \xD0\x98");
    EXPECT_EQ(m_Page.windowTitle(), QString::fromUtf8("Device Information \xD0\x98"));
    m_Host.RedrawArea(10, 10, 10, 5);  // empty: nothing to redraw
    m_Host.ShowControl(99, true);      // no such control
}

}  // namespace
