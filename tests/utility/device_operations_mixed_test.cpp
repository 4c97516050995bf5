#include "device_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device_list.h"
#include "globle_variable.h"
#include "plcmgmt.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"

// The device operations on a network of both chip families: plcsim answers
// for the KRLN adapters, the simulated QCA tools of the build tree for the
// others, both from one copy of the mixed scenario. Every QCA tool is reached
// through a small script that notes how it was called.

namespace {

constexpr const char* kDesk = "00:1F:84:20:00:01";        // KRLN321, local
constexpr const char* kLivingRoom = "00:1F:84:20:00:02";  // KRLN605
constexpr const char* kStudy = "00:1F:84:20:00:03";       // KRLN603
constexpr const char* kKitchen = "00:B0:52:30:00:01";     // QCA7420
constexpr const char* kCellar = "00:B0:52:30:00:02";      // AR7400
constexpr const char* kAttic = "00:B0:52:30:00:03";       // INT6400
constexpr const char* kGarden = "00:B0:52:30:00:04";      // QCA7500

constexpr const char* kQcaTools[] = {"int6k", "plctool", "amptool", "plcrate", "int6krate", "amprate"};

std::vector<TESSO_DEVICE*> Records(TESSO_DEVICE* list) {
    std::vector<TESSO_DEVICE*> records;
    for (; list != nullptr; list = list->pNext)
        records.push_back(list);
    return records;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_Name(name) {
        if (const char* old = std::getenv(name); old != nullptr)
            m_Old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_Old)
            ::setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name.c_str());
    }

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

// The mixed scenario as shipped, changed by edit, in a file of its own.
std::string WriteScenario(const plctest::TempDir& directory, const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json scenario =
        nlohmann::json::parse(plctest::ReadFile(plctest::SourcePath("tools/plcsim/scenarios/mixed.json")));
    if (edit)
        edit(scenario);
    const std::string path = directory.File("mixed.json");
    std::ofstream(path) << scenario.dump(2);
    return path;
}

nlohmann::json& AdapterNamed(nlohmann::json& scenario, const std::string& name) {
    for (nlohmann::json& adapter : scenario["adapters"]) {
        if (adapter["name"] == name)
            return adapter;
    }
    throw std::runtime_error("no adapter " + name);
}

// The kitchen's QCA7420 on the computer's Ethernet instead of the desk.
void KitchenIsLocal(nlohmann::json& scenario) {
    AdapterNamed(scenario, "desk")["local"] = false;
    AdapterNamed(scenario, "kitchen")["local"] = true;
}

// plcsim and the QCA tools on one state file, the host namespace for this
// thread, and a private tool folder: our helpers plus the noting scripts.
class MixedUtility {
public:
    explicit MixedUtility(const std::function<void(nlohmann::json&)>& edit = {})
        : m_State(WriteScenario(m_Directory, edit)),
          m_QcaState("PLCSIM_QCA_STATE", m_State),
          m_ScratchFolder("XDG_RUNTIME_DIR", m_Scratch.Path()),
          m_Network(m_State),
          m_HostSide(m_Network.HostNamespace()) {
        m_Saved = tesso::DefaultToolRunner().Configuration();
        const tesso::ToolRunner builtTools;
        for (const char* tool : {"pcapdevs", "hpavkey", "setpib", "getpib"}) {
            const std::string path = builtTools.Locate(tool);
            EXPECT_FALSE(path.empty()) << tool;
            EXPECT_EQ(::symlink(path.c_str(), m_Tools.File(tool).c_str()), 0);
        }
        for (const char* tool : kQcaTools) {
            WriteScript(tool, "echo \"" + std::string(tool) + " $*\" >> '" + CallsPath() + "'\n" + "exec '" +
                                  TESSO_SIMULATED_TOOL_DIR + "/" + tool + "' \"$@\"\n");
        }
        tesso::DefaultToolRunner().Configuration().toolFolders = {m_Tools.Path()};
        tesso::DefaultToolRunner().Configuration().searchPath = "";
    }
    ~MixedUtility() {
        plcmgmt_close();
        tesso::DefaultToolRunner().Configuration() = m_Saved;
    }

    const std::string& StatePath() const { return m_State; }
    std::string State() const { return plctest::ReadFile(m_State); }
    nlohmann::json StateOf(const std::string& name) const {
        nlohmann::json state = nlohmann::json::parse(State());
        return AdapterNamed(state, name);
    }

    // Replaces a tool by a shell script of body.
    void WriteScript(const std::string& tool, const std::string& body) const {
        const std::string path = m_Tools.File(tool);
        ::unlink(path.c_str());
        std::ofstream(path) << "#!/bin/sh\n" << body;
        EXPECT_EQ(::chmod(path.c_str(), 0755), 0);
    }

    // The QCA tool calls so far ("plctool -i1 -p /.../temp.pib 00:B0:..."),
    // oldest first; ForgetCalls starts afresh.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::istringstream lines(plctest::ReadFile(CallsPath()));
        for (std::string line; std::getline(lines, line);)
            calls.push_back(line);
        return calls;
    }
    void ForgetCalls() const { std::ofstream(CallsPath(), std::ios::trunc); }
    // The first words of the calls: the tools and their first option.
    std::vector<std::string> CalledTools() const {
        std::vector<std::string> tools;
        for (const std::string& call : Calls())
            tools.push_back(call.substr(0, call.find(' ')));
        return tools;
    }

private:
    std::string CallsPath() const { return m_Directory.File("calls.txt"); }

    plctest::TempDir m_Directory;
    plctest::TempDir m_Tools;
    plctest::TempDir m_Scratch;
    std::string m_State;
    ScopedEnvironment m_QcaState;
    ScopedEnvironment m_ScratchFolder;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
    tesso::ToolRunner::Settings m_Saved;
};

struct ExpectedRecord {
    const char* mac;
    const char* site;
    const char* chip;
    const char* firmware;
};

void ExpectRecords(TESSO_DEVICE* list, const std::vector<ExpectedRecord>& rows) {
    const std::vector<TESSO_DEVICE*> records = Records(list);
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].mac);
        EXPECT_STREQ(records[i]->szMAC, rows[i].mac);
        EXPECT_STREQ(records[i]->szType, rows[i].site);
        EXPECT_STREQ(records[i]->szChip, rows[i].chip);
        EXPECT_STREQ(records[i]->szFirmware, rows[i].firmware);
    }
}

constexpr const char* kKitchenFirmware = "MAC-QCA7420-1.1.0.730-04-20140815-CS";
constexpr const char* kCellarFirmware = "MAC-AR7400-v1.0.0.17-00-20111114-FINAL";
constexpr const char* kAtticFirmware = "INT6000-MAC-4-1-4102-00-3679-20090724-FINAL-B";
constexpr const char* kGardenFirmware = "MAC-QCA7500-2.8.0.30-01-20170222-CS";

// ---- The scans ---------------------------------------------------------------

TEST(DeviceOperationsMixedScanTest, QcaLocalAdapterTakesTheToolPath) {
    MixedUtility utility(KitchenIsLocal);
    char chip[10] = "";
    ASSERT_EQ(KaplcGetLocalChipset(1, chip), 1);
    EXPECT_STREQ(chip, "QCA7420");

    CGlobleVariable::nComboNicPos = 0;
    TESSO_DEVICE* list = CGlobleVariable::getDevicePtr();
    // plctool's lines in reverse, its first (the kitchen) last as "LOC".
    ExpectRecords(list, {
                            {kGarden, "REM", "QCA7500", kGardenFirmware},
                            {kAttic, "REM", "INT6400", kAtticFirmware},
                            {kCellar, "REM", "AR7400", kCellarFirmware},
                            {kKitchen, "LOC", "QCA7420", kKitchenFirmware},
                        });
    EXPECT_EQ(utility.Calls(), (std::vector<std::string>{"int6k -ri1", "int6k -ri1", "plctool -ri1 all"}));
    DeleteList(list);
}

TEST(DeviceOperationsMixedScanTest, KrlnScanTakesInt6kLabels) {
    MixedUtility utility;
    CGlobleVariable::nComboNicPos = 0;
    TESSO_DEVICE* list = CGlobleVariable::getDevicePtr();
    ASSERT_NE(list, nullptr);
    // The library finds every adapter; where int6k answers for one, its chip
    // and firmware words are taken, else the library's station information.
    const ExpectedRecord rows[] = {
        {kLivingRoom, "REM", "KRLN605", "3.1.4"},    {kStudy, "REM", "KRLN603", "3.0.9"},
        {kKitchen, "REM", "QCA7420", kKitchenFirmware}, {kCellar, "REM", "AR7400", kCellarFirmware},
        {kAttic, "REM", "INT6400", kAtticFirmware},   {kGarden, "REM", "QCA7500", kGardenFirmware},
        {kDesk, "LOC", "KRLN321", "2.4.17"},
    };
    const std::vector<TESSO_DEVICE*> records = Records(list);
    ASSERT_EQ(records.size(), std::size(rows));
    EXPECT_STREQ(records.back()->szMAC, kDesk);
    for (const ExpectedRecord& row : rows) {
        SCOPED_TRACE(row.mac);
        const TESSO_DEVICE* record = FindDevice(list, row.mac);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->szType, row.site);
        EXPECT_STREQ(record->szChip, row.chip);
        EXPECT_STREQ(record->szFirmware, row.firmware);
    }
    DeleteList(list);
    char chip[10] = "";
    EXPECT_EQ(KaplcGetLocalChipset(1, chip), 1);
    EXPECT_STREQ(chip, "KRLN");
}

}  // namespace
