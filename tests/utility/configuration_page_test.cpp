#include "configuration_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device_list.h"
#include "globle_variable.h"
#include "page_test_support.h"

// The configuration page on the simulated flat (default scenario: the desk's
// KRLN321 local, four KRLN remotes), through a recording host.

namespace {

using pagetest::TPageNetwork;
using pagetest::TRecordingHost;
using Page = CPageConfiguration;

constexpr const char* kDesk = "00:1F:84:10:00:01";
constexpr const char* kLivingRoom = "00:1F:84:10:00:02";
constexpr const char* kStudy = "00:1F:84:10:00:03";
constexpr const char* kGarage = "00:1F:84:10:00:04";
constexpr const char* kBedroom = "00:1F:84:10:00:05";

constexpr unsigned short kSetKeyRequest = 0xA018;

const std::string kSetSuccessful = "Set Successful\nPlease press scan button for update of network";
const std::string kFailedOn = "Set Network Name (NMK) failed on\n";
const std::string kKeyInAllDaks = "Please key in all Remote devices' DAK Password first";

// Device file: ten lines a record (site, name, MAC, host MAC, chip,
// firmware, DAK password, NMK, standby, priority), then an empty line.
// The living room, the study and the bedroom with their DAK passwords, the
// garage with one too short to be one.
const std::string kDeviceFile =
    "REM\n" "null\n" "00:1F:84:10:00:02\n" "null\n" "KRLN605\n" "3.1.4\n"
    "UVNB-RSXE-GKAJ-PWQM\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:1F:84:10:00:03\n" "null\n" "KRLN603\n" "3.0.9\n"
    "FJLE-TOWA-DKZH-YNCB\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:1F:84:10:00:04\n" "null\n" "KRLN\n" "1.9.2\n"
    "BKKL-EMMO\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:1F:84:10:00:05\n" "null\n" "KRLN321\n" "2.4.11\n"
    "BWKD-NEIU-QGOZ-HRFA\n" "null\n" "0\n" "1\n" "\n";

// The flat: the bedroom refuses every network key it is sent (answers with
// an error), and the garage derives its keys as the other adapters do.
void BedroomRefusesKeys(nlohmann::json& scenario) {
    for (nlohmann::json& adapter : scenario["adapters"]) {
        if (adapter["name"] == "bedroom")
            adapter["error_mmtypes"] = {kSetKeyRequest};
        adapter.erase("legacy_keys");
    }
}

// The flat with the device file above, and the page opened on it.
class ConfigurationPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Network = std::make_unique<TPageNetwork>("default.json", false, BedroomRefusesKeys);
        pagetest::WriteTextFile(m_Network->DeviceFile(), kDeviceFile);
        m_Page = std::make_unique<Page>(m_Host);
        m_Page->OnInitDialog();
    }
    void Click(const char* mac) {
        const int row = m_Host.RowOf(Page::kDeviceList, mac);
        ASSERT_GE(row, 0) << mac;
        m_Page->OnClickListDevice(row);
    }
    std::string Text(int id) { return m_Host.GetControlText(id); }
    // With the garage's password put right, a write to all devices fails on
    // the bedroom only, after the living room, the study and the garage, and
    // leaves the desk alone.
    void WriteToAllWithOnlyTheBedroomRefusing() {
        std::string file = kDeviceFile;
        file.replace(file.find("BKKL-EMMO\n"), 10, "BKKL-EMMO-QMUT-VRDT\n");
        pagetest::WriteTextFile(m_Network->DeviceFile(), file);
        WriteNmk("NewNetwork12", Page::kAllDevicesRadio);
        EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{kFailedOn + "MAC:" + kBedroom + "\n"});
        EXPECT_EQ(m_Network->RequestedAdapters(kSetKeyRequest),
                  (std::vector<std::string>{kLivingRoom, kStudy, kGarage, kBedroom}));
    }
    void WriteNmk(const std::string& nmk, int radio) {
        m_Host.SetCheck(Page::kThisDeviceRadio, radio == Page::kThisDeviceRadio);
        m_Host.SetCheck(Page::kAllDevicesRadio, radio == Page::kAllDevicesRadio);
        m_Host.SetControlText(Page::kNmkField, nmk);
        m_Page->OnBnClickedButtonWriteNmk();
    }

    // Destroyed in reverse: the page, the network, the host.
    TRecordingHost m_Host;
    std::unique_ptr<TPageNetwork> m_Network;
    std::unique_ptr<Page> m_Page;
};

TEST_F(ConfigurationPageTest, OpeningListsTheDevicesLastFoundFirst) {
    // pDevice holds the statistics' order and the desk last; every row goes
    // in at the top, so the first device of pDevice is the last row.
    EXPECT_EQ(m_Host.Column(Page::kDeviceList, Page::kMacColumn),
              (std::vector<std::string>{kDesk, kBedroom, kGarage, kStudy, kLivingRoom}));
    EXPECT_EQ(m_Host.Column(Page::kDeviceList, Page::kSiteColumn),
              (std::vector<std::string>{"Local", "Remote", "Remote", "Remote", "Remote"}));
    EXPECT_EQ(m_Host.Column(Page::kDeviceList, Page::kFirmwareColumn),
              (std::vector<std::string>{"2.4.17", "2.4.11", "1.9.2", "3.0.9", "3.1.4"}));
    // Passwords come from the device file; the desk has none.
    EXPECT_EQ(m_Host.Column(Page::kDeviceList, Page::kDakColumn),
              (std::vector<std::string>{"", "BWKD-NEIU-QGOZ-HRFA", "BKKL-EMMO", "FJLE-TOWA-DKZH-YNCB",
                                        "UVNB-RSXE-GKAJ-PWQM"}));
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 5);
    EXPECT_EQ(CGlobleVariable::nNICNumber, 1);

    const auto& columns = m_Host.controls[Page::kDeviceList].columns;
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].title, "Site");
    EXPECT_EQ(columns[3].title, "DAK Password");
    EXPECT_EQ(columns[3].width, 135);

    for (const int field : {Page::kDak1Field, Page::kDak2Field, Page::kDak3Field, Page::kDak4Field}) {
        EXPECT_FALSE(m_Host.controls[field].isEnabled);
        EXPECT_EQ(m_Host.controls[field].limit, 4);
    }
    EXPECT_FALSE(m_Host.controls[Page::kSaveButton].isEnabled);
    EXPECT_EQ(m_Host.controls[Page::kNmkField].limit, 20);
    EXPECT_TRUE(m_Host.IsChecked(Page::kThisDeviceRadio));
    EXPECT_EQ(Text(Page::kScanButton), "Scan");
    EXPECT_TRUE(m_Host.controls[Page::kWriteButton].isBold);
    EXPECT_EQ(Text(Page::kNmkLabel), "Network name(NMK):");

    // The adapter box: the one Ethernet adapter of the host side, chosen and
    // never to be changed here.
    const auto& box = m_Host.controls[Page::kAdapterBox];
    EXPECT_FALSE(box.isEnabled);
    ASSERT_EQ(box.items.size(), 1u);
    EXPECT_EQ(box.selected, 0);
    EXPECT_EQ(box.items[0].substr(0, 3), "0, ");
    EXPECT_FALSE(CGlobleVariable::csAdapter[1].empty());
}

TEST_F(ConfigurationPageTest, RowClicks) {
    struct Row {
        const char* name;
        int row;  // -1: empty space
        const char* mac;  // the row to click, when row is 0
        const char* selectedMac;
        bool isLocal;
        bool areFieldsEnabled;
        std::vector<std::string> fields;
    };
    const std::vector<std::string> noFields{"", "", "", ""};
    const Row rows[] = {
        {"stored password of 19 characters split", 0, kStudy, kStudy, false, true, {"FJLE", "TOWA", "DKZH", "YNCB"}},
        {"stored password of another length", 0, kGarage, kGarage, false, true, noFields},
        {"empty space keeps the selection", -1, nullptr, kGarage, false, true, noFields},
        {"the local adapter", 0, kDesk, kDesk, true, false, noFields},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Leftovers of the last click, to be cleared.
        m_Host.SetControlText(Page::kDak4Field, "LEFT");
        m_Host.focus = 0;
        if (row.mac != nullptr)
            Click(row.mac);
        else
            m_Page->OnClickListDevice(row.row);
        EXPECT_EQ(m_Page->SelectedMac(), row.selectedMac);
        EXPECT_EQ(m_Page->IsLocalSelected(), row.isLocal);
        const std::vector<std::string> fields{Text(Page::kDak1Field), Text(Page::kDak2Field), Text(Page::kDak3Field),
                                              Text(Page::kDak4Field)};
        EXPECT_EQ(fields, row.fields);
        EXPECT_EQ(m_Host.controls[Page::kDak1Field].isEnabled, row.areFieldsEnabled);
        EXPECT_EQ(m_Host.controls[Page::kSaveButton].isEnabled, row.areFieldsEnabled);
        EXPECT_EQ(m_Host.focus, row.areFieldsEnabled ? Page::kDak1Field : 0);
    }
}

TEST_F(ConfigurationPageTest, ScanClearsTheSelectionAndDropsQueuedClicks) {
    Click(kStudy);
    ASSERT_EQ(Text(Page::kDak1Field), "FJLE");
    m_Host.events.clear();
    m_Page->OnBnClickedButtonScan();
    EXPECT_EQ(m_Page->SelectedMac(), "");
    EXPECT_EQ(m_Page->SelectedDak(), "");
    EXPECT_EQ(Text(Page::kDak1Field), "");
    EXPECT_FALSE(m_Host.controls[Page::kDak1Field].isEnabled);
    EXPECT_FALSE(m_Host.controls[Page::kSaveButton].isEnabled);
    EXPECT_FALSE(m_Host.controls[Page::kAdapterBox].isEnabled);
    EXPECT_EQ(m_Host.RowCount(Page::kDeviceList), 5);
    EXPECT_TRUE(CGlobleVariable::blChangeNICNumber);
    // The clicks made while the scan ran are dropped after it.
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "idle", "discard"}));
}

TEST_F(ConfigurationPageTest, SaveDakValidatesAfterTheRescan) {
    struct Row {
        const char* name;
        const char* mac;  // the row clicked first, if any
        std::vector<std::string> fields;
        std::string message;
    };
    const Row rows[] = {
        {"no row selected", nullptr, {"ABCD", "EFGH", "IJKL", "MNOP"}, "Please select one of devices"},
        {"three full fields", kGarage, {"ABCD", "EFGH", "IJKL", ""}, "Invalid DAK Password format"},
        {"a short group", kGarage, {"ABCD", "EFGH", "IJK", "MNOP"}, "Invalid DAK Password format"},
        {"a blank", kGarage, {"ABCD", "EF H", "IJKL", "MNOP"}, "Invalid DAK Password format"},
    };
    const std::string fileBefore = plctest::ReadFile(m_Network->DeviceFile());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.mac != nullptr)
            Click(row.mac);
        const int fields[] = {Page::kDak1Field, Page::kDak2Field, Page::kDak3Field, Page::kDak4Field};
        for (std::size_t i = 0; i < 4; ++i)
            m_Host.SetControlText(fields[i], row.fields[i]);
        m_Host.events.clear();
        m_Page->OnBnClickedButtonSaveDak();
        // The network is scanned again before anything is checked.
        EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "idle", "message " + row.message}));
        EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{row.message});
        EXPECT_EQ(plctest::ReadFile(m_Network->DeviceFile()), fileBefore);
    }
}

TEST_F(ConfigurationPageTest, SaveDakStoresThePasswordOfOneDevice) {
    Click(kGarage);
    for (const auto& [field, group] : {std::pair{Page::kDak1Field, "BKKL"}, {Page::kDak2Field, "EMMO"},
                                       {Page::kDak3Field, "QMUT"}, {Page::kDak4Field, "VRDT"}})
        m_Host.SetControlText(field, group);
    m_Page->OnBnClickedButtonSaveDak();
    EXPECT_TRUE(m_Host.messages.empty());
    EXPECT_EQ(m_Page->SelectedDak(), "");  // the closing scan clears the selection
    EXPECT_FALSE(m_Host.controls[Page::kSaveButton].isEnabled);

    // The file: the four records in their order, only the garage's password
    // changed.
    std::string expected = kDeviceFile;
    expected.replace(expected.find("BKKL-EMMO\n"), 10, "BKKL-EMMO-QMUT-VRDT\n");
    EXPECT_EQ(plctest::ReadFile(m_Network->DeviceFile()), expected);
    // The rescan shows it, and the device list is whole.
    EXPECT_EQ(m_Host.GetCellText(Page::kDeviceList, m_Host.RowOf(Page::kDeviceList, kGarage), Page::kDakColumn),
              "BKKL-EMMO-QMUT-VRDT");
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 5);
    EXPECT_STREQ(FindDevice(CGlobleVariable::pDevice, kGarage)->szDevicePassword, "BKKL-EMMO-QMUT-VRDT");
    // Nothing was sent to the garage.
    EXPECT_TRUE(m_Network->RequestedAdapters(kSetKeyRequest).empty());
}

TEST_F(ConfigurationPageTest, NmkLengths) {
    Click(kDesk);
    struct Row {
        const char* name;
        std::string nmk;
        std::vector<std::string> messages;
        bool isWritten;
    };
    const std::string invalid =
        "Invalid NMK format \nThe length of a NMK shall be between 8 and 20 characters inclusive";
    const Row rows[] = {
        {"empty: two messages in a row", "", {"Please enter Network Name (NMK)", invalid}, false},
        {"7 characters", "Seven77", {invalid}, false},
        {"8 characters", "Eight888", {kSetSuccessful}, true},
        {"20 characters", "TwentyCharacters2020", {kSetSuccessful}, true},
    };
    std::size_t writes = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteNmk(row.nmk, Page::kThisDeviceRadio);
        EXPECT_EQ(m_Host.TakeMessages(), row.messages);
        if (row.isWritten)
            ++writes;
        const std::vector<std::string> written = m_Network->RequestedAdapters(kSetKeyRequest);
        EXPECT_EQ(written, std::vector<std::string>(writes, kDesk));
        // Cleared after a write, kept after a refusal.
        EXPECT_EQ(Text(Page::kNmkField), row.isWritten ? "" : row.nmk);
    }
    EXPECT_STREQ(FindDevice(CGlobleVariable::pDevice, kDesk)->szNetworkPassword, "TwentyCharacters2020");
}

TEST_F(ConfigurationPageTest, WriteToThisDevice) {
    // No row selected.
    WriteNmk("NewNetwork12", Page::kThisDeviceRadio);
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{"Please select one of devices"});

    // A remote adapter that refuses the key: the message names no device,
    // and the field is cleared all the same.
    Click(kBedroom);
    m_Host.events.clear();
    WriteNmk("NewNetwork12", Page::kThisDeviceRadio);
    const std::string failed = "Set Network Name (NMK) failed (Time-out)\nPlease access it as local device";
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "idle", "message " + failed}));
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{failed});
    EXPECT_EQ(Text(Page::kNmkField), "");

    // One with its right password.
    Click(kStudy);
    WriteNmk("NewNetwork12", Page::kThisDeviceRadio);
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{kSetSuccessful});
    EXPECT_EQ(m_Network->RequestedAdapters(kSetKeyRequest), (std::vector<std::string>{kBedroom, kStudy}));
}

TEST_F(ConfigurationPageTest, WriteToAllStopsAtAMissingPassword) {
    // The garage's stored password is no password: remove it from the file,
    // so the garage (third in the list) has none at all.
    std::string file = kDeviceFile;
    file.replace(file.find("BKKL-EMMO\n"), 10, "null\n");
    pagetest::WriteTextFile(m_Network->DeviceFile(), file);
    m_Page->OnBnClickedButtonScan();
    WriteNmk("NewNetwork12", Page::kAllDevicesRadio);
    // The remote adapters before it were set; then the message, then the
    // failure text with no device in it; the desk keeps its key.
    EXPECT_EQ(m_Host.TakeMessages(), (std::vector<std::string>{kKeyInAllDaks, kFailedOn}));
    EXPECT_EQ(m_Network->RequestedAdapters(kSetKeyRequest), (std::vector<std::string>{kLivingRoom, kStudy}));
    EXPECT_EQ(Text(Page::kNmkField), "NewNetwork12");
}

TEST_F(ConfigurationPageTest, WriteToAllListsEveryFailureAndKeepsTheLocalKey) {
    // The garage's password is put right; the bedroom refuses the key.
    WriteToAllWithOnlyTheBedroomRefusing();
    EXPECT_EQ(Text(Page::kNmkField), "NewNetwork12");
}

TEST_F(ConfigurationPageTest, WriteToAllWorksOnTheNetworkAsItIsNow) {
    // The living room gets a key of its own and leaves the desk's network;
    // the list on the page still shows it.
    Click(kLivingRoom);
    WriteNmk("OtherNetwork", Page::kThisDeviceRadio);
    ASSERT_EQ(m_Host.TakeMessages(), std::vector<std::string>{kSetSuccessful});
    ASSERT_GE(m_Host.RowOf(Page::kDeviceList, kLivingRoom), 0);

    // Writing to all devices scans first and sets the adapters found now.
    WriteToAllWithOnlyTheBedroomRefusing();
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 4);
}

// ---- A network of both chip families ---------------------------------------

// The mixed network: the desk's KRLN321 local, two KRLN remotes (plcsim) and
// four QCA adapters (the simulated tools), every remote password stored.
const std::string kMixedDeviceFile =
    "REM\n" "null\n" "00:1F:84:20:00:02\n" "null\n" "null\n" "null\n" "UVNB-RSXE-GKAJ-PWQM\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:1F:84:20:00:03\n" "null\n" "null\n" "null\n" "FJLE-TOWA-DKZH-YNCB\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:B0:52:30:00:01\n" "null\n" "null\n" "null\n" "KTCH-QCAA-SEVN-FOUR\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:B0:52:30:00:02\n" "null\n" "null\n" "null\n" "CLLR-AMPT-OOLA-RSVN\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:B0:52:30:00:03\n" "null\n" "null\n" "null\n" "ATTC-INTS-IXFO-URHU\n" "null\n" "0\n" "1\n" "\n"
    "REM\n" "null\n" "00:B0:52:30:00:04\n" "null\n" "null\n" "null\n" "GRDN-QCAS-EVNF-IVEO\n" "null\n" "0\n" "1\n" "\n";

TEST(ConfigurationPageMixedTest, WriteToAllReachesEachAdapterItsOwnWayAndTheLocalLast) {
    TPageNetwork network("mixed.json", true);
    pagetest::WriteTextFile(network.DeviceFile(), kMixedDeviceFile);
    TRecordingHost host;
    Page page(host);
    page.OnInitDialog();
    ASSERT_EQ(host.RowCount(Page::kDeviceList), 7);
    host.SetCheck(Page::kThisDeviceRadio, false);
    host.SetCheck(Page::kAllDevicesRadio, true);
    host.SetControlText(Page::kNmkField, "NewNetwork12");
    page.OnBnClickedButtonWriteNmk();

    EXPECT_EQ(host.TakeMessages(), std::vector<std::string>{kSetSuccessful});
    // The KRLN adapters through the library, the desk last; the QCA adapters
    // through their tools, each now holding the key of "NewNetwork12".
    EXPECT_EQ(network.RequestedAdapters(kSetKeyRequest),
              (std::vector<std::string>{"00:1F:84:20:00:02", "00:1F:84:20:00:03", "00:1F:84:20:00:01"}));
    for (const char* adapter : {"kitchen", "cellar", "attic", "garden"}) {
        SCOPED_TRACE(adapter);
        EXPECT_EQ(network.StateOf(adapter).value("nmk", ""), "7e7bb6d649c90dc9b4ead135dfd06fd9");
    }
}

// ---- The DAK fields, without a network --------------------------------------

TEST(ConfigurationPageDakFieldTest, LettersOnlyAndTheFocusRule) {
    struct Row {
        const char* name;
        int field;
        std::string next;      // the next field's text beforehand
        std::string text;      // the field's text after the user's edit
        std::string expected;  // what the field keeps
        bool isRefocused;      // the field took the focus, caret at its end
        int focus;             // where the focus ends (0: untouched)
    };
    const Row rows[] = {
        {"digit typed at the end is dropped", Page::kDak1Field, "", "ABC1", "ABC", true, Page::kDak1Field},
        {"digit typed in the middle is dropped", Page::kDak1Field, "", "A1BC", "ABC", true, Page::kDak1Field},
        {"lower case is shown in upper case", Page::kDak2Field, "", "ab", "AB", true, Page::kDak2Field},
        {"punctuation and a letter outside A-Z", Page::kDak1Field, "", "AB-\xC3\xA9", "AB", true, Page::kDak1Field},
        {"fourth letter: on into the empty DAK2", Page::kDak1Field, "", "ABCD", "ABCD", false, Page::kDak2Field},
        {"fourth letter: DAK2 not empty, stay", Page::kDak1Field, "WXYZ", "ABCD", "ABCD", false, 0},
        {"pasted with digits, four letters left", Page::kDak2Field, "", "AB12CD", "ABCD", true, Page::kDak3Field},
        {"fourth letter in DAK3: on into DAK4", Page::kDak3Field, "", "ABCD", "ABCD", false, Page::kDak4Field},
        {"DAK4 has no successor", Page::kDak4Field, "", "ABCD", "ABCD", false, 0},
        {"three letters: stay", Page::kDak1Field, "", "ABC", "ABC", false, 0},
    };
    const int fields[] = {Page::kDak1Field, Page::kDak2Field, Page::kDak3Field, Page::kDak4Field};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRecordingHost host;
        Page page(host);
        const std::size_t index = static_cast<std::size_t>(std::find(std::begin(fields), std::end(fields), row.field) -
                                                           std::begin(fields));
        if (index + 1 < std::size(fields))
            host.SetControlText(fields[index + 1], row.next);
        host.SetControlText(row.field, row.text);
        void (Page::*handlers[])() = {&Page::OnChangeEditDak1, &Page::OnChangeEditDak2, &Page::OnChangeEditDak3,
                                      &Page::OnEnChangeEditDak4};
        (page.*handlers[index])();
        EXPECT_EQ(host.GetControlText(row.field), row.expected);
        const std::string caret = "caret end " + std::to_string(row.field);
        EXPECT_EQ(std::count(host.events.begin(), host.events.end(), caret), row.isRefocused ? 1 : 0);
        EXPECT_EQ(host.focus, row.focus);
    }
}

}  // namespace
