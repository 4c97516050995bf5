/*
 * Implements the fixtures the UI tests share. MessageLog records each message's caption and text.
 * FreshProgramState points the program's global device file at a folder of the test's own and
 * clears the global device pointers. SimulatedHost starts the simulated network and enters its
 * host namespace, and OpenPage builds one page in a fixed-size dialog and finishes its opening
 * work. OpenPageTest builds state, messages and host as members before SetUp opens the page, so
 * the page's worker starts inside the host namespace.
 */
#include "ui_test_support.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QDialog>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_builder.h"
#include "globle_variable.h"
#include "operation_runner.h"
#include "pages.h"
#include "resources.h"
#include "plcmgmt.h"

namespace tesso::ui::test {

MessageLog::MessageLog()
    : m_Receiver([this](const QString& caption, const QString& text) {
          // Captions and texts are appended together, so the same index in both belongs to one
          // message.
          m_Captions.push_back(caption);
          m_Texts.push_back(text);
      }) {}

bool MessageLog::AllCaptionsAre(const QString& caption) const {
    for (const QString& each : m_Captions) {
        if (each != caption)
            return false;
    }
    // With no messages recorded this is true.
    return true;
}

// The previous device file name is kept so that the destructor can put it back.
FreshProgramState::FreshProgramState() : m_SavedDeviceFile(CGlobleVariable::pchfileName) {
    CGlobleVariable::pchfileName = DeviceFile();
    // Cleared so that the page starts with no device list, as the program does.
    CGlobleVariable::pDevice = nullptr;
    CGlobleVariable::pPreviousDevice = nullptr;
    CGlobleVariable::blUIPage = true;
    CGlobleVariable::nComboNicPos = 0;
}

FreshProgramState::~FreshProgramState() {
    CGlobleVariable::pchfileName = m_SavedDeviceFile;
}

SimulatedHost::SimulatedHost(const std::string& scenario)
    : m_Network(scenario), m_HostSide(m_Network.HostNamespace()) {
    // The tool folder gets only these two tools.
    m_Tools.LinkBuilt({"pcapdevs", "hpavkey"});
}

SimulatedHost::~SimulatedHost() {
    // The page in OpenPageTest is a later member, so it is destroyed before this closes the
    // library.
    plcmgmt_close();
}

OpenPage::OpenPage(PageId id) : m_Window(std::make_unique<QDialog>()) {
    // The dialog takes the main window's page size, converted from dialog units to pixels.
    m_Window->setFixedSize(HorizontalUnitsToPixels(kPageWidthUnits), VerticalUnitsToPixels(kPageHeightUnits));
    m_Operations = std::make_unique<OperationRunner>(m_Window.get());
    m_Page = CreatePage(id, *m_Operations, m_Window.get());
    m_Window->show();
    // The opening work runs on the worker and the second callable shows its result; waiting until
    // idle means the page is fully opened before the constructor returns.
    m_Operations->Run([this] { m_Page->RunOpening(); }, [this] { m_Page->ShowOpening(); });
    m_Operations->WaitUntilIdle();
    m_Window->activateWindow();
    // The window must be active so that keyboard input in the tests reaches the page.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_Window.get()));
}

OpenPage::~OpenPage() {
    // Pending work must finish before the runner is destroyed, because that work calls into the
    // page.
    m_Operations->WaitUntilIdle();
    m_Operations.reset();
    // The lists the page left in the shared state, kept as the main window
    // keeps them, before the next test starts from none.
    KeepReplacedDeviceList(CGlobleVariable::pDevice);
    // The previous list is kept separately only when it is a different list, so one list is never
    // kept twice.
    if (CGlobleVariable::pPreviousDevice != CGlobleVariable::pDevice)
        KeepReplacedDeviceList(CGlobleVariable::pPreviousDevice);
    CGlobleVariable::pDevice = nullptr;
    CGlobleVariable::pPreviousDevice = nullptr;
}

void OpenPageTest::SetUp() {
    Resources::Instance().UseOwn();
    m_Open = std::make_unique<OpenPage>(m_Page);
}

QWidget& OpenPageTest::Page() {
    return m_Open->Get();
}

void OpenPageTest::ClickRowWith(int listId, int column, const QString& text) {
    auto* list = Control<QTableWidget>(listId);
    ASSERT_NE(list, nullptr);
    // RowWithCell gives -1 when no row matches, and the assert then prints the text looked for.
    const int row = RowWithCell(*list, column, text);
    ASSERT_GE(row, 0) << text.toStdString();
    ClickRow(*list, row);
}

void OpenPageTest::Press(int buttonId) {
    QTest::mouseClick(Control<QAbstractButton>(buttonId), Qt::LeftButton);
    // Waiting until idle lets the test see the results of the work the click started.
    m_Open->Operations().WaitUntilIdle();
}

void ClickRow(QTableWidget& list, int row) {
    // Clicks the centre of the row's first cell, in the viewport coordinates that visualRect uses.
    const QRect cell = list.visualRect(list.model()->index(row, 0));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

int RowWithCell(const QTableWidget& list, int column, const QString& text) {
    for (int row = 0; row < list.rowCount(); ++row) {
        // A cell with no item is skipped rather than read.
        if (list.item(row, column) != nullptr && list.item(row, column)->text() == text)
            return row;
    }
    return -1;
}

}  // namespace tesso::ui::test
