// What the tests of the utility's pages share: a recording host that plays
// the window (controls by id, the string table, message boxes captured in
// order), and a simulated network the pages run on, on the host side of
// plcsim with our own helper tools (and, for a network of both chip
// families, the simulated QCA tools).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device_records.h"
#include "globle_variable.h"
#include "page_host.h"
#include "plcmgmt.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"
#include "utility/tool_folder.h"

namespace pagetest {

// The English string table, as far as the pages load it.
inline const std::map<int, std::string>& EnglishStrings() {
    static const std::map<int, std::string> strings = {
        {238, "Set Successful"},
        {239, "Set Failed"},
        {240, "Please select one of devices"},
        {241, "Invalid DAK Password format"},
        {242, "Please enter Network Name (NMK)"},
        {244, "Please press scan button for update of network"},
        {245, "Set Network Name (NMK) failed (Time-out)"},
        {246, "Please access it as local device"},
        {247, "Please key in all Remote devices' DAK Password first"},
        {248, "Set Network Name (NMK) failed on"},
        {253, "Orvane Tesso Series Configuration"},
        {254, "Maker's notice, first line"},
        {255, "Maker's notice, second line"},
        {256, "Utility version"},
        {257, "Released"},
        {258, "Local"},
        {259, "Remote"},
        {260, "Adapter"},
        {262, "Refresh"},
        {263, "Site"},
        {264, "MAC Address"},
        {269, "Firmware Version"},
        {273, "Save"},
        {274, "Network Topology"},
        {275, "DAK Password"},
        {276, "Note: You can find your MAC Address and DAK Password on your device's back label"},
        {277, "Scan"},
        {278, "Write"},
        {279, "Network name(NMK)"},
        {280, "Set NMK to this device"},
        {281, "Set NMK to all devices"},
        {282, "Priority"},
        {283, "Low"},
        {284, "Normal"},
        {285, "Medium"},
        {286, "High"},
        {287, "Standby mode enable"},
        {288, "On"},
        {289, "Off"},
        {293, "Invalid NMK format \nThe length of a NMK shall be between 8 and 20 characters inclusive"},
    };
    return strings;
}

// The window as the pages see it. Every control springs into being, enabled
// and empty, when first named. What happens that a user would notice
// (messages, the busy cursor, focus, discarded input) is also noted in one
// event list, in order.
class TRecordingHost : public IPageHost {
public:
    struct Control {
        std::string text;
        bool isEnabled = true;
        bool isChecked = false;
        bool isBold = false;
        int limit = -1;
        std::vector<std::string> items;
        int selected = -1;
        std::vector<ListColumn> columns;
        std::vector<std::vector<std::string>> rows;
    };

    std::string LoadString(int stringId) override {
        const auto found = EnglishStrings().find(stringId);
        return found != EnglishStrings().end() ? found->second : std::string();
    }
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        events.push_back("message " + text);
    }
    void ShowBusyCursor(bool isBusy) override { events.push_back(isBusy ? "busy" : "idle"); }
    void DiscardQueuedMouseInput() override { events.push_back("discard"); }
    void EnableControl(int controlId, bool isEnabled) override { controls[controlId].isEnabled = isEnabled; }
    void SetControlText(int controlId, const std::string& text) override { controls[controlId].text = text; }
    std::string GetControlText(int controlId) override { return controls[controlId].text; }
    void SetFocus(int controlId) override {
        focus = controlId;
        events.push_back("focus " + std::to_string(controlId));
    }
    void SetBoldFont(int controlId) override { controls[controlId].isBold = true; }
    void SetTextLimit(int controlId, int maxCharacters) override { controls[controlId].limit = maxCharacters; }
    void MoveCaretToEnd(int controlId) override { events.push_back("caret end " + std::to_string(controlId)); }
    void SetCheck(int controlId, bool isChecked) override { controls[controlId].isChecked = isChecked; }
    bool IsChecked(int controlId) override { return controls[controlId].isChecked; }
    void ResetComboBox(int controlId) override {
        controls[controlId].items.clear();
        controls[controlId].selected = -1;
    }
    void AddComboItem(int controlId, const std::string& text) override { controls[controlId].items.push_back(text); }
    void SelectComboItem(int controlId, int position) override {
        Control& box = controls[controlId];
        box.selected = position >= 0 && position < static_cast<int>(box.items.size()) ? position : -1;
    }
    int SelectedComboItem(int controlId) override { return controls[controlId].selected; }
    void SetListColumns(int controlId, const std::vector<ListColumn>& columns) override {
        controls[controlId].columns = columns;
        controls[controlId].rows.clear();
    }
    void DeleteAllRows(int controlId) override { controls[controlId].rows.clear(); }
    void InsertRow(int controlId, int row, const std::vector<std::string>& cells) override {
        auto& rows = controls[controlId].rows;
        rows.insert(rows.begin() + std::min<std::size_t>(static_cast<std::size_t>(row), rows.size()), cells);
    }
    int RowCount(int controlId) override { return static_cast<int>(controls[controlId].rows.size()); }
    std::string GetCellText(int controlId, int row, int column) override {
        const auto& rows = controls[controlId].rows;
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0 ||
            column >= static_cast<int>(rows[row].size()))
            return {};
        return rows[row][column];
    }
    void SetCellText(int controlId, int row, int column, const std::string& text) override {
        auto& rows = controls[controlId].rows;
        if (row < 0 || row >= static_cast<int>(rows.size()) || column < 0)
            return;
        if (column >= static_cast<int>(rows[row].size()))
            rows[row].resize(column + 1);
        rows[row][column] = text;
    }
    void CloseDialog() override { events.push_back("close"); }

    // The MAC cells of a report list, top row first.
    std::vector<std::string> Column(int listId, int column) {
        std::vector<std::string> cells;
        for (int row = 0; row < RowCount(listId); ++row)
            cells.push_back(GetCellText(listId, row, column));
        return cells;
    }
    // The row whose MAC cell (column 1) is mac; -1 when none.
    int RowOf(int listId, const std::string& mac) {
        for (int row = 0; row < RowCount(listId); ++row) {
            if (GetCellText(listId, row, 1) == mac)
                return row;
        }
        return -1;
    }
    std::vector<std::string> TakeMessages() {
        std::vector<std::string> taken;
        taken.swap(messages);
        return taken;
    }

    std::map<int, Control> controls;
    std::vector<std::string> messages;
    std::vector<std::string> events;
    int focus = 0;
};

// Replaces the file at path by text.
inline void WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::trunc) << text;
}

// Environment variables changed for a while: each gets its old value (or
// none) back when the object goes, the last change first.
class TEnvironmentChanges {
public:
    TEnvironmentChanges() = default;
    ~TEnvironmentChanges() {
        for (auto old = m_Old.rbegin(); old != m_Old.rend(); ++old) {
            if (old->second)
                ::setenv(old->first.c_str(), old->second->c_str(), 1);
            else
                ::unsetenv(old->first.c_str());
        }
    }
    TEnvironmentChanges(const TEnvironmentChanges&) = delete;
    TEnvironmentChanges& operator=(const TEnvironmentChanges&) = delete;

    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_Old.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Old;
};

// A shipped scenario, changed by edit: every adapter restarts within 200 ms
// (a standby write restarts its adapter), then edit's changes.
inline std::string WriteScenario(const plctest::TempDir& directory, const std::string& shipped,
                                 const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json scenario =
        nlohmann::json::parse(plctest::ReadFile(plctest::SourcePath("tools/plcsim/scenarios/" + shipped)));
    for (nlohmann::json& adapter : scenario["adapters"]) {
        if (adapter.value("family", "krln") == "krln")
            adapter["restart_ms"] = 200;
    }
    if (edit)
        edit(scenario);
    return directory.WriteFile("scenario.json", scenario.dump(2));
}

// The pages' world: plcsim on a copy of a shipped scenario (which is also the
// state of the simulated QCA tools), the host namespace for this thread, a
// tool folder of our helpers (plus the QCA tools when withQcaTools), a device
// file in a fresh folder, and CGlobleVariable as at start-up. The lists left
// in CGlobleVariable are freed at the end.
class TPageNetwork {
public:
    TPageNetwork(const std::string& shipped, bool withQcaTools,
                 const std::function<void(nlohmann::json&)>& edit = {})
        : m_State(WriteScenario(m_Directory, shipped, edit)),
          m_Network(m_State),
          m_HostSide(m_Network.HostNamespace()) {
        // The QCA tools' state, and a private folder for the parameter
        // block's scratch file.
        m_Environment.Set("PLCSIM_QCA_STATE", m_State);
        m_Environment.Set("XDG_RUNTIME_DIR", m_Scratch.Path());
        m_Tools.LinkBuilt({"pcapdevs", "hpavkey", "setpib", "getpib"});
#ifdef TESSO_SIMULATED_TOOL_DIR
        if (withQcaTools) {
            for (const char* tool : {"int6k", "plctool", "amptool", "plcrate", "int6krate", "amprate"})
                m_Tools.Link(std::string(TESSO_SIMULATED_TOOL_DIR) + "/" + tool, tool);
        }
#else
        EXPECT_FALSE(withQcaTools) << "the simulated QCA tools are not known to this test";
#endif

        CGlobleVariable::pDevice = nullptr;
        CGlobleVariable::pPreviousDevice = nullptr;
        CGlobleVariable::pchfileName = DeviceFile();
        CGlobleVariable::nComboNicPos = 0;
        CGlobleVariable::nNICNumber = 0;
        CGlobleVariable::nTotalDevice = 0;
        CGlobleVariable::nCodePage = 1252;
        CGlobleVariable::blChangeNICNumber = false;
        CGlobleVariable::ChipLocal[0] = '\0';
        CGlobleVariable::MACLocal[0] = '\0';
        CGlobleVariable::csAdapter = {};
    }
    ~TPageNetwork() {
        DeleteList(CGlobleVariable::pDevice);
        DeleteList(CGlobleVariable::pPreviousDevice);
        CGlobleVariable::pDevice = nullptr;
        CGlobleVariable::pPreviousDevice = nullptr;
        plcmgmt_close();
    }
    TPageNetwork(const TPageNetwork&) = delete;
    TPageNetwork& operator=(const TPageNetwork&) = delete;

    std::string DeviceFile() const { return m_Directory.File("plc.data"); }
    const std::string& StatePath() const { return m_State; }
    // The adapter of that name in the state the QCA tools keep.
    nlohmann::json StateOf(const std::string& name) const {
        const nlohmann::json state = nlohmann::json::parse(plctest::ReadFile(m_State));
        for (const nlohmann::json& adapter : state["adapters"]) {
            if (adapter["name"] == name)
                return adapter;
        }
        ADD_FAILURE() << "no adapter " << name;
        return {};
    }
    // The adapters plcsim saw requests of one message type for, oldest first.
    std::vector<std::string> RequestedAdapters(unsigned short mmtype) const {
        std::vector<std::string> adapters;
        for (const nlohmann::json& request : m_Network.ReadRequests(mmtype))
            adapters.push_back(request["adapter"]);
        return adapters;
    }
    std::vector<nlohmann::json> Requests(unsigned short mmtype) const { return m_Network.ReadRequests(mmtype); }

private:
    plctest::TempDir m_Directory;
    utilitytest::ScopedToolFolder m_Tools;
    plctest::TempDir m_Scratch;
    std::string m_State;
    TEnvironmentChanges m_Environment;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
};

}  // namespace pagetest
