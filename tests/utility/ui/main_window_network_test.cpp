#include "main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device_file.h"
#include "device_list.h"
#include "dialog_builder.h"
#include "globle_variable.h"
#include "pages.h"
#include "resources.h"
#include "ui_test_support.h"

// The main window on the host side of plcsim's default network: its first
// scans, the navigation table, input during a scan, and the device file on
// closing.

namespace {

using tesso::PageId;
using tesso::PageWork;
using tesso::ui::FindControl;

constexpr int kScanWaitMs = 30'000;  // only a guard against a hang

class MainWindowNetworkTest : public ::testing::Test {
protected:
    void SetUp() override { tesso::ui::Resources::Instance().UseOwn(); }

    // A window started on the network, its first scans done.
    std::unique_ptr<tesso::ui::MainWindow> StartedWindow() {
        auto window = std::make_unique<tesso::ui::MainWindow>();
        QSignalSpy started(window.get(), &tesso::ui::MainWindow::startUpFinished);
        window->Start(true);
        EXPECT_TRUE(started.wait(kScanWaitMs));
        return window;
    }

    // Clicks a button and waits until its page work is done.
    void Press(tesso::ui::MainWindow& window, int buttonId) {
        QSignalSpy finished(&window, &tesso::ui::MainWindow::navigationFinished);
        QTest::mouseClick(FindControl<QAbstractButton>(&window, buttonId), Qt::LeftButton);
        ASSERT_TRUE(finished.count() == 1 || finished.wait(kScanWaitMs));
    }

    tesso::ui::test::FreshProgramState m_State;
    tesso::ui::test::MessageLog m_Messages;
    tesso::ui::test::SimulatedHost m_Host;
};

// The window is there at once, busy, while the four pages open in their
// order; then it takes input. Without the capture permission it says so
// once, with the command.
TEST_F(MainWindowNetworkTest, AppearsAtOnceWhileThePagesOpenInOrder) {
    tesso::ui::MainWindow window;
    QSignalSpy opened(&window, &tesso::ui::MainWindow::pageOpened);
    QSignalSpy started(&window, &tesso::ui::MainWindow::startUpFinished);
    window.Start(false);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.Operations().IsBusy());
    EXPECT_EQ(QApplication::overrideCursor() != nullptr, true);
    ASSERT_TRUE(started.wait(kScanWaitMs));
    ASSERT_EQ(opened.count(), 4);
    const PageId order[] = {PageId::IconView, PageId::ListView, PageId::Configuration, PageId::Advanced};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opened.at(i).at(0).value<PageId>(), order[i]);
    EXPECT_FALSE(window.Operations().IsBusy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window.VisiblePage(), window.PageOf(PageId::IconView));
    EXPECT_EQ(window.BackgroundId(), 172);
    // The last scan's list: five adapters.
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 5);
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_TRUE(m_Messages.Texts()[0].contains("setcap cap_net_raw,cap_net_admin+ep "));
    EXPECT_TRUE(m_Messages.AllCaptionsAre("Tesso Utility"));
}

// Each button in turn: background, page, view buttons, blUIPage, and
// whether the network was scanned (plcsim saw requests).
TEST_F(MainWindowNetworkTest, NavigationTable) {
    std::unique_ptr<tesso::ui::MainWindow> window = StartedWindow();
    struct Row {
        const char* name;
        int button;
        int background;
        PageId page;
        bool viewButtons;
        bool uiPage;
        bool scans;
    };
    const Row rows[] = {
        {"Configuration", 1019, 150, PageId::Configuration, false, true, true},
        {"Advanced", 1020, 152, PageId::Advanced, false, true, true},
        {"Network opens the icon view", 1018, 172, PageId::IconView, true, true, true},
        {"List", 1022, 173, PageId::ListView, true, false, false},
        {"Network after List: the list view, no scan", 1018, 173, PageId::ListView, true, false, false},
        {"Configuration again", 1019, 150, PageId::Configuration, false, false, true},
        {"Network still opens the list view", 1018, 173, PageId::ListView, true, false, false},
        {"Icon", 1023, 172, PageId::IconView, true, true, true},
        {"Network after Icon refreshes the icon view", 1018, 172, PageId::IconView, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::size_t requestsBefore = m_Host.RequestCount();
        // The view buttons can be pressed only while they are shown.
        if (row.button == 1022 || row.button == 1023) {
            ASSERT_TRUE(FindControl(window.get(), row.button)->isVisible());
        }
        Press(*window, row.button);
        EXPECT_EQ(window->BackgroundId(), row.background);
        EXPECT_EQ(window->VisiblePage(), window->PageOf(row.page));
        EXPECT_EQ(FindControl(window.get(), 1022)->isVisible(), row.viewButtons);
        EXPECT_EQ(FindControl(window.get(), 1023)->isVisible(), row.viewButtons);
        EXPECT_EQ(CGlobleVariable::blUIPage, row.uiPage);
        EXPECT_EQ(m_Host.RequestCount() > requestsBefore, row.scans);
    }
    EXPECT_TRUE(m_Messages.Texts().empty());
}

// While a scan runs the window keeps painting; clicks and keys made then
// are dropped, not carried out afterwards.
TEST_F(MainWindowNetworkTest, PaintsDuringAScanAndDropsInputMadeMeanwhile) {
    std::unique_ptr<tesso::ui::MainWindow> window = StartedWindow();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);

    QSignalSpy finished(window.get(), &tesso::ui::MainWindow::navigationFinished);
    QTest::mouseClick(FindControl<QAbstractButton>(window.get(), 1019), Qt::LeftButton);
    ASSERT_TRUE(window->Operations().IsBusy());
    const int paintsBefore = counter.paints;
    const int droppedBefore = window->Operations().DiscardedInputEvents();
    // Meanwhile: a repaint asked for, a click on Advanced, the About button
    // pressed from the keyboard.
    window->update();
    QTest::qWait(50);
    const int paintsDuringScan = counter.paints - paintsBefore;
    QTest::mouseClick(FindControl<QAbstractButton>(window.get(), 1020), Qt::LeftButton);
    FindControl(window.get(), 1015)->setFocus();
    QTest::keyClick(FindControl(window.get(), 1015), Qt::Key_Space);
    EXPECT_TRUE(window->Operations().IsBusy());
    ASSERT_TRUE(finished.wait(kScanWaitMs));
    QTest::qWait(50);

    EXPECT_GT(paintsDuringScan, 0);
    EXPECT_GE(window->Operations().DiscardedInputEvents() - droppedBefore, 4);  // press, release, key down, up
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(window->VisiblePage(), window->PageOf(PageId::Configuration));
    EXPECT_EQ(window->BackgroundId(), 150);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Closing rewrites the device file from itself, in reverse order; two
// closings in a row leave it as it was.
TEST_F(MainWindowNetworkTest, ClosingTwiceKeepsTheDeviceFilesRecordOrder) {
    // study, desk, bedroom: records of adapters the scan finds too.
    const char* macs[] = {"00:1F:84:10:00:03", "00:1F:84:10:00:01", "00:1F:84:10:00:05"};
    const char* names[] = {"study", "desk", "bedroom"};
    TESSO_DEVICE* list = nullptr;
    for (int i = 2; i >= 0; --i) {
        TESSO_DEVICE* record = NewDeviceRecord();
        CopyToField(record->szMAC, macs[i]);
        CopyToField(record->szName, names[i]);
        record->nPriority = i;
        record->pNext = list;
        list = record;
    }
    const std::string original = FormatDeviceFile(list);
    ASSERT_EQ(WriteFileDeviceInfoAll(nullptr, list, m_State.DeviceFile().c_str()), 1);
    DeleteList(list);
    ASSERT_EQ(plctest::ReadFile(m_State.DeviceFile()), original);

    std::vector<std::string> afterEachClose;
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<tesso::ui::MainWindow> window = StartedWindow();
        window->close();
        EXPECT_FALSE(window->isVisible());
        afterEachClose.push_back(plctest::ReadFile(m_State.DeviceFile()));
    }
    EXPECT_NE(afterEachClose[0], original);
    EXPECT_LT(afterEachClose[0].find("bedroom"), afterEachClose[0].find("study"));
    EXPECT_EQ(afterEachClose[1], original);
}

}  // namespace
