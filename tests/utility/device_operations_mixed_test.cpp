/*
 * Runs scans, rate queries, key settings and priority and standby changes against a simulated
 * network of two chip families, then checks the returned records and the simulator's state file.
 * MixedUtility wires everything up: it copies the shipped mixed scenario, optionally edited, into
 * a temporary state file and points PLCSIM_QCA_STATE and XDG_RUNTIME_DIR there. It then starts the
 * simulated network, enters its host namespace, and fills a private tool folder with built helpers
 * and logging wrapper scripts. The scan tests build their own MixedUtility. The fixture scans the
 * default network in SetUp and clears the call log, so each test sees only its own tool calls.
 */
#include "device_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "device_list.h"
#include "globle_variable.h"
#include "plcmgmt.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"
#include "utility/tool_folder.h"

// The device operations on a network of both chip families: plcsim answers
// for the KRLN adapters, the simulated QCA tools of the build tree for the
// others, both from one copy of the mixed scenario. Every QCA tool is reached
// through a small script that notes how it was called.

namespace {

// MACs of the scenario's seven adapters; the desk is local unless a test edits the scenario.
constexpr const char* kDesk = "00:1F:84:20:00:01";        // KRLN321, local
constexpr const char* kLivingRoom = "00:1F:84:20:00:02";  // KRLN605
constexpr const char* kStudy = "00:1F:84:20:00:03";       // KRLN603
constexpr const char* kKitchen = "00:B0:52:30:00:01";     // QCA7420
constexpr const char* kCellar = "00:B0:52:30:00:02";      // AR7400
constexpr const char* kAttic = "00:B0:52:30:00:03";       // INT6400
constexpr const char* kGarden = "00:B0:52:30:00:04";      // QCA7500

// The tools replaced by logging wrappers; each wrapper then runs the simulated tool of the same
// name.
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
    // Keeps any old value so the destructor can restore it. The optional tells "was unset" apart
    // from "was set to empty".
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

// Returns a reference into scenario, so edits change it in place. It throws when the name is
// absent, so a misspelt adapter fails the test instead of editing nothing.
nlohmann::json& AdapterNamed(nlohmann::json& scenario, const std::string& name) {
    for (nlohmann::json& adapter : scenario["adapters"]) {
        if (adapter["name"] == name)
            return adapter;
    }
    throw std::runtime_error("no adapter " + name);
}

// The kitchen's QCA7420 on the computer's Ethernet instead of the desk.
void KitchenIsLocal(nlohmann::json& scenario) {
    // Exactly one adapter must be local, so the desk is cleared before the kitchen is set.
    AdapterNamed(scenario, "desk")["local"] = false;
    AdapterNamed(scenario, "kitchen")["local"] = true;
}

// plcsim and the QCA tools on one state file, the host namespace for this
// thread, and a private tool folder: our helpers plus the noting scripts.
class MixedUtility {
public:
    // Members are built in declaration order, not initializer order. m_Directory exists before
    // WriteScenario uses it, the state file before the variables naming it, and the network before
    // its namespace is entered.
    explicit MixedUtility(const std::function<void(nlohmann::json&)>& edit = {})
        : m_State(WriteScenario(m_Directory, edit)),
          m_QcaState("PLCSIM_QCA_STATE", m_State),
          m_ScratchFolder("XDG_RUNTIME_DIR", m_Scratch.Path()),
          m_Network(m_State),
          m_HostSide(m_Network.HostNamespace()) {
        m_Tools.LinkBuilt({"pcapdevs", "hpavkey", "setpib", "getpib"});
        for (const char* tool : kQcaTools) {
            // Each wrapper appends its name and arguments to calls.txt, then execs the simulated
            // tool with the same arguments. The caller therefore still gets that tool's output and
            // exit status.
            WriteScript(tool, "echo \"" + std::string(tool) + " $*\" >> '" + CallsPath() + "'\n" + "exec '" +
                                  TESSO_SIMULATED_TOOL_DIR + "/" + tool + "' \"$@\"\n");
        }
    }
    // The destructor body runs before any member is destroyed, so plcmgmt is closed while the
    // network and namespace still exist.
    ~MixedUtility() { plcmgmt_close(); }

    std::string State() const { return plctest::ReadFile(m_State); }
    // Parses the file on every call, so it reflects the latest write. The adapter is returned by
    // value from a local parse.
    nlohmann::json StateOf(const std::string& name) const {
        nlohmann::json state = nlohmann::json::parse(State());
        return AdapterNamed(state, name);
    }

    // Replaces a tool by a shell script of body.
    void WriteScript(const std::string& tool, const std::string& body) const {
        // Unlinking first matters: if path is a symlink to a built tool, the ofstream would
        // otherwise write through it into that tool.
        const std::string path = m_Tools.File(tool);
        ::unlink(path.c_str());
        std::ofstream(path) << "#!/bin/sh\n" << body;
        // Mode 0755 makes the script executable.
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
    // Truncates calls.txt, so Calls starts empty.
    void ForgetCalls() const { std::ofstream(CallsPath(), std::ios::trunc); }
    // The tools called so far, oldest first.
    std::vector<std::string> CalledTools() const {
        // Keeps the first word of each call, which is the tool's name.
        std::vector<std::string> tools;
        for (const std::string& call : Calls())
            tools.push_back(call.substr(0, call.find(' ')));
        return tools;
    }

private:
    std::string CallsPath() const { return m_Directory.File("calls.txt"); }

    // Declaration order is also the construction order the constructor depends on. Destruction
    // runs in reverse: the namespace is left before the network stops.
    plctest::TempDir m_Directory;
    utilitytest::ScopedToolFolder m_Tools;
    plctest::TempDir m_Scratch;
    std::string m_State;
    ScopedEnvironment m_QcaState;
    ScopedEnvironment m_ScratchFolder;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
};

struct ExpectedRecord {
    const char* mac;
    const char* site;
    const char* chip;
    const char* firmware;
};

// ASSERT_EQ on the sizes comes first, so the loop never indexes past the shorter of the two.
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

// Firmware words the scans must report for the four adapters reached through the wrapped tools.
constexpr const char* kKitchenFirmware = "MAC-QCA7420-1.1.0.730-04-20140815-CS";
constexpr const char* kCellarFirmware = "MAC-AR7400-v1.0.0.17-00-20111114-FINAL";
constexpr const char* kAtticFirmware = "INT6000-MAC-4-1-4102-00-3679-20090724-FINAL-B";
constexpr const char* kGardenFirmware = "MAC-QCA7500-2.8.0.30-01-20170222-CS";

// ---- The scans ---------------------------------------------------------------

TEST(DeviceOperationsMixedScanTest, QcaLocalAdapterTakesTheToolPath) {
    // With the kitchen local, the local chip is reported by the tool path, not as a KRLN chip.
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
    // The exact sequence: two int6k calls, then one plctool call listing every adapter.
    EXPECT_EQ(utility.Calls(), (std::vector<std::string>{"int6k -ri1", "int6k -ri1", "plctool -ri1 all"}));
    DeleteList(list);
}

// Only the desk's place, last, is fixed; the remote order is not checked, hence a FindDevice per
// row.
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
    // With the desk local, the local chip is reported as "KRLN", not the model "KRLN321" stored in
    // the record.
    EXPECT_STREQ(chip, "KRLN");
}

// ---- Rates, keys and the parameter block on the desk's network --------------

class DeviceOperationsMixedTest : public ::testing::Test {
protected:
    // The scan's own tool calls are cleared, so Calls shows only the calls made by the test.
    void SetUp() override {
        CGlobleVariable::nComboNicPos = 0;
        m_List = CGlobleVariable::getDevicePtr();
        ASSERT_NE(m_List, nullptr);
        m_Utility.ForgetCalls();
    }
    void TearDown() override { DeleteList(m_List); }

    MixedUtility m_Utility;
    TESSO_DEVICE* m_List = nullptr;
};

// The kitchen's rates come back in no fixed order, so they are sorted before comparing.
TEST_F(DeviceOperationsMixedTest, RatesThroughTheRateTools) {
    TESSO_DEVICE_AVGRATE* rates = nullptr;
    ASSERT_EQ(KaplcGetDeviceToAllAvgRate(kKitchen, 1, "QCA7420", &rates), 1);
    std::vector<std::string> heard;
    for (const TESSO_DEVICE_AVGRATE* rate = rates; rate != nullptr; rate = rate->pNext) {
        heard.push_back(std::string(rate->szMAC) + " " + std::to_string(rate->nTxRate) + "/" +
                        std::to_string(rate->nRxRate));
    }
    DeleteList(rates);
    std::sort(heard.begin(), heard.end());
    // The links of the kitchen; the desk's line also says "Primary".
    EXPECT_EQ(heard, (std::vector<std::string>{"00:1F:84:20:00:01 329/341", "00:1F:84:20:00:02 470/455",
                                               "00:B0:52:30:00:02 128/117", "00:B0:52:30:00:03 289/301",
                                               "00:B0:52:30:00:04 377/362"}));

    struct Row {
        const char* name;
        const char* from;
        const char* chip;
        const char* to;
        const char* tool;
        int tx;
        int rx;
    };
    // Each chip has its own rate tool. The call names only the source adapter; the pair's rates
    // come from its answer. Kitchen to cellar gives 128/117, the same as the cellar's line above.
    // Garden to kitchen gives 362/377, the kitchen's garden line with tx and rx swapped.
    const Row rows[] = {
        {"QCA7420", kKitchen, "QCA7420", kCellar, "plcrate", 128, 117},
        {"AR7400", kCellar, "AR7400", kAttic, "amprate", 52, 49},
        {"INT6400", kAttic, "INT6400", kGarden, "int6krate", 210, 198},
        {"QCA7500", kGarden, "QCA7500", kKitchen, "int6krate", 362, 377},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Utility.ForgetCalls();
        int tx = -1;
        int rx = -1;
        EXPECT_EQ(KaplcGetDeviceToDeviceAvgRate(row.from, row.to, 1, row.chip, &tx, &rx), 1);
        EXPECT_EQ(tx, row.tx);
        EXPECT_EQ(rx, row.rx);
        // Exactly one call, in the form "<tool> -i1 <from>".
        EXPECT_EQ(m_Utility.Calls(), (std::vector<std::string>{std::string(row.tool) + " -i1 " + row.from}));
    }
}

TEST_F(DeviceOperationsMixedTest, RemoteKeysThroughTheKeyTools) {
    struct Row {
        const char* name;  // of the adapter in the state
        const char* adapter;
        const char* chip;
        const char* devicePassword;
        const char* tool;
    };
    // The key tool per chip: plctool, amptool, int6k, int6k. devicePassword is the one each
    // adapter accepts in the scenario.
    const Row rows[] = {
        {"kitchen", kKitchen, "QCA7420", "KTCH-QCAA-SEVN-FOUR", "plctool"},
        {"cellar", kCellar, "AR7400", "CLLR-AMPT-OOLA-RSVN", "amptool"},
        {"attic", kAttic, "INT6400", "ATTC-INTS-IXFO-URHU", "int6k"},
        {"garden", kGarden, "QCA7500", "GRDN-QCAS-EVNF-IVEO", "int6k"},
    };
    // The key of "NewNetwork12", in the state's form.
    const std::string networkKey = "7e7bb6d649c90dc9b4ead135dfd06fd9";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A wrong device password: refused, nothing changes anywhere.
        const std::string before = m_Utility.State();
        m_Utility.ForgetCalls();
        // The wrong password still reaches the tool once. The refusal must leave the state file
        // byte for byte the same and both record fields at "null".
        EXPECT_EQ(KaplcSetRemoteDeviceNMK(1, row.chip, row.adapter, "WRNG-PASS-WORD-ABCD", "NewNetwork12", m_List), 0);
        EXPECT_EQ(m_Utility.CalledTools(), std::vector<std::string>{row.tool});
        EXPECT_EQ(m_Utility.State(), before);
        EXPECT_STREQ(FindDevice(m_List, row.adapter)->szDevicePassword, "null");
        EXPECT_STREQ(FindDevice(m_List, row.adapter)->szNetworkPassword, "null");

        ASSERT_EQ(KaplcSetRemoteDeviceNMK(1, row.chip, row.adapter, row.devicePassword, "NewNetwork12", m_List), 1);
        // After success the adapter's stored key equals networkKey, and both passwords are copied
        // into the record.
        EXPECT_EQ(m_Utility.StateOf(row.name).value("nmk", ""), networkKey);
        EXPECT_STREQ(FindDevice(m_List, row.adapter)->szDevicePassword, row.devicePassword);
        EXPECT_STREQ(FindDevice(m_List, row.adapter)->szNetworkPassword, "NewNetwork12");
    }
    // The study was never addressed, so its record keeps "null".
    EXPECT_STREQ(FindDevice(m_List, kStudy)->szNetworkPassword, "null");
}

TEST(DeviceOperationsMixedScanTest, LocalKeyThroughTheKeyTool) {
    MixedUtility utility(KitchenIsLocal);
    CGlobleVariable::nComboNicPos = 0;
    TESSO_DEVICE* list = CGlobleVariable::getDevicePtr();
    ASSERT_NE(list, nullptr);
    utility.ForgetCalls();
    // The local key goes to the kitchen alone through plctool; the cellar's state gains no key and
    // its record keeps "null".
    ASSERT_EQ(KaplcSetLocalDeviceNMK(1, "QCA7420", "NewNetwork12", list), 1);
    EXPECT_EQ(utility.CalledTools(), std::vector<std::string>{"plctool"});
    EXPECT_EQ(utility.StateOf("kitchen").value("nmk", ""), "7e7bb6d649c90dc9b4ead135dfd06fd9");
    EXPECT_FALSE(utility.StateOf("cellar").contains("nmk"));
    EXPECT_STREQ(FindDevice(list, kKitchen)->szNetworkPassword, "NewNetwork12");
    EXPECT_STREQ(FindDevice(list, kCellar)->szNetworkPassword, "null");
    DeleteList(list);
}

// The byte at offset ("0x0700") of the adapter's block in the state file.
int BlockByte(const nlohmann::json& adapter, const std::string& offset) {
    const nlohmann::json& pib = adapter["qca"]["pib"];
    return pib["bytes"].contains(offset) ? pib["bytes"][offset].get<int>() : pib["fill"].get<int>();
}

TEST_F(DeviceOperationsMixedTest, PriorityAndStandbyThroughTheBlock) {
    struct Row {
        const char* name;
        const char* adapter;  // its name in the state
        const char* mac;
        const char* chip;
        bool isPriority;  // else standby
        int value;        // PRIORITY_MODEL or STANDBY_MODEL
        const char* offset;
        int before;  // the block byte
        int after;
        const char* writeBack;  // the settings tool's call that writes the block
    };
    // The offset of each byte depends on the chip. Rows run in order on one state, and the two
    // kitchen rows and two garden rows touch different offsets, so none changes another's "before"
    // byte.
    const Row rows[] = {
        {"QCA7420 priority", "kitchen", kKitchen, "QCA7420", true, TESSO_PRIORITY_HIGH, "0x0700", 1, 3, "plctool -i1 -P"},
        {"AR7400 priority", "cellar", kCellar, "AR7400", true, TESSO_PRIORITY_LOW, "0x020C", 2, 0, "amptool -i1 -P"},
        {"INT6400 priority", "attic", kAttic, "INT6400", true, TESSO_PRIORITY_MEDIUM, "0x020C", 1, 2, "int6k -i1 -P"},
        {"QCA7500 priority", "garden", kGarden, "QCA7500", true, TESSO_PRIORITY_NORMAL, "0x0700", 3, 1,
         "plctool -i1 -P"},
        {"QCA7420 standby on", "kitchen", kKitchen, "QCA7420", false, TESSO_STANDBY_ON, "0x1D81", 0, 8,
         "plctool -i1 -P"},
        {"AR7400 standby off", "cellar", kCellar, "AR7400", false, TESSO_STANDBY_OFF, "0x2A89", 8, 0, "amptool -i1 -P"},
        {"QCA7500 standby off", "garden", kGarden, "QCA7500", false, TESSO_STANDBY_OFF, "0x1D81", 8, 0,
         "plctool -i1 -P"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BlockByte(m_Utility.StateOf(row.adapter), row.offset), row.before);
        m_Utility.ForgetCalls();
        TESSO_DEVICE* record = FindDevice(m_List, row.mac);
        if (row.isPriority) {
            ASSERT_EQ(KaplcSetDevicePriority(row.mac, 1, row.chip, static_cast<PRIORITY_MODEL>(row.value), m_List), 1);
            EXPECT_EQ(record->nPriority, row.value);
        } else {
            ASSERT_EQ(KaplcSetDeviceStandbyMode(row.mac, 1, row.chip, static_cast<STANDBY_MODEL>(row.value), m_List),
                      1);
            EXPECT_EQ(record->nStandby, row.value);
        }
        EXPECT_EQ(BlockByte(m_Utility.StateOf(row.adapter), row.offset), row.after);
        // Read, then written back by the same tool with its own commit option.
        const std::vector<std::string> calls = m_Utility.Calls();
        // Exactly two calls, a read and then a write-back. Both must come from the same tool.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].substr(0, std::string(row.writeBack).size()), row.writeBack);
        EXPECT_EQ(calls[0].substr(0, calls[0].find(' ')), calls[1].substr(0, calls[1].find(' ')));

        // Read back into a record that says otherwise.
        int read = -1;
        // The record is first set to a different value (3 - value or 1 - value), so the get must
        // overwrite it from the block.
        if (row.isPriority) {
            record->nPriority = 3 - row.value;
            EXPECT_EQ(KaplcGetDevicePriorityA(row.mac, 1, row.chip, &read, m_List), 1);
            EXPECT_EQ(record->nPriority, row.value);
        } else {
            record->nStandby = 1 - row.value;
            EXPECT_EQ(KaplcGetDeviceStandbyModeA(row.mac, 1, row.chip, &read, m_List), 1);
            EXPECT_EQ(record->nStandby, row.value);
        }
        EXPECT_EQ(read, row.after);
    }
}

// A settings tool that refuses with a message on standard error and a
// non-zero exit status has not done its step, whatever it printed.
TEST_F(DeviceOperationsMixedTest, RefusingSettingsToolFails) {
    // The first script refuses only when the second argument is -P, the write-back. The second
    // runs the real tool, then fails the -p read even though the block file was written.
    const std::string realTool = std::string(TESSO_SIMULATED_TOOL_DIR) + "/amptool";
    struct Row {
        const char* name;
        std::string script;
    };
    const Row rows[] = {
        {"write-back refused",
         "if [ \"$2\" = -P ]; then echo 'amptool: device did not take the block' >&2; exit 1; fi\n"
         "exec '" + realTool + "' \"$@\"\n"},
        {"read fails after writing the file",
         "'" + realTool + "' \"$@\" || exit 1\n"
         "if [ \"$2\" = -p ]; then echo 'amptool: block checksum error' >&2; exit 1; fi\n"},
    };
    // The script written in a row replaces the one before, so each row tests only its own refusal.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Utility.WriteScript("amptool", row.script);
        const std::string before = m_Utility.State();
        TESSO_DEVICE* cellar = FindDevice(m_List, kCellar);
        // Both setters fail, the record keeps priority 1 and standby 0, and the state file is
        // unchanged.
        EXPECT_EQ(KaplcSetDevicePriority(kCellar, 1, "AR7400", TESSO_PRIORITY_HIGH, m_List), 0);
        EXPECT_EQ(KaplcSetDeviceStandbyMode(kCellar, 1, "AR7400", TESSO_STANDBY_OFF, m_List), 0);
        EXPECT_EQ(cellar->nPriority, 1);
        EXPECT_EQ(cellar->nStandby, 0);
        EXPECT_EQ(m_Utility.State(), before);
    }
    // A block that could not be read leaves the record as it was.
    int priority = -1;
    EXPECT_EQ(KaplcGetDevicePriorityA(kCellar, 1, "AR7400", &priority, m_List), 1);
    EXPECT_EQ(priority, 1);
    EXPECT_EQ(FindDevice(m_List, kCellar)->nPriority, 1);
}

}  // namespace
