// What the program's tests share: the messages the program showed, a device
// file of their own, and the program on the host side of a simulated
// network.
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_builder.h"
#include "message_box.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"
#include "utility/tool_folder.h"

#include "navigation.h"

class QDialog;
class QTableWidget;

namespace tesso::ui {
class OperationRunner;
class Page;
}

namespace tesso::ui::test {

// Takes every message box of the program while it lives.
class MessageLog {
public:
    MessageLog();
    const std::vector<QString>& Texts() const { return m_Texts; }
    // The captions of every message so far are the application's title.
    bool AllCaptionsAre(const QString& caption) const;

private:
    std::vector<QString> m_Texts;
    std::vector<QString> m_Captions;
    ScopedMessageReceiver m_Receiver;
};

// The device file in a folder of its own for one test, and the shared
// state as the program starts with it.
class FreshProgramState {
public:
    FreshProgramState();
    ~FreshProgramState();
    std::string DeviceFile() const { return m_Folder.File("plc.data"); }

private:
    plctest::TempDir m_Folder;
    std::string m_SavedDeviceFile;
};

// plcsim with a scenario, this thread in the host namespace (so the
// window's worker thread, started afterwards, is there too), and a tool
// folder of our pcapdevs and hpavkey.
class SimulatedHost {
public:
    explicit SimulatedHost(const std::string& scenario = plctest::SourcePath("tools/plcsim/scenarios/default.json"));
    ~SimulatedHost();

    // Request lines plcsim has logged so far.
    std::size_t RequestCount() const { return m_Network.ReadRequests().size(); }
    // Request lines of one message type, oldest first.
    std::vector<nlohmann::json> Requests(unsigned short mmtype) const { return m_Network.ReadRequests(mmtype); }

private:
    utilitytest::ScopedToolFolder m_Tools;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
};

// One page of the main window on its own, opened (its opening work done on
// the worker) in a dialog of the main window's kind, shown and active so
// that it takes the keyboard focus. Quicker than the whole window, whose
// four pages each scan the network first.
class OpenPage {
public:
    explicit OpenPage(PageId id);
    ~OpenPage();

    QDialog& Window() { return *m_Window; }
    Page& Get() { return *m_Page; }
    OperationRunner& Operations() { return *m_Operations; }

private:
    std::unique_ptr<QDialog> m_Window;
    std::unique_ptr<OperationRunner> m_Operations;
    Page* m_Page = nullptr;  // owned by m_Window
};

// A test of one page on plcsim's default network: the program's state,
// its messages, the network, and the page opened.
class OpenPageTest : public ::testing::Test {
protected:
    explicit OpenPageTest(PageId page) : m_Page(page) {}
    void SetUp() override;

    QWidget& Page();
    // The page's control of that id (a test failure when there is none).
    template <typename T = QWidget>
    T* Control(int id) {
        T* control = FindControl<T>(&Page(), id);
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // Clicks the row of the report list listId whose column shows text.
    void ClickRowWith(int listId, int column, const QString& text);
    // Clicks a button and waits for the work it started on the worker.
    void Press(int buttonId);

    FreshProgramState m_State;
    MessageLog m_Messages;
    SimulatedHost m_Host;
    std::unique_ptr<OpenPage> m_Open;

private:
    PageId m_Page;
};

// A left click on the middle of a report list's row, as the user makes it.
void ClickRow(QTableWidget& list, int row);
// The first row whose cell in column reads text; -1 when none does.
int RowWithCell(const QTableWidget& list, int column, const QString& text);

}  // namespace tesso::ui::test
