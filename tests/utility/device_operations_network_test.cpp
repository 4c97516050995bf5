/*
 * Runs the device operations against a simulated power-line network built from scenario files, and
 * checks both what they return and the requests the simulator logged. SimulatedUtility bundles the
 * network, a switch of this thread into the host namespace, and a tool folder holding only the
 * built pcapdevs and hpavkey; its destructor closes the management library. The flat fixture loads
 * the default scenario with every adapter's restart shortened, then takes a fresh scan through
 * CGlobleVariable::getDevicePtr with the first network adapter selected. ExpectLastParameterWrite
 * checks the newest logged parameter write. The lone-adapter test builds a one-adapter scenario
 * per discovery node type.
 */
#include "device_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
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

// The device operations on the library path, run on the host side of a
// simulated power-line network, with our own pcapdevs and hpavkey and no
// int6k.

namespace {

// MAC addresses of the five adapters in the default scenario; the trailing names are the chips the
// scan is expected to report, and kDesk is the local adapter.
constexpr const char* kDesk = "00:1F:84:10:00:01";        // local, KRLN321
constexpr const char* kLivingRoom = "00:1F:84:10:00:02";  // KRLN605
constexpr const char* kStudy = "00:1F:84:10:00:03";       // KRLN603
constexpr const char* kGarage = "00:1F:84:10:00:04";      // KRLN
constexpr const char* kBedroom = "00:1F:84:10:00:05";     // KRLN321

// Message types under which plcsim logs key writes, restarts and parameter writes; Requests
// filters on these values.
constexpr int kSetKeyRequest = 0xA018;
constexpr int kRestartRequest = 0xA020;
constexpr int kSetParamRequest = 0xA058;

// Flattens a pNext chain into a vector in list order so tests can count and index records; a null
// list gives an empty vector, and the records stay owned by the list.
std::vector<TESSO_DEVICE*> Records(TESSO_DEVICE* list) {
    std::vector<TESSO_DEVICE*> records;
    for (; list != nullptr; list = list->pNext)
        records.push_back(list);
    return records;
}

// A simulated network, the host namespace for this thread, and a tool folder
// of pcapdevs and hpavkey only.
class SimulatedUtility {
public:
    explicit SimulatedUtility(const std::string& scenarioPath)
        : m_Network(scenarioPath), m_HostSide(m_Network.HostNamespace()) {
        // Only these two tools are placed in the folder; int6k and the other outside tools are
        // absent.
        m_Tools.LinkBuilt({"pcapdevs", "hpavkey"});
    }
    // The destructor body runs before the members are destroyed, so the library is closed while
    // the network and namespace still exist.
    ~SimulatedUtility() { plcmgmt_close(); }

    const std::string& HostMac() const { return m_Network.HostMac(); }
    std::string ToolFile(const std::string& name) const { return m_Tools.File(name); }

    // The requests plcsim saw with this message type, oldest first.
    std::vector<nlohmann::json> Requests(unsigned short mmtype) const { return m_Network.ReadRequests(mmtype); }

private:
    // Declaration order matters: m_HostSide is built from m_Network, so m_Network must be declared
    // first; destruction runs in reverse, leaving the namespace before the network goes.
    utilitytest::ScopedToolFolder m_Tools;
    plctest::SimNetwork m_Network;
    plctest::ScopedNamespace m_HostSide;
};

class DeviceOperationsFlatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default scenario, with short restarts so that reads after a
        // restart need not wait long for the adapter.
        nlohmann::json scenario =
            nlohmann::json::parse(plctest::ReadFile(plctest::SourcePath("tools/plcsim/scenarios/default.json")));
        // Every adapter entry gets restart_ms, added or overwritten, so no adapter keeps the
        // scenario's longer restart.
        for (nlohmann::json& adapter : scenario["adapters"])
            adapter["restart_ms"] = 200;
        // The edited scenario is written into the fixture's temporary directory and that path
        // handed to the simulator.
        m_Utility = std::make_unique<SimulatedUtility>(m_Directory.WriteFile("scenario.json", scenario.dump()));
        // Selects the first network adapter before the scan; the list getDevicePtr returns is
        // owned by the fixture and freed in TearDown.
        CGlobleVariable::nComboNicPos = 0;
        m_List = CGlobleVariable::getDevicePtr();
        ASSERT_NE(m_List, nullptr);
    }
    void TearDown() override {
        // Frees the scanned list first, then tears the simulated network down while the temporary
        // directory still exists.
        DeleteList(m_List);
        m_Utility.reset();
    }

    plctest::TempDir m_Directory;
    // The last parameter write plcsim saw went to adapter and began so.
    void ExpectLastParameterWrite(const char* adapter, const std::string& payloadHead) const {
        // An ASSERT inside this void helper returns only from the helper; the calling test carries
        // on after a failure.
        const std::vector<nlohmann::json> writes = m_Utility->Requests(kSetParamRequest);
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.back()["adapter"], adapter);
        // Only the first payloadHead.size() characters are compared; a shorter payload gives a
        // shorter substring and the comparison fails.
        EXPECT_EQ(writes.back()["payload"].get<std::string>().substr(0, payloadHead.size()), payloadHead);
    }

    std::unique_ptr<SimulatedUtility> m_Utility;
    TESSO_DEVICE* m_List = nullptr;
};

TEST_F(DeviceOperationsFlatTest, ScanOfTheFlat) {
    // Exactly one network adapter is expected on the host side.
    EXPECT_EQ(CGlobleVariable::nNICNumber, 1);
    struct Row {
        const char* mac;
        const char* site;
        const char* chip;
        const char* firmware;
        int lowestRate;  // the link's range in the scenario
        int highestRate;
    };
    // The statistics' order, the local adapter last.
    const Row rows[] = {
        {kLivingRoom, "REM", "KRLN605", "3.1.4", 450, 700}, {kStudy, "REM", "KRLN603", "3.0.9", 300, 500},
        {kGarage, "REM", "KRLN", "1.9.2", 40, 140},         {kBedroom, "REM", "KRLN321", "2.4.11", 250, 420},
        {kDesk, "LOC", "KRLN321", "2.4.17", 0, 0},
    };
    const std::vector<TESSO_DEVICE*> records = Records(m_List);
    // The record count must match before rows are indexed by position below.
    ASSERT_EQ(records.size(), std::size(rows));
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(rows[i].mac);
        const TESSO_DEVICE& record = *records[i];
        EXPECT_STREQ(record.szMAC, rows[i].mac);
        EXPECT_STREQ(record.szType, rows[i].site);
        EXPECT_STREQ(record.szChip, rows[i].chip);
        EXPECT_STREQ(record.szFirmware, rows[i].firmware);
        // Rates are checked within each link's range from the scenario rather than exactly; the
        // local row's range of 0 to 0 requires both of its rates to be zero.
        EXPECT_GE(record.nTxRate, rows[i].lowestRate);
        EXPECT_LE(record.nTxRate, rows[i].highestRate);
        EXPECT_GE(record.nRxRate, rows[i].lowestRate);
        EXPECT_LE(record.nRxRate, rows[i].highestRate);
        // Fields the scan does not fill read as the literal text "null", and every record has
        // priority 1 and standby 0.
        EXPECT_STREQ(record.szName, "null");
        EXPECT_STREQ(record.szDevicePassword, "null");
        EXPECT_STREQ(record.szNetworkPassword, "null");
        EXPECT_EQ(record.nPriority, 1);
        EXPECT_EQ(record.nStandby, 0);
    }
    // Only the local record, last in the list, carries the host's MAC; the first (remote) record
    // keeps "null".
    EXPECT_EQ(FieldText(records.back()->szHostMAC), m_Utility->HostMac());
    EXPECT_STREQ(records.front()->szHostMAC, "null");

    char chip[10] = "";
    // The local chip query on adapter 1 returns 1 and writes the family name "KRLN" into the
    // 10-character buffer, not the record's KRLN321.
    EXPECT_EQ(KaplcGetLocalChipset(1, chip), 1);
    EXPECT_STREQ(chip, "KRLN");
}

TEST_F(DeviceOperationsFlatTest, RatesToAllAndBetweenTwo) {
    TESSO_DEVICE_AVGRATE* rates = nullptr;
    // Rates from the living room to every other adapter, through adapter 1 with the living room's
    // chip.
    ASSERT_EQ(KaplcGetDeviceToAllAvgRate(kLivingRoom, 1, "KRLN605", &rates), 1);
    std::vector<std::string> macs;
    for (const TESSO_DEVICE_AVGRATE* rate = rates; rate != nullptr; rate = rate->pNext) {
        macs.emplace_back(rate->szMAC);
        // Only the study's link is checked exactly; the other records need only be present.
        if (macs.back() == kStudy) {
            EXPECT_EQ(rate->nTxRate, 744);
            EXPECT_EQ(rate->nRxRate, 729);
        }
    }
    // Sorted because the returned order is not asserted; the result is the four other adapters
    // (…01, …03, …04, …05), so the source itself is not in the list.
    std::sort(macs.begin(), macs.end());
    EXPECT_EQ(macs, (std::vector<std::string>{kDesk, kStudy, kGarage, kBedroom}));
    DeleteList(rates);

    int tx = -1;
    int rx = -1;
    // One pair gives fixed tx and rx figures from the scenario.
    EXPECT_EQ(KaplcGetDeviceToDeviceAvgRate(kLivingRoom, kGarage, 1, "KRLN605", &tx, &rx), 1);
    EXPECT_EQ(tx, 73);
    EXPECT_EQ(rx, 66);
    tx = rx = -1;
    // An address absent from the network gives 0 and leaves tx and rx untouched, which the -1
    // sentinels show.
    EXPECT_EQ(KaplcGetDeviceToDeviceAvgRate(kLivingRoom, "00:1F:84:10:00:09", 1, "KRLN605", &tx, &rx), 0);
    EXPECT_EQ(tx, -1);
    EXPECT_EQ(rx, -1);
}

TEST_F(DeviceOperationsFlatTest, NetworkKeys) {
    // A wrong device password is refused before any key is written.
    EXPECT_EQ(KaplcSetRemoteDeviceNMK(1, "KRLN603", kStudy, "WRONG-PASSWORD-1234", "NewNetwork12", m_List), 0);
    // Refused: no key request reached the simulator and the study's record keeps "null".
    EXPECT_TRUE(m_Utility->Requests(kSetKeyRequest).empty());
    EXPECT_STREQ(FindDevice(m_List, kStudy)->szNetworkPassword, "null");

    // With the scenario's device password the write returns 1, one key request is logged for the
    // study, and both passwords are stored in its record while other records stay "null".
    ASSERT_EQ(KaplcSetRemoteDeviceNMK(1, "KRLN603", kStudy, "FJLE-TOWA-DKZH-YNCB", "NewNetwork12", m_List), 1);
    std::vector<nlohmann::json> writes = m_Utility->Requests(kSetKeyRequest);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0]["adapter"], kStudy);
    EXPECT_STREQ(FindDevice(m_List, kStudy)->szDevicePassword, "FJLE-TOWA-DKZH-YNCB");
    EXPECT_STREQ(FindDevice(m_List, kStudy)->szNetworkPassword, "NewNetwork12");
    EXPECT_STREQ(FindDevice(m_List, kGarage)->szNetworkPassword, "null");

    ASSERT_EQ(KaplcSetLocalDeviceNMK(1, "KRLN321", "NewNetwork12", m_List), 1);
    // The local write adds a second key request, addressed to the desk.
    writes = m_Utility->Requests(kSetKeyRequest);
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[1]["adapter"], kDesk);
    // The key of the password, then security level 0.
    EXPECT_EQ(writes[1]["payload"].get<std::string>().substr(32, 2), "00");
    // The first 32 hex characters match the remote write's, since both keys came from the same
    // network password "NewNetwork12".
    EXPECT_EQ(writes[1]["payload"].get<std::string>().substr(0, 32),
              writes[0]["payload"].get<std::string>().substr(0, 32));
    EXPECT_STREQ(FindDevice(m_List, kDesk)->szNetworkPassword, "NewNetwork12");
    // A local write stores only the network password; the desk's device password stays "null".
    EXPECT_STREQ(FindDevice(m_List, kDesk)->szDevicePassword, "null");

    // No key from a password of 7 characters.
    EXPECT_EQ(KaplcSetLocalDeviceNMK(1, "KRLN321", "Short7!", m_List), 0);
    // Still two key requests: the refused password sent nothing.
    EXPECT_EQ(m_Utility->Requests(kSetKeyRequest).size(), 2u);
}

TEST_F(DeviceOperationsFlatTest, PriorityThroughTheRules) {
    struct Row {
        const char* name;
        const char* adapter;
        const char* chip;
        PRIORITY_MODEL priority;
        std::string payloadHead;  // parameter, width 1, value count, then the IGMP and unicast rules' heads
    };
    const Row rows[] = {
        {"KRLN321: the 1300-byte table", kBedroom, "KRLN321", TESSO_PRIORITY_MEDIUM,
         "4600" "01" "1405" "0014780001"},
        {"another chip: the 1000-byte table", kStudy, "KRLN603", TESSO_PRIORITY_LOW, "6900" "01" "e803" "00e8780001"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A set returns 1, updates nPriority in the list and leaves a parameter write whose head
        // matches the row.
        ASSERT_EQ(KaplcSetDevicePriority(row.adapter, 1, row.chip, row.priority, m_List), 1);
        EXPECT_EQ(FindDevice(m_List, row.adapter)->nPriority, row.priority);
        ExpectLastParameterWrite(row.adapter, row.payloadHead);

        // The record is overwritten with 3 before the read, so the test sees the read store the
        // adapter's value back into the list rather than echo the record.
        FindDevice(m_List, row.adapter)->nPriority = 3;
        int priority = -1;
        EXPECT_EQ(KaplcGetDevicePriorityA(row.adapter, 1, row.chip, &priority, m_List), 1);
        EXPECT_EQ(priority, row.priority);
        EXPECT_EQ(FindDevice(m_List, row.adapter)->nPriority, row.priority);
    }
    // An adapter the list does not hold is written, but the result is 0.
    TESSO_DEVICE* others = Records(m_List).back();  // the desk alone
    // others is the last record, whose pNext is null, so this one-record list lacks the garage;
    // the write still reaches the garage, as the logged request shows, but the result is 0.
    EXPECT_EQ(KaplcSetDevicePriority(kGarage, 1, "KRLN", TESSO_PRIORITY_HIGH, others), 0);
    EXPECT_EQ(m_Utility->Requests(kSetParamRequest).back()["adapter"], kGarage);
}

TEST_F(DeviceOperationsFlatTest, StandbyWithTheRestart) {
    struct Row {
        const char* name;
        const char* adapter;
        const char* chip;
        STANDBY_MODEL mode;
        std::string payload;  // parameter, width 2, one value, the value
        int raw;
    };
    const Row rows[] = {
        {"KRLN603 on", kStudy, "KRLN603", TESSO_STANDBY_ON, "2900" "02" "0100" "3c80", 1},
        {"KRLN603 off", kStudy, "KRLN603", TESSO_STANDBY_OFF, "2900" "02" "0100" "3c00", 0},
        {"KRLN321 on", kBedroom, "KRLN321", TESSO_STANDBY_ON, "5c00" "02" "0100" "3c80", 1},
    };
    std::size_t restarts = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Seeds the record's nStandby from the row before the set; afterwards it must equal the
        // mode written.
        FindDevice(m_List, row.adapter)->nStandby = row.mode == TESSO_STANDBY_ON ? 1 : 0;
        ASSERT_EQ(KaplcSetDeviceStandbyMode(row.adapter, 1, row.chip, row.mode, m_List), 1);
        EXPECT_EQ(FindDevice(m_List, row.adapter)->nStandby, row.mode);
        ExpectLastParameterWrite(row.adapter, row.payload);
        // Each set also restarts the adapter: the restart count grows by exactly one per row, and
        // the newest restart names this row's adapter.
        const std::vector<nlohmann::json> restarted = m_Utility->Requests(kRestartRequest);
        ASSERT_EQ(restarted.size(), ++restarts);
        EXPECT_EQ(restarted.back()["adapter"], row.adapter);

        FindDevice(m_List, row.adapter)->nStandby = row.mode == TESSO_STANDBY_ON ? 1 : 0;
        int raw = -1;
        // The read reports the raw value (1 on, 0 off) through raw and stores the mode in the
        // record.
        EXPECT_EQ(KaplcGetDeviceStandbyModeA(row.adapter, 1, row.chip, &raw, m_List), 1);
        EXPECT_EQ(raw, row.raw);
        EXPECT_EQ(FindDevice(m_List, row.adapter)->nStandby, row.mode);
    }
}

TEST_F(DeviceOperationsFlatTest, ToolScanTakesVersionsFromTheLibrary) {
    // plctool: the desk's line, the study's with three words (version from
    // the library) and an adapter nobody answers for.
    const std::string script = m_Utility->ToolFile("plctool");
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo 'eth0 " << kDesk << " QCA7420 MAC-QCA7420-1.2'\n"
                          << "echo 'eth0 " << kStudy << " QCA7420'\n"
                          << "echo 'eth0 00:1F:84:10:00:09 QCA7420'\n";
    // The script must be executable for the runner to start it.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    TESSO_DEVICE* list = nullptr;
    ASSERT_EQ(KaplcGetDeviceInfoAll(1, "QCA7420", &list), 1);
    const std::vector<TESSO_DEVICE*> records = Records(list);
    // Records come out in reverse of plctool's line order: the unknown adapter first, the desk
    // last.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_STREQ(records[0]->szMAC, "00:1F:84:10:00:09");
    // Nothing in the network answers for …09, so its chip and firmware stay empty.
    EXPECT_STREQ(records[0]->szChip, "");
    EXPECT_STREQ(records[0]->szFirmware, "");
    EXPECT_STREQ(records[1]->szMAC, kStudy);
    // The study's chip and firmware come from the simulated network, not from plctool's QCA7420.
    EXPECT_STREQ(records[1]->szChip, "KRLN603");
    EXPECT_STREQ(records[1]->szFirmware, "3.0.9");
    EXPECT_STREQ(records[2]->szMAC, kDesk);
    EXPECT_STREQ(records[2]->szType, "LOC");
    // The desk's line carried a version, so plctool's chip and version are kept as printed, and
    // the record is marked local.
    EXPECT_STREQ(records[2]->szChip, "QCA7420");
    EXPECT_STREQ(records[2]->szFirmware, "MAC-QCA7420-1.2");
    DeleteList(list);
}

// ---- One adapter alone ------------------------------------------------------

TEST(DeviceOperationsLoneAdapterTest, ScanOfALoneAdapter) {
    struct Row {
        const char* name;
        int nodeType;
        int result;
        bool hasLocalRecord;
    };
    // Node types 0 and 1 give result 1 and one local record; node type 2 gives result 0 and no
    // list.
    const Row rows[] = {
        {"node type 0", 0, 1, true},
        {"node type 1", 1, 1, true},
        {"node type 2", 2, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plctest::TempDir directory;
        // One local adapter and no links; only the discovery node_type changes from row to row.
        const std::string scenario =
            R"({"description": "one adapter", "links": [], "adapters": [{"name": "alone", "mac": "02:00:00:00:03:01",
               "local": true, "mmv": 1, "device_password": "ALONE-DEVICE-PASSWORD",
               "discovery": {"answers": true, "node_type": )" +
            std::to_string(row.nodeType) +
            R"(}, "station_info": {"chip_id": "0x017F024E", "firmware_version": "2.10.3"}}]})";
        // A fresh SimulatedUtility per row, destroyed at the end of the iteration, closes the
        // library before the next row.
        SimulatedUtility utility(directory.WriteFile("scenario.json", scenario));
        TESSO_DEVICE* list = nullptr;
        EXPECT_EQ(KaplcGetDeviceInfoAll(1, "KRLN", &list), row.result);
        if (row.hasLocalRecord) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->pNext, nullptr);
            EXPECT_STREQ(list->szType, "LOC");
            EXPECT_STREQ(list->szMAC, "02:00:00:00:03:01");
            // The record's chip is KRLN605 although the query named only KRLN.
            EXPECT_STREQ(list->szChip, "KRLN605");
            EXPECT_STREQ(list->szFirmware, "2.10.3");
        } else {
            EXPECT_EQ(list, nullptr);
        }
        // DeleteList runs for both outcomes, including a null list.
        DeleteList(list);
    }
}

}  // namespace
