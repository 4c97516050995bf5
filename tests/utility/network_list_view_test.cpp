/*
 * Drives the network list page against the simulated default flat through the recording view host.
 * Each test's fixture builds a fresh TPageNetwork, clears the combo position and change flag in
 * CGlobleVariable, then creates the page and runs OnInitDialog, so every test starts from the
 * state the opened page leaves. The tests act as a user would, by selecting in the device box and
 * calling the page's handlers. They then read back what the page wrote into the host's controls,
 * its event list and the globals.
 */
#include "network_list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "globle_variable.h"
#include "network_view_test_support.h"

// The list view on the simulated flat (default scenario: the desk's KRLN321
// local, four KRLN remotes), through a recording host.

namespace {

using pagetest::TPageNetwork;
using Page = CPageNetworkListUI;

// The local adapter's MAC in this scenario, which the opened page reports as coordinator and as
// the local adapter.
constexpr const char* kDesk = "00:1F:84:10:00:01";
constexpr const char* kLivingRoom = "00:1F:84:10:00:02";

using TViewHost = viewtest::TViewHost;

class NetworkListViewTest : public ::testing::Test {
protected:
    // The network must exist before the page, since its constructor resets CGlobleVariable and
    // points the device file into the temporary folder.
    void SetUp() override {
        m_Network = std::make_unique<TPageNetwork>("default.json", false);
        // Position 0 makes the opened page start from the first device box entry.
        CGlobleVariable::nComboMACPos = 0;
        CGlobleVariable::blChangeNowFlag = false;
        m_Page = std::make_unique<Page>(m_Host);
        m_Page->OnInitDialog();
    }
    void TearDown() override {
        // The page goes first, then the rate list it left in CGlobleVariable is freed;
        // TPageNetwork's destructor frees the device lists afterwards.
        m_Page.reset();
        DeleteList(CGlobleVariable::pDeviceAvgrate);
        CGlobleVariable::pDeviceAvgrate = nullptr;
    }
    // The rows are sorted by the sum of their rates, largest first, and
    // every rate is a decimal.
    void ExpectRowsSortedByRateSum() {
        // -1 means no row has been seen yet, because every real sum must be above zero.
        int previous = -1;
        for (int row = 0; row < m_Host.RowCount(Page::kRateList); ++row) {
            // std::stoi throws on a cell that is not a number, so such a cell fails the test with
            // an error.
            const int sum = std::stoi(m_Host.GetCellText(Page::kRateList, row, Page::kTransmitColumn)) +
                            std::stoi(m_Host.GetCellText(Page::kRateList, row, Page::kReceiveColumn));
            EXPECT_GT(sum, 0) << "row " << row;
            if (previous >= 0) {
                EXPECT_LE(sum, previous) << "row " << row;
            }
            previous = sum;
        }
    }

    TViewHost m_Host;
    std::unique_ptr<TPageNetwork> m_Network;
    std::unique_ptr<Page> m_Page;
};

TEST_F(NetworkListViewTest, OpeningListsTheRatesFromTheLocalAdapter) {
    EXPECT_EQ(m_Host.GetControlText(Page::kCoordinatorText), kDesk);
    EXPECT_STREQ(CGlobleVariable::MACLocal, kDesk);
    // The label is string 261 with a colon added by the page.
    EXPECT_EQ(m_Host.GetControlText(Page::kCoordinatorLabel), "Central coordinator MAC:");
    EXPECT_EQ(m_Host.GetControlText(Page::kAdapterText), CGlobleVariable::csAdapter[1]);

    const auto& columns = m_Host.controls[Page::kRateList].columns;
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[2].title, "Transmit Rate(Mbps)");
    EXPECT_EQ(columns[0].width, 80);
    EXPECT_EQ(columns[3].width, 140);

    // Four remote adapters, none of them the desk.
    std::vector<std::string> macs = m_Host.Column(Page::kRateList, Page::kMacColumn);
    // Sorted so this check does not depend on row order; ExpectRowsSortedByRateSum checks the
    // order.
    std::sort(macs.begin(), macs.end());
    EXPECT_EQ(macs, (std::vector<std::string>{kLivingRoom, "00:1F:84:10:00:03", "00:1F:84:10:00:04",
                                              "00:1F:84:10:00:05"}));
    EXPECT_EQ(m_Host.Column(Page::kRateList, Page::kSiteColumn),
              (std::vector<std::string>{"Remote", "Remote", "Remote", "Remote"}));
    ExpectRowsSortedByRateSum();

    // The device box: the desk (found last) first.
    const auto& box = m_Host.controls[Page::kDeviceBox];
    ASSERT_EQ(box.items.size(), 5u);
    EXPECT_EQ(box.items[0], std::string(kDesk) + "  -  Local");
    EXPECT_EQ(box.items[4], std::string(kLivingRoom) + "  -  Remote");
    EXPECT_EQ(box.selected, 0);
    // Five devices: the local adapter plus the four remotes.
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 5);
}

TEST_F(NetworkListViewTest, ChoosingAnotherAdapterListsTheDeskAsLocal) {
    m_Host.SelectComboItem(Page::kDeviceBox, 4);
    m_Page->OnCbnSelchangeComboMac();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 4);
    EXPECT_EQ(CGlobleVariable::pchCurrentMAC, kLivingRoom);
    EXPECT_FALSE(CGlobleVariable::blChangeNowFlag);
    const std::vector<std::string> macs = m_Host.Column(Page::kRateList, Page::kMacColumn);
    ASSERT_EQ(macs.size(), 4u);
    // The chosen adapter is not listed among its own links, so the desk appears as the local row
    // in its place.
    EXPECT_EQ(std::count(macs.begin(), macs.end(), kLivingRoom), 0);
    const int desk = m_Host.RowOf(Page::kRateList, kDesk);
    ASSERT_GE(desk, 0);
    EXPECT_EQ(m_Host.GetCellText(Page::kRateList, desk, Page::kSiteColumn), "Local");
    ExpectRowsSortedByRateSum();
}

TEST_F(NetworkListViewTest, RefreshKeepsTheChoiceAndDropsQueuedClicks) {
    m_Host.SelectComboItem(Page::kDeviceBox, 2);
    m_Page->OnCbnSelchangeComboMac();
    // Cleared so that only the refresh's own events are compared.
    m_Host.events.clear();
    m_Page->OnBnClickedButtonRefresh();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 2);
    EXPECT_EQ(m_Host.RowCount(Page::kRateList), 4);
    // Two busy/idle pairs are expected, then a focus change, and last the discard of queued mouse
    // input.
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "busy", "idle", "idle", "focus 1026", "discard"}));
}

}  // namespace
