#include "ui_test_support.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "globle_variable.h"
#include "plcmgmt.h"

namespace tesso::ui::test {

MessageLog::MessageLog()
    : m_Receiver([this](const QString& caption, const QString& text) {
          m_Captions.push_back(caption);
          m_Texts.push_back(text);
      }) {}

bool MessageLog::AllCaptionsAre(const QString& caption) const {
    for (const QString& each : m_Captions) {
        if (each != caption)
            return false;
    }
    return true;
}

FreshProgramState::FreshProgramState() : m_SavedDeviceFile(CGlobleVariable::pchfileName) {
    CGlobleVariable::pchfileName = DeviceFile();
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
    m_Saved = tesso::DefaultToolRunner().Configuration();
    const tesso::ToolRunner builtTools;
    for (const char* tool : {"pcapdevs", "hpavkey"}) {
        const std::string path = builtTools.Locate(tool);
        EXPECT_FALSE(path.empty()) << tool;
        EXPECT_EQ(::symlink(path.c_str(), m_Tools.File(tool).c_str()), 0);
    }
    tesso::DefaultToolRunner().Configuration().toolFolders = {m_Tools.Path()};
    tesso::DefaultToolRunner().Configuration().searchPath = "";
}

SimulatedHost::~SimulatedHost() {
    plcmgmt_close();
    tesso::DefaultToolRunner().Configuration() = m_Saved;
}

}  // namespace tesso::ui::test
