/*
 * Tests the chip access functions at three levels. qcGetVersionQCM runs a shell script named int6k
 * through the shared DefaultToolRunner, which each fixture points at its own folder and restores.
 * The kv functions run against a simulated network built from a JSON scenario, inside that
 * network's host namespace, with plcmgmt_ini and plcmgmt_close around each test because the
 * library keeps state in process globals such as NICSelected and discoveredDeviceMMV. Per-adapter
 * calls act on whichever adapter kvSetL2EndpointMMV selected last, so tests select before they
 * read or write. The device-key check runs against a station answered by hand over a raw socket.
 */
#include "chip_access.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <future>
#include <optional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/sim_network.h"
#include "support/station_socket.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"

namespace {

// ---- qcGetVersionQCM against a stand-in int6k ----------------------------

class QcGetVersionQcmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the whole shared configuration so TearDown can put it back; DefaultToolRunner
        // outlives any one test.
        m_Saved = tesso::DefaultToolRunner().Configuration();
        tesso::DefaultToolRunner().Configuration().toolFolders = {m_Tools.Path()};
        // With the search path empty, tools come only from the temporary folder, so an installed
        // int6k is never run; WithoutInt6k relies on this when it clears the folders too.
        tesso::DefaultToolRunner().Configuration().searchPath = "";
        // Prints the answer file as it is and notes its arguments.
        const std::string script = m_Tools.File("int6k");
        // The script writes each argument wrapped in angle brackets to the arguments file, then
        // prints the answer file unchanged, so each row only has to rewrite the answer.
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '<%s>' \"$a\"; done > " << Arguments() << "\n"
                              << "cat " << Answer() << "\n";
        // Without the execute bit the runner could not start the script.
        ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    }
    void TearDown() override { tesso::DefaultToolRunner().Configuration() = m_Saved; }

    std::string Answer() const { return m_Tools.File("answer"); }
    std::string Arguments() const { return m_Tools.File("arguments"); }

    plctest::TempDir m_Tools;
    tesso::ToolRunner::Settings m_Saved;
};

TEST_F(QcGetVersionQcmTest, ChipAndFirmwareAreWordsTwoAndThree) {
    struct Row {
        const char* name;
        std::string answer;
        int result;
        const char* chip;
        const char* firmware;
    };
    const Row rows[] = {
        {"nothing printed", "", 0, "old-chip", "old-firmware"},
        {"four words", "eth2 00:B0:52:00:00:01 INT6400 INT6000-MAC-4-1-4102\n", 1, "INT6400",
         "INT6000-MAC-4-1-4102\n"},
        {"three words leave the firmware", "eth2 00:B0:52:00:00:01 QCA7420", 1, "QCA7420", "old-firmware"},
        {"two words leave both", "eth2 00:B0:52:00:00:01\n", 1, "old-chip", "old-firmware"},
        {"runs of blanks count once", "  a   b  AR7400   v1.2  extra words", 1, "AR7400", "v1.2"},
        {"tabs and line ends stay in their words", "a\tb c\nd QCA7500 fw\n", 1, "QCA7500", "fw\n"},
        {"chip cut to 9 characters", "a b ABCDEFGHIJKLMNOP f", 1, "ABCDEFGHI", "f"},
        {"firmware cut to 79 characters", "a b c " + std::string(100, 'F'), 1, "c", nullptr},
    };
    // Traced from the rows: the output is split on blanks, a run counting once; word three becomes
    // the chip and word four the firmware, and later words are ignored. Tabs and line ends do not
    // split, so the sixth row's output has words "a\tb", "c\nd", the chip word and "fw\n". Empty
    // output returns 0; any other returns 1, even when too few words leave both fields unchanged.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(Answer(), std::ios::trunc) << row.answer;
        // Buffer sizes 10 and 80 match the cuts at 9 and 79 characters plus the terminator.
        char chip[10] = "old-chip";
        char firmware[80] = "old-firmware";
        EXPECT_EQ(qcGetVersionQCM(2, "00:B0:52:00:00:01", chip, firmware), row.result);
        EXPECT_STREQ(chip, row.chip);
        // A null firmware in the row means 79 'F's.
        EXPECT_STREQ(firmware, row.firmware != nullptr ? row.firmware : std::string(79, 'F').c_str());
        // The arguments file is rewritten on each run, so every row shows -i with the first
        // argument 2, then -r and the MAC.
        EXPECT_EQ(plctest::ReadFile(Arguments()), "<-i2><-r><00:B0:52:00:00:01>");
    }
}

TEST_F(QcGetVersionQcmTest, WithoutInt6kNothingChanges) {
    // No folders and an empty search path: int6k is not found, the call returns 0 and leaves both
    // buffers as they were.
    tesso::DefaultToolRunner().Configuration().toolFolders = {};
    char chip[10] = "old-chip";
    char firmware[80] = "old";
    EXPECT_EQ(qcGetVersionQCM(1, "00:B0:52:00:00:01", chip, firmware), 0);
    EXPECT_STREQ(chip, "old-chip");
    EXPECT_STREQ(firmware, "old");
}

// ---- The kv functions against plcsim -------------------------------------

// The library's state lives in the process: every test starts with its own
// simulated network, opens the library in its host namespace and closes it.
class SimulatedNetwork {
public:
    explicit SimulatedNetwork(const std::string& scenarioJson)
        : m_Network(m_Directory.WriteFile("scenario.json", scenarioJson)), m_HostSide(m_Network.HostNamespace()) {
        plcmgmt_ini();
    }
    // The destructor body runs before the members are destroyed, so the library closes while still
    // in the host namespace and before the network stops.
    ~SimulatedNetwork() { plcmgmt_close(); }

    const std::string& HostMac() const { return m_Network.HostMac(); }

    // The requests plcsim saw with this message type, oldest first.
    std::vector<nlohmann::json> Requests(unsigned short mmtype) const { return m_Network.ReadRequests(mmtype); }

private:
    plctest::TempDir m_Directory;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
};

// Message types under which the simulator files the requests it saw.
constexpr int kSetKeyRequest = 0xA018;
constexpr int kRestartRequest = 0xA020;
constexpr int kSetParamRequest = 0xA058;

// One local adapter entry for a discovery scenario: whether it answers discovery, its node type
// and its message version are set per row.
std::string Adapter(const char* name, const char* mac, int nodeType, bool answers, int mmv) {
    return std::string(R"({"name": ")") + name + R"(", "mac": ")" + mac + R"(", "local": true, "mmv": )" +
           std::to_string(mmv) + R"(, "discovery": {"answers": )" + (answers ? "true" : "false") +
           R"(, "node_type": )" + std::to_string(nodeType) + R"(}, "device_password": "ADAPTER-DEVICE-PASSWORD"})";
}

TEST(ChipAccessLocalAdapterTest, ChoiceByNodeType) {
    struct Row {
        const char* name;
        int firstType;
        int secondType;
        bool anyAnswers;
        int endpointResult;
        const char* endpointMac;
        bool found;
        int endpointMmv;
        int krlnResult;
        const char* krlnMac;
    };
    // From the rows: kvGetLocalEndpointMAC takes the first answer of node type 0 or 1 and sets
    // found; with none it takes the last answer and clears found. kvGetLocalMAC_Only_KRLN takes
    // the last answer of type 0 or 1 and gives 0 when there is none. discoveredDeviceMMV follows
    // the chosen adapter's message version, so choosing the second adapter gives 2.
    const Row rows[] = {
        {"bridge first, then a KRLN adapter", 2, 1, true, 1, "02:00:00:00:02:02", true, 2, 1, "02:00:00:00:02:02"},
        {"no KRLN adapter: the last answer", 2, 3, true, 1, "02:00:00:00:02:02", false, 2, 0, ""},
        {"two KRLN adapters: the first, or the last", 1, 0, true, 1, "02:00:00:00:02:01", true, 1, 1,
         "02:00:00:00:02:02"},
        {"nothing answers", 1, 1, false, 0, "", false, -1, 0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string scenario =
            R"({"description": "discovery", "links": [], "adapters": [)" +
            Adapter("first", "02:00:00:00:02:01", row.firstType, row.anyAnswers, 1) + ", " +
            Adapter("second", "02:00:00:00:02:02", row.secondType, row.anyAnswers, 2) + "]}";
        // A new network and a fresh library session per row, so no discovery result carries over.
        SimulatedNetwork network(scenario);
        // Reset so the row shows whether discovery wrote it; nothing answering leaves -1.
        discoveredDeviceMMV = -1;
        char localMac[18] = "";
        // Starts opposite to the expected value, so a pass proves the call wrote it.
        bool found = !row.found;
        EXPECT_EQ(kvGetLocalEndpointMAC(network.HostMac().c_str(), localMac, &found), row.endpointResult);
        EXPECT_STREQ(localMac, row.endpointMac);
        EXPECT_EQ(found, row.found);
        EXPECT_EQ(discoveredDeviceMMV, row.endpointMmv);
        // The host MAC is kept in NICSelected only on success; a failure leaves it empty.
        EXPECT_STREQ(NICSelected, row.endpointResult == 1 ? network.HostMac().c_str() : "");
        // No adapter list is left behind after discovery.
        EXPECT_EQ(pNetworkAdapters, nullptr);

        char krlnMac[18] = "";
        EXPECT_EQ(kvGetLocalMAC_Only_KRLN(network.HostMac().c_str(), krlnMac), row.krlnResult);
        EXPECT_STREQ(krlnMac, row.krlnMac);
        EXPECT_STREQ(NICSelected, row.krlnResult == 1 ? network.HostMac().c_str() : "");
    }
}

// desk (local, KRLN321, message version 1), study (KRLN605) and garage (a
// KRLN whose standby parameter is a single byte), all in one network.
constexpr const char* kFlat = R"({
  "description": "three adapters with fixed rates",
  "adapters": [
    {"name": "desk", "mac": "02:00:00:00:01:01", "local": true, "mmv": 1,
     "discovery": {"answers": true, "node_type": 1},
     "device_password": "DESK-DEVICE-PASSWORD", "network_password": "OldNetwork1",
     "station_info": {"chip_id": "0x00000006", "firmware_version": "2.4.17", "text": "desk",
                      "entries": [{"id": 1, "value": 64}]},
     "parameters": {"92": {"width": 2, "values": ["0x003C"]},
                    "70": {"width": 1, "count": 1300, "fill": 255}},
     "restart_ms": 300},
    {"name": "study", "mac": "02:00:00:00:01:02", "mmv": 1,
     "device_password": "STUDY-DEVICE-PASSWORD", "network_password": "OldNetwork1",
     "station_info": {"chip_id": "0x017F024E", "firmware_version": "3.1.4"},
     "parameters": {"41": {"width": 2, "values": ["0x803C"]},
                    "105": {"width": 1, "count": 1000, "fill": 255}},
     "restart_ms": 300},
    {"name": "garage", "mac": "02:00:00:00:01:03", "mmv": 1,
     "device_password": "GARAGE-DEVICE-PASSWORD", "network_password": "OldNetwork1",
     "station_info": {"chip_id": "0x00000005", "firmware_version": "1.9.2"},
     "parameters": {"41": {"width": 1, "values": [1]}}}
  ],
  "links": [
    {"between": ["desk", "study"], "mbps": [612, 587]},
    {"between": ["desk", "garage"], "mbps": [96, 81]},
    {"between": ["study", "garage"], "mbps": [73, 66]}
  ]
})";

constexpr const char* kDesk = "02:00:00:00:01:01";
constexpr const char* kStudy = "02:00:00:00:01:02";
constexpr const char* kGarage = "02:00:00:00:01:03";

class ChipAccessFlatTest : public ::testing::Test {
protected:
    // Every test starts with the desk found as the local endpoint and selected.
    void SetUp() override {
        m_Network = std::make_unique<SimulatedNetwork>(kFlat);
        char localMac[18] = "";
        bool found = false;
        ASSERT_EQ(kvGetLocalEndpointMAC(m_Network->HostMac().c_str(), localMac, &found), 1);
        ASSERT_STREQ(localMac, kDesk);
        ASSERT_TRUE(found);
        // A nonzero result means the adapter was selected.
        ASSERT_NE(kvSetL2EndpointMMV(kDesk), 0);
    }

    std::unique_ptr<SimulatedNetwork> m_Network;
};

TEST_F(ChipAccessFlatTest, RemoteRecordsGoInFrontOfTheListInReverseOrder) {
    // A record already in the list, to see where new records are put.
    TESSO_DEVICE* before = NewDeviceRecord();
    CopyToField(before->szMAC, "02:00:00:00:09:09");
    TESSO_DEVICE* list = kvGetRemoteRates(before);
    struct Expected {
        const char* mac;
        int tx;
        int rx;
    };
    // The statistics list study, then garage.
    const Expected expected[] = {{kGarage, 96, 81}, {kStudy, 612, 587}, {"02:00:00:00:09:09", 0, 0}};
    TESSO_DEVICE* record = list;
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.mac);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->szMAC, row.mac);
        EXPECT_EQ(record->nTxRate, row.tx);
        EXPECT_EQ(record->nRxRate, row.rx);
        // The record passed in keeps its fields; only records made by the call get these defaults.
        if (record != before) {
            EXPECT_STREQ(record->szType, "REM");
            EXPECT_STREQ(record->szName, "null");
            EXPECT_STREQ(record->szChip, "null");
            EXPECT_EQ(record->nPriority, 1);
            EXPECT_EQ(record->nStandby, 0);
        }
        record = record->pNext;
    }
    // The record passed in ends the list.
    EXPECT_EQ(record, nullptr);
    // The caller owns every record; std::exchange moves to the next before the current one is
    // deleted.
    while (list != nullptr)
        delete std::exchange(list, list->pNext);
}

TEST_F(ChipAccessFlatTest, RatesSeenFromTheEndpoint) {
    // With no list passed, a new list is built, garage first as above.
    TESSO_DEVICE_AVGRATE* list = kvGetDeviceToAllAvgRate(nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->szMAC, kGarage);
    EXPECT_EQ(list->nTxRate, 96);
    ASSERT_NE(list->pNext, nullptr);
    EXPECT_STREQ(list->pNext->szMAC, kStudy);
    EXPECT_EQ(list->pNext->nRxRate, 587);
    EXPECT_EQ(list->pNext->pNext, nullptr);
    while (list != nullptr)
        delete std::exchange(list, list->pNext);

    struct Row {
        const char* name;
        const char* endpoint;
        const char* station;
        int result;
        int tx;
        int rx;
    };
    // Rows re-select the endpoint each time; a link's rates read from its other end swap, so study
    // to desk gives 587 and 612 where desk to study gives 612 and 587.
    const Row rows[] = {
        {"desk to study", kDesk, kStudy, 1, 612, 587},
        {"desk to garage", kDesk, kGarage, 1, 96, 81},
        {"study to garage", kStudy, kGarage, 1, 73, 66},
        {"study to desk", kStudy, kDesk, 1, 587, 612},
        {"no such station", kDesk, "02:00:00:00:09:09", 0, -1, -1},
        {"lower-case text is another text", kDesk, "02:00:00:00:01:0a", 0, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(kvSetL2EndpointMMV(row.endpoint), 0);
        int tx = -1;
        int rx = -1;
        // A station not linked to the endpoint returns 0 and leaves both outputs at -1.
        EXPECT_EQ(kvGetDeviceToDevcieAvgRate(row.station, &tx, &rx), row.result);
        EXPECT_EQ(tx, row.tx);
        EXPECT_EQ(rx, row.rx);
    }
}

TEST_F(ChipAccessFlatTest, VersionOfTheEndpoint) {
    struct Row {
        const char* mac;
        uint32_t chipId;
        uint32_t firmware;
    };
    // Firmware text maps one byte per part: "2.4.17" gives 0x02, 0x04 and 17 = 0x11, so 0x020411;
    // "3.1.4" gives 0x030104.
    const Row rows[] = {{kDesk, 0x00000006, 0x020411}, {kStudy, 0x017F024E, 0x030104}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mac);
        ASSERT_NE(kvSetL2EndpointMMV(row.mac), 0);
        // Zeroed so the pointer and count checks below see only what the call set.
        tS_APSTA_INFO_CNF info{};
        ASSERT_EQ(kvGetDeviceVersion(&info), 1);
        EXPECT_EQ(info.chip_id, row.chipId);
        EXPECT_EQ(info.fw_version, row.firmware);
        // The library's lists were returned: the copy points at nothing.
        EXPECT_EQ(info.entries, nullptr);
        EXPECT_EQ(info.num_entries, 0);
        EXPECT_EQ(info.text, nullptr);
    }
}

TEST_F(ChipAccessFlatTest, NetworkKeyOfThePassword) {
    // Sets the network key from the password on the selected desk.
    ASSERT_EQ(kvSetDevicNMK("HomePlugAV"), 1);
    const std::vector<nlohmann::json> writes = m_Network->Requests(kSetKeyRequest);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["adapter"], kDesk);
    // The key of "HomePlugAV", then security level 0.
    EXPECT_EQ(writes[0]["payload"].get<std::string>().substr(0, 34), "50d3e4933f855b7040784df815aa8db700");
    // The desk left the others' network: it has no stations now.
    EXPECT_EQ(kvGetRemoteRates(nullptr), nullptr);

    // No key from a password of 7 characters: nothing is sent.
    EXPECT_EQ(kvSetDevicNMK("Short7!"), 0);
    // A null password is refused the same way.
    EXPECT_EQ(kvSetDevicNMK(nullptr), 0);
    // Still only the one request from the first call.
    EXPECT_EQ(m_Network->Requests(kSetKeyRequest).size(), 1u);
}

TEST_F(ChipAccessFlatTest, NetworkKeyOfARemoteAdapterNeedsItsPassword) {
    // The two-argument form selects a remote adapter with its device password, and the key then
    // goes to the study rather than the local desk.
    ASSERT_NE(kvSetL2EndpointMMV(kStudy, "STUDY-DEVICE-PASSWORD"), 0);
    // Checked first, as the password of the selected study.
    EXPECT_EQ(kvCheckDPW("STUDY-DEVICE-PASSWORD"), 1);
    ASSERT_EQ(kvSetDevicNMK("NewNetwork22"), 1);
    const std::vector<nlohmann::json> writes = m_Network->Requests(kSetKeyRequest);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["adapter"], kStudy);
}

TEST_F(ChipAccessFlatTest, DevicePasswordCheck) {
    struct Row {
        const char* name;
        const char* password;
        int result;
    };
    const Row rows[] = {
        {"right", "STUDY-DEVICE-PASSWORD", 1},
        {"another adapter's", "DESK-DEVICE-PASSWORD", 0},
        {"the default", "WQEMTRAZKHBNUVYD", 0},
        {"one letter off", "STUDY-DEVICE-PASSWORE", 0},
        {"too short for a key", "STUDY", 0},
        {"none", nullptr, 0},
    };
    // The study is selected once, and each row checks its password against it.
    ASSERT_NE(kvSetL2EndpointMMV(kStudy), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the study's own password passes; another adapter's, a default one, one letter off,
        // too short or null all give 0.
        EXPECT_EQ(kvCheckDPW(row.password), row.result);
    }
}

TEST_F(ChipAccessFlatTest, PriorityRulesPerChip) {
    // Four rules: IGMP at 3, unicast at the priority, two multicast rules at
    // 2 and 1. Each slot: state, marker, priority bits, reserved, classifier
    // count, four types (unused 0xFF), sixteen value bytes (unused 0xFF).
    auto rules = [](const std::string& marker, const std::string& unicastPriority) {
        const std::string ff11(22, 'f');
        const std::string ff13(26, 'f');
        const std::string ff15(30, 'f');
        return "00" + marker + "780001" + "18ffffff" + "01005e0002" + ff11 +  // IGMP
               "00" + marker + unicastPriority + "0001" + "15ffffff" + "00" + ff15 +  // unicast
               "00" + marker + "580001" + "13ffffff" + "01005e" + ff13 +  // IPv4 multicast
               "00" + marker + "380001" + "16ffffff" + "01005e" + ff13;   // vendor multicast
    };
    struct Row {
        const char* name;
        const char* adapter;
        const char* chip;
        int priority;
        std::string tableHead;  // parameter, width 1, value count
        std::string firstSlots;
    };
    const Row rows[] = {
        {"KRLN321: the 1300-byte table", kDesk, "KRLN321", 2, "4600" "01" "1405", rules("14", "58")},
        {"another chip: the 1000-byte table", kStudy, "KRLN605", 0, "6900" "01" "e803", rules("e8", "18")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(kvSetL2EndpointMMV(row.adapter), 0);
        // The chip string picks the table's parameter and size, so it must match the adapter's
        // parameters in the scenario.
        ASSERT_EQ(kvSetQosRule(row.priority, row.chip), 1);
        const std::vector<nlohmann::json> writes = m_Network->Requests(kSetParamRequest);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back()["adapter"], row.adapter);
        const std::string payload = writes.back()["payload"];
        EXPECT_EQ(payload.substr(0, row.tableHead.size()), row.tableHead);
        EXPECT_EQ(payload.substr(row.tableHead.size(), row.firstSlots.size()), row.firstSlots);
        int priority = 9;
        // Reading the rules back gives the unicast priority just written.
        EXPECT_NE(kvGetQosUnicast(&priority, row.chip), 0);
        EXPECT_EQ(priority, row.priority);
    }
}

TEST_F(ChipAccessFlatTest, PriorityOutsideZeroToThreeLeavesTheRules) {
    // A known priority to read back afterwards.
    ASSERT_EQ(kvSetQosRule(1, "KRLN321"), 1);
    const std::size_t writes = m_Network->Requests(kSetParamRequest).size();
    for (int priority : {4, -1, 255}) {
        SCOPED_TRACE(priority);
        // Each value outside 0 to 3 is refused before anything is sent.
        EXPECT_EQ(kvSetQosRule(priority, "KRLN321"), 0);
    }
    EXPECT_EQ(m_Network->Requests(kSetParamRequest).size(), writes) << "the rules were cleared";
    int priority = 9;
    EXPECT_NE(kvGetQosUnicast(&priority, "KRLN321"), 0);
    // The priority from the first call is still there.
    EXPECT_EQ(priority, 1);
}

TEST_F(ChipAccessFlatTest, ReadingAFullTableStaysInsideTheRuleArray) {
    // 52 rules fill the 1300-byte table; run under AddressSanitizer, a read
    // into room for 40 would be caught here.
    std::vector<st_QoSRuleNoDiag> rules(52);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Rule 1 is the unicast slot in the order above; giving only it cap 3 shows the priority
        // is read from that slot.
        rules[i].cap = i == 1 ? 3 : 1;
        rules[i].num_classifiers = 1;
        rules[i].classifier_types[0] = 5;  // IPv4 protocol
        rules[i].values_length = 1;
        rules[i].values[0] = static_cast<uint8_t>(i);
    }
    // 52 rules of 25 bytes fill 1300 bytes exactly, the whole table.
    ASSERT_EQ(plcmgmt_SetQoSRules(QosSelectionOf("KRLN321"), 52, rules.data()), PLCMGMT_QOS_RULES_STORED);
    int priority = 9;
    EXPECT_NE(kvGetQosUnicast(&priority, "KRLN321"), 0);
    EXPECT_EQ(priority, 3);
}

TEST_F(ChipAccessFlatTest, AnEmptyTableLeavesThePriority) {
    // The desk's table holds only its fill bytes, so the call succeeds but leaves the output as it
    // was.
    int priority = 9;
    EXPECT_NE(kvGetQosUnicast(&priority, "KRLN321"), 0);
    EXPECT_EQ(priority, 9);
}

TEST_F(ChipAccessFlatTest, StandbyParameter) {
    struct Row {
        const char* name;
        const char* adapter;
        const char* chip;
        int initially;
        uint8_t enable;
        std::string payload;  // parameter, width 2, one value, the value
    };
    // The 16-bit value carries the enable bit in its top bit and the time-out below: 0x803C is on
    // with 60, 0x003C off with 60; on the wire it is little-endian, hence 3c80 and 3c00. The desk
    // starts at 0x003C and the study at 0x803C, and a later row on the same adapter starts from
    // the row before it.
    const Row rows[] = {
        {"KRLN321 on", kDesk, "KRLN321", 0, 1, "5c00" "02" "0100" "3c80"},
        {"KRLN321 off", kDesk, "KRLN321", 1, 0, "5c00" "02" "0100" "3c00"},
        {"another chip off", kStudy, "KRLN605", 1, 0, "2900" "02" "0100" "3c00"},
        {"another chip on", kStudy, "KRLN605", 0, 1, "2900" "02" "0100" "3c80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(kvSetL2EndpointMMV(row.adapter), 0);
        int enabled = -1;
        ASSERT_EQ(kvGetStandbyMode(&enabled, row.chip), 1);
        EXPECT_EQ(enabled, row.initially);
        // The time-out argument 60 is 0x3C in the low bits.
        ASSERT_EQ(kvSetStandbyMode(row.enable, 60, row.chip), 1);
        const std::vector<nlohmann::json> writes = m_Network->Requests(kSetParamRequest);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back()["payload"].get<std::string>().substr(0, row.payload.size()), row.payload);
        ASSERT_EQ(kvGetStandbyMode(&enabled, row.chip), 1);
        // Read back, the mode matches the write.
        EXPECT_EQ(enabled, row.enable);
    }
}

TEST_F(ChipAccessFlatTest, StandbyParameterOfAnotherShapeIsNotRead) {
    struct Row {
        const char* name;
        const char* adapter;
        const char* chip;
    };
    // The garage's parameter 41 is one byte wide, and the desk has no parameter for the other chip
    // string to read.
    const Row rows[] = {
        {"one byte wide", kGarage, "KRLN"},
        {"not kept by the adapter", kDesk, "KRLN605"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(kvSetL2EndpointMMV(row.adapter), 0);
        int enabled = -1;
        EXPECT_EQ(kvGetStandbyMode(&enabled, row.chip), 0);
        // The output stays -1 on refusal.
        EXPECT_EQ(enabled, -1);
    }
}

TEST_F(ChipAccessFlatTest, RestartIsConfirmed) {
    ASSERT_NE(kvSetL2EndpointMMV(kStudy), 0);
    // Returns 1 once the study confirms the restart; exactly one restart request reaches it.
    EXPECT_EQ(kvReset(), 1);
    const std::vector<nlohmann::json> restarts = m_Network->Requests(kRestartRequest);
    ASSERT_EQ(restarts.size(), 1u);
    EXPECT_EQ(restarts[0]["adapter"], kStudy);
}

TEST(ChipAccessLoneAdapterTest, NoStationsLeaveTheList) {
    // One adapter with no links, so it has no stations.
    SimulatedNetwork network(R"({"description": "one adapter", "links": [], "adapters": [)" +
                             Adapter("alone", "02:00:00:00:03:01", 0, true, 2) + "]}");
    char localMac[18] = "";
    bool found = false;
    ASSERT_EQ(kvGetLocalEndpointMAC(network.HostMac().c_str(), localMac, &found), 1);
    ASSERT_NE(kvSetL2EndpointMMV(localMac), 0);
    TESSO_DEVICE* list = NewDeviceRecord();
    // The list passed in comes back as it was, with nothing put in front.
    EXPECT_EQ(kvGetRemoteRates(list), list);
    EXPECT_EQ(list->pNext, nullptr);
    delete list;
    // No stations, so no list at all.
    EXPECT_EQ(kvGetDeviceToAllAvgRate(nullptr), nullptr);
    int tx = -1;
    int rx = -1;
    // No link to that station, so 0.
    EXPECT_EQ(kvGetDeviceToDevcieAvgRate("02:00:00:00:03:02", &tx, &rx), 0);
}

// An adapter played by hand answers the device-key reads, so that answers
// plcsim never gives can be tried.
class ChipAccessHandPlayedTest : public ::testing::Test {
protected:
    using TBytes = std::vector<unsigned char>;

    void SetUp() override {
        plcmgmt_ini();
        // No discovery runs here: the host MAC and message version are set directly in the
        // library's globals.
        CopyToField(NICSelected, m_Network.HostMac());
        discoveredDeviceMMV = 2;  // clear bodies
        // The hand-played station is selected as the endpoint by its MAC.
        ASSERT_NE(kvSetL2EndpointMMV(kStationMacText), 0);
    }
    void TearDown() override { plcmgmt_close(); }

    // Answers each parameter read with the payload given for its parameter
    // number; returns the parameters asked for, in order.
    std::future<std::vector<int>> AnswerParameterReads(std::map<int, TBytes> answers) {
        // The answering thread keeps its own copy of answers; get on the future waits until
        // Receive yields no more frames, then gives the parameters asked for.
        return std::async(std::launch::async, [this, answers] {
            std::vector<int> asked;
            while (const std::optional<TBytes> request = m_Station.Receive()) {
                // A frame shorter than 25 bytes cannot hold the parameter number at offsets 23 and
                // 24 and is ignored.
                if (request->size() < 25)
                    continue;
                // Little-endian: bytes 0x09 and 0x00 give parameter 9.
                const int parameter = (*request)[23] | (*request)[24] << 8;
                asked.push_back(parameter);
                const auto answer = answers.find(parameter);
                // A parameter without an answer is still recorded, but no reply is sent.
                if (answer == answers.end())
                    continue;
                TBytes frame(request->begin() + 6, request->begin() + 12);     // to the host
                frame.insert(frame.end(), request->begin(), request->begin() + 6);  // from the station
                frame.insert(frame.end(), {0x89, 0x12});                      // Ethernet type
                frame.push_back(0x02);                                        // MMV
                frame.insert(frame.end(), {0x5D, 0xA0});                      // parameter read confirmation
                frame.insert(frame.end(), {0x00, 0x00});                      // not fragmented
                frame.insert(frame.end(), {0x00, 0x1F, 0x84});                // OUI
                frame.push_back((*request)[22]);                              // the request's message id
                frame.insert(frame.end(), answer->second.begin(), answer->second.end());
                // Padded to 60 bytes, the shortest Ethernet frame before its checksum.
                frame.resize(std::max<std::size_t>(frame.size(), 60), 0x00);
                m_Station.Send(frame);
            }
            return asked;
        });
    }

    static constexpr const char* kStationMacText = "02:00:00:00:04:01";
    plctest::TestNetwork m_Network;
    // Members are built in declaration order: the network, then the switch into its host
    // namespace, then the raw socket on the simulated side.
    plctest::ScopedNamespace m_HostSide{m_Network.HostNamespace()};
    plctest::StationSocket m_Station{m_Network.SimNamespace(), m_Network.SimInterface()};
};

TEST_F(ChipAccessHandPlayedTest, DeviceKeyWordWithoutAValueIsRefused) {
    // The device key of "WQEMTRAZKHBNUVYD" is 922534D8 B395D2D8 DDFF3B2F
    // 0E51A50A; an answer is width 4, count 1 (little-endian), the value.
    const TBytes word9 = {0x04, 0x01, 0x00, 0xD8, 0x34, 0x25, 0x92};
    const TBytes word10 = {0x04, 0x01, 0x00, 0xD8, 0xD2, 0x95, 0xB3};
    const TBytes word11 = {0x04, 0x01, 0x00, 0x2F, 0x3B, 0xFF, 0xDD};
    const TBytes word12 = {0x04, 0x01, 0x00, 0x0A, 0xA5, 0x51, 0x0E};
    const TBytes noValue = {0x04, 0x00, 0x00};  // width 4, no value
    struct Row {
        const char* name;
        std::map<int, TBytes> answers;
        int result;
        std::vector<int> asked;
    };
    // The reads stop at the first word without a value, so refusing word 9 leaves 10 to 12
    // unasked; a wrong word is found only after all four are read, since that row still asks for
    // every word.
    const Row rows[] = {
        {"the whole key", {{9, word9}, {10, word10}, {11, word11}, {12, word12}}, 1, {9, 10, 11, 12}},
        {"no value for the first word", {{9, noValue}}, 0, {9}},
        {"no value for the last word", {{9, word9}, {10, word10}, {11, word11}, {12, noValue}}, 0, {9, 10, 11, 12}},
        {"a word off", {{9, word9}, {10, word11}, {11, word11}, {12, word12}}, 0, {9, 10, 11, 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh answering thread per row, so each row's list of asked parameters is its own.
        std::future<std::vector<int>> asked = AnswerParameterReads(row.answers);
        EXPECT_EQ(kvCheckDPW(dpw), row.result);
        // Waits for the row's thread; the order the parameters were asked in is checked too.
        EXPECT_EQ(asked.get(), row.asked);
    }
}

}  // namespace
