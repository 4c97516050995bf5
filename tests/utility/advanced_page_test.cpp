/*
 * Exercises the advanced settings page and the About box through a recording host that keeps each
 * control's items, selection, check and enabled state plus the messages and events the page
 * raises. SetUp starts a simulated network from mixed.json after EditNetwork's changes, sets the
 * global adapter name and calls OnInitDialog, which reads every adapter into the global device
 * list and fills the page. Tests then click rows by MAC, pick combo entries and press the save and
 * refresh handlers, checking the page, the host, the requests the network recorded and its state
 * file. The About test needs only a host.
 */
#include "advanced_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device_list.h"
#include "globle_variable.h"
#include "page_test_support.h"

// The advanced page on the mixed network: the desk's KRLN321 local, two KRLN
// remotes (plcsim) and four QCA adapters (the simulated tools), through a
// recording host; and the About box.

namespace {

using pagetest::TPageNetwork;
using pagetest::TRecordingHost;
using Page = CPageAdvanced;

constexpr const char* kDesk = "00:1F:84:20:00:01";        // KRLN321
constexpr const char* kLivingRoom = "00:1F:84:20:00:02";  // KRLN605
constexpr const char* kStudy = "00:1F:84:20:00:03";       // KRLN603
constexpr const char* kKitchen = "00:B0:52:30:00:01";     // QCA7420
constexpr const char* kCellar = "00:B0:52:30:00:02";      // AR7400
constexpr const char* kAttic = "00:B0:52:30:00:03";       // INT6400
constexpr const char* kGarden = "00:B0:52:30:00:04";      // QCA7500

// Message types the simulated network files its recorded requests under; Requests and
// RequestedAdapters filter by them.
constexpr unsigned short kSetParamRequest = 0xA058;
constexpr unsigned short kRestartRequest = 0xA020;

// Combo positions run opposite to priority values: the page's Priority() is 3 minus the entry, so
// High (0) is priority 3 and Low (3) is priority 0.
constexpr int kHighEntry = 0;
constexpr int kMediumEntry = 1;
constexpr int kNormalEntry = 2;
constexpr int kLowEntry = 3;

// The kitchen's stored priority is 0 (Low); the living room refuses every
// parameter write.
void EditNetwork(nlohmann::json& scenario) {
    // Runs on the scenario before the network starts, as the third argument of TPageNetwork's
    // constructor in SetUp.
    for (nlohmann::json& adapter : scenario["adapters"]) {
        if (adapter["name"] == "kitchen")
            adapter["qca"]["pib"]["bytes"]["0x0700"] = 0;
        if (adapter["name"] == "living-room")
            adapter["error_mmtypes"] = {kSetParamRequest};
    }
}

class AdvancedPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Network = std::make_unique<TPageNetwork>("mixed.json", true, EditNetwork);
        // What the pages opened before this one leave: the adapter in use.
        CGlobleVariable::nNICNumber = 1;
        CGlobleVariable::csAdapter[1] = "Simulated Ethernet";
        m_Page = std::make_unique<Page>(m_Host);
        m_Page->OnInitDialog();
    }
    void Click(const char* mac) {
        // RowOf gives a negative row for a MAC that is not listed. A failed ASSERT inside a helper
        // returns only from the helper, so the calling test goes on with the page untouched.
        const int row = m_Host.RowOf(Page::kDeviceList, mac);
        ASSERT_GE(row, 0) << mac;
        m_Page->OnClickListDevicePriority(row);
    }
    void ChoosePriority(int entry) {
        m_Host.SelectComboItem(Page::kPriorityBox, entry);
        // The host only records the selection; the change handler is then called by hand.
        m_Page->OnCbnSelchangeComboPriority();
    }
    bool IsEnabled(int id) { return m_Host.controls[id].isEnabled; }
    // The byte at offset ("0x0700") of a QCA adapter's block in the state.
    int BlockByte(const std::string& adapter, const std::string& offset) {
        const nlohmann::json pib = m_Network->StateOf(adapter)["qca"]["pib"];
        // An offset missing from the "bytes" object takes the block's "fill" value, so an
        // unwritten byte still reads as a number.
        return pib["bytes"].contains(offset) ? pib["bytes"][offset].get<int>() : pib["fill"].get<int>();
    }

    // Destroyed in reverse: the page, the network, the host.
    TRecordingHost m_Host;
    std::unique_ptr<TPageNetwork> m_Network;
    // Held by pointer so SetUp can build them in order after m_Host, which is a plain member.
    std::unique_ptr<Page> m_Page;
};

TEST_F(AdvancedPageTest, OpeningReadsEveryAdapterAndListsLastFoundFirst) {
    std::vector<std::string> lastFoundFirst;
    // Inserting each record at the front reverses pDevice; the page must list that reversed order,
    // which puts the local adapter, the list's last record, on row 0.
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext)
        lastFoundFirst.insert(lastFoundFirst.begin(), record->szMAC);
    // Seven records: the local adapter, two remotes and four other adapters.
    ASSERT_EQ(lastFoundFirst.size(), 7u);
    EXPECT_EQ(lastFoundFirst.front(), kDesk);
    EXPECT_EQ(m_Host.Column(Page::kDeviceList, Page::kMacColumn), lastFoundFirst);
    EXPECT_EQ(m_Host.GetCellText(Page::kDeviceList, 0, Page::kSiteColumn), "Local");
    EXPECT_EQ(m_Host.GetCellText(Page::kDeviceList, 1, Page::kSiteColumn), "Remote");
    // Only the MAC and site columns.
    EXPECT_EQ(m_Host.controls[Page::kDeviceList].columns.size(), 2u);

    const auto& box = m_Host.controls[Page::kPriorityBox];
    EXPECT_EQ(box.items, (std::vector<std::string>{"High", "Medium", "Normal", "Low"}));
    // Normal is preselected while the box stays disabled until a row is clicked.
    EXPECT_EQ(box.selected, kNormalEntry);
    EXPECT_FALSE(box.isEnabled);
    EXPECT_FALSE(IsEnabled(Page::kStandbyOnRadio));
    EXPECT_FALSE(IsEnabled(Page::kStandbyOffRadio));
    // The On radio starts checked though both radios are disabled.
    EXPECT_TRUE(m_Host.IsChecked(Page::kStandbyOnRadio));
    EXPECT_EQ(m_Host.GetControlText(Page::kAdapterText), "Simulated Ethernet");
    EXPECT_EQ(m_Host.GetControlText(Page::kAdapterLabel), "Adapter:");
    EXPECT_TRUE(m_Host.controls[Page::kRefreshButton].isBold);

    // Every adapter's settings, as read from it (standby 0 on, 1 off).
    struct Row {
        const char* mac;
        int priority;
        int standby;
    };
    // The kitchen's 0 is the value EditNetwork stored; the others come from the scenario file.
    const Row rows[] = {
        {kKitchen, 0, 1}, {kCellar, 2, 0}, {kAttic, 1, 1}, {kGarden, 3, 0}, {kLivingRoom, 1, 0}, {kStudy, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mac);
        const TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, row.mac);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->nPriority, row.priority);
        EXPECT_EQ(record->nStandby, row.standby);
    }
}

TEST_F(AdvancedPageTest, RowClicks) {
    struct Row {
        const char* name;
        const char* mac;  // nullptr: a click on empty space
        const char* selected;
        int entry;
        bool isStandbySettable;
        bool isOnChecked;
    };
    // Rows run in order on one page, so the empty-space row finds the garden still selected from
    // the row before it.
    const Row rows[] = {
        {"QCA7420, stored priority 0, standby off", kKitchen, kKitchen, kLowEntry, true, false},
        {"AR7400, priority 2, standby on", kCellar, kCellar, kMediumEntry, true, true},
        {"INT6400", kAttic, kAttic, kNormalEntry, false, false},
        {"QCA7500", kGarden, kGarden, kHighEntry, false, false},
        {"empty space keeps the selection", nullptr, kGarden, kHighEntry, false, false},
        {"KRLN603, standby off", kStudy, kStudy, kNormalEntry, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A state the click must put right where it decides.
        m_Host.SetCheck(Page::kStandbyOnRadio, false);
        m_Host.SetCheck(Page::kStandbyOffRadio, false);
        if (row.mac != nullptr)
            Click(row.mac);
        else
            m_Page->OnClickListDevicePriority(-1);
        EXPECT_EQ(m_Page->SelectedMac(), row.selected);
        // Any click enables the priority box, even one on empty space.
        EXPECT_TRUE(IsEnabled(Page::kPriorityBox));
        EXPECT_EQ(m_Host.SelectedComboItem(Page::kPriorityBox), row.entry);
        // For example, the cellar's stored priority 2 shows as Medium, entry 1, and 3 - 1 gives 2
        // back; the kitchen's 0 shows as Low, entry 3.
        EXPECT_EQ(m_Page->Priority(), 3 - row.entry);
        // The standby controls enable only for some adapters: the kitchen, cellar and study rows
        // expect them on, the attic and garden rows off.
        for (const int control : {Page::kStandbyOnRadio, Page::kStandbyOffRadio, Page::kSaveStandbyButton})
            EXPECT_EQ(IsEnabled(control), row.isStandbySettable) << control;
        if (row.isStandbySettable) {
            EXPECT_EQ(m_Host.IsChecked(Page::kStandbyOnRadio), row.isOnChecked);
            EXPECT_EQ(m_Host.IsChecked(Page::kStandbyOffRadio), !row.isOnChecked);
            // Both radios were cleared before the click, so these checks show the click set them
            // from the stored standby value.
            EXPECT_EQ(m_Page->StandbyChoice(), row.isOnChecked ? TESSO_STANDBY_ON : TESSO_STANDBY_OFF);
        }
    }
}

TEST_F(AdvancedPageTest, SavingBeforeARowIsClickedSendsNothing) {
    // A snapshot of the state file; equality afterwards shows neither save changed any adapter.
    const std::string state = plctest::ReadFile(m_Network->StatePath());
    m_Page->OnBnClickedButtonSavePriority();
    m_Page->OnBnClickedButtonSaveStandby();
    // Each save, without a selected row, shows its own message.
    EXPECT_EQ(m_Host.TakeMessages(),
              (std::vector<std::string>{"Please select one of devices", "Please select one of devices"}));
    EXPECT_TRUE(m_Network->Requests(kSetParamRequest).empty());
    EXPECT_EQ(plctest::ReadFile(m_Network->StatePath()), state);
}

TEST_F(AdvancedPageTest, SavesSendWhatThePageShows) {
    // High on a KRLN adapter: its unicast rule carries priority 3.
    Click(kStudy);
    ChoosePriority(kHighEntry);
    m_Page->OnBnClickedButtonSavePriority();
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{"Set Successful"});
    // The rules are cleared, then written.
    std::vector<nlohmann::json> writes = m_Network->Requests(kSetParamRequest);
    ASSERT_FALSE(writes.empty());
    // The last of the writes is the one carrying the rules.
    EXPECT_EQ(writes.back()["adapter"], kStudy);
    // The payload is hex text, two characters a byte, so byte offsets double.
    const std::string payload = writes.back()["payload"];
    // Parameter 105, width 1, 1000 values; the IGMP rule (25 bytes); then the
    // unicast rule: state, marker, priority bits (3 << 5 | 0x18), reserved,
    // one classifier.
    EXPECT_EQ(payload.substr(0, 10), "6900" "01" "e803");
    // Offset 10 skips the 5-byte head and 50 the 25-byte IGMP rule. The priority byte is 3 << 5 =
    // 0x60 plus 0x18, giving 0x78.
    EXPECT_EQ(payload.substr(10 + 50, 10), "00" "e8" "78" "00" "01");
    // After a successful save the page writes the new priority into the global record.
    EXPECT_EQ(FindDevice(CGlobleVariable::pDevice, kStudy)->nPriority, 3);

    // Standby stored as 1 shows Off; saving untouched sends mode 1 (enable
    // bit clear, time-out 60) and restarts the adapter.
    const std::size_t rulesWrites = writes.size();
    m_Page->OnBnClickedButtonSaveStandby();
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{"Set Successful"});
    writes = m_Network->Requests(kSetParamRequest);
    // Standby takes a single parameter write beyond those of the rules.
    ASSERT_EQ(writes.size(), rulesWrites + 1);
    EXPECT_EQ(writes.back()["adapter"], kStudy);
    // Parameter 0x0029, width 2, one value 0x003C: time-out 60 with the enable bit clear; the same
    // save with On checked would end in 3c80.
    EXPECT_EQ(writes.back()["payload"], "2900" "02" "0100" "3c00");
    // Only the study is restarted, and once.
    EXPECT_EQ(m_Network->RequestedAdapters(kRestartRequest), std::vector<std::string>{kStudy});

    // High on a QCA adapter: the priority byte of its block.
    Click(kKitchen);
    ChoosePriority(kHighEntry);
    m_Page->OnBnClickedButtonSavePriority();
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{"Set Successful"});
    // The block byte now holds 3, the value for High.
    EXPECT_EQ(BlockByte("kitchen", "0x0700"), 3);

    // A refused write.
    Click(kLivingRoom);
    // No entry is chosen, so the living room's stored priority is sent as shown.
    m_Page->OnBnClickedButtonSavePriority();
    EXPECT_EQ(m_Host.TakeMessages(), std::vector<std::string>{"Set Failed"});
    // The host is returned to idle after a failure as after a success.
    EXPECT_EQ(m_Host.events.back(), "idle");
}

TEST_F(AdvancedPageTest, RefreshReadsEveryAdapterAgain) {
    Click(kKitchen);
    ASSERT_EQ(m_Host.SelectedComboItem(Page::kPriorityBox), kLowEntry);
    // The kitchen's priority changes behind the page's back.
    nlohmann::json state = nlohmann::json::parse(plctest::ReadFile(m_Network->StatePath()));
    for (nlohmann::json& adapter : state["adapters"]) {
        if (adapter["name"] == "kitchen")
            adapter["qca"]["pib"]["bytes"]["0x0700"] = 2;
    }
    pagetest::WriteTextFile(m_Network->StatePath(), state.dump(2));

    m_Host.events.clear();
    m_Page->OnBnClickedButtonRefresh();
    // The whole sequence of host events is compared, so an extra or reordered busy, idle, focus or
    // discard event fails the test.
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "idle", "focus 1026", "discard"}));
    // Refresh drops the selection, so the controls go back to their opening state.
    EXPECT_EQ(m_Page->SelectedMac(), "");
    EXPECT_FALSE(IsEnabled(Page::kPriorityBox));
    EXPECT_FALSE(IsEnabled(Page::kStandbyOnRadio));
    // All seven adapters are listed again.
    EXPECT_EQ(m_Host.RowCount(Page::kDeviceList), 7);
    Click(kKitchen);
    // Medium is entry 1, priority 3 - 1 = 2, the value written to the state above.
    EXPECT_EQ(m_Host.SelectedComboItem(Page::kPriorityBox), kMediumEntry);
}

TEST(AboutPageTest, ShowsVersionAndReleaseAndCloses) {
    TRecordingHost host;
    CPageAbout about(host);
    about.OnInitDialog();
    EXPECT_EQ(host.GetControlText(CPageAbout::kTitleLabel), "Orvane Tesso Series Configuration");
    EXPECT_EQ(host.GetControlText(CPageAbout::kNoticeLabel), "Maker's notice, first line\nMaker's notice, second line");
    EXPECT_EQ(host.GetControlText(CPageAbout::kVersionLabel), "Utility version:");
    EXPECT_EQ(host.GetControlText(CPageAbout::kVersionText), "7.0.4.15.0921");
    EXPECT_EQ(host.GetControlText(CPageAbout::kReleasedLabel), "Released:");
    EXPECT_EQ(host.GetControlText(CPageAbout::kReleasedText), "Sep 21 2015");
    about.OnBnClickedAboutCancel();
    // Cancel closes the page and records no other event.
    EXPECT_EQ(host.events, std::vector<std::string>{"close"});
}

}  // namespace
