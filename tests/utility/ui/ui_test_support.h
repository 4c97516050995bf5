// What the program's tests share: the messages the program showed, a device
// file of their own, and the program on the host side of a simulated
// network.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "message_box.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"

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

private:
    plctest::TempDir m_Tools;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
    tesso::ToolRunner::Settings m_Saved;
};

}  // namespace tesso::ui::test
