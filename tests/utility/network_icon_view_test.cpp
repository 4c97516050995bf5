/*
 * Tests the icon view page and its right information pane on a simulated network built from a JSON
 * scenario. A recording host captures what the page does: visibility, pictures, texts, tips, focus
 * and the ordered events. Each test opens the page through the fixture, which builds the scenario
 * for a given adapter count, resets the global selector position and initialises the page on the
 * host. Teardown frees the shared rate list and clears the global MAC state, so no test sees what
 * another left behind.
 */
#include "network_icon_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "device_info_pane.h"
#include "device_list.h"
#include "globle_variable.h"
#include "network_view_test_support.h"
#include "rich_tooltip.h"

// The icon view and the right information pane on the simulated flat
// (default scenario: the desk's KRLN321 local, four KRLN remotes; rates
// drift slowly), through a recording host.

namespace {

using pagetest::TPageNetwork;
using viewtest::TViewHost;
using Page = CPageNetworkIconUI;

constexpr const char* kDesk = "00:1F:84:10:00:01";

// The flat cut to its first count adapters (and the links between them), or
// grown to count with copies of the bedroom, each linked to the desk.
std::function<void(nlohmann::json&)> AdapterCount(std::size_t count) {
    return [count](nlohmann::json& scenario) {
        nlohmann::json& adapters = scenario["adapters"];
        // The template is copied before trimming, so it is always the scenario's last adapter,
        // whatever count is asked for.
        const nlohmann::json bedroom = adapters.back();
        while (adapters.size() > count)
            adapters.erase(adapters.size() - 1);
        std::set<std::string> names;
        for (const nlohmann::json& adapter : adapters)
            names.insert(adapter["name"].get<std::string>());
        nlohmann::json links = nlohmann::json::array();
        // A link is kept only when both of its named ends survive the trim, so links to removed
        // adapters disappear.
        for (const nlohmann::json& link : scenario["links"]) {
            if (names.count(link["between"][0].get<std::string>()) != 0 &&
                names.count(link["between"][1].get<std::string>()) != 0)
                links.push_back(link);
        }
        for (std::size_t i = adapters.size(); i < count; ++i) {
            nlohmann::json copy = bedroom;
            copy["name"] = "room-" + std::to_string(i);
            // Added adapter i gets suffix i+1, padded to two digits below ten. For example, i=4
            // gives "00:1F:84:10:00:05" and i=9 gives "00:1F:84:10:00:10".
            copy["mac"] = "00:1F:84:10:00:" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
            adapters.push_back(copy);
            // Each added adapter links only to the desk, at 200 in both directions.
            links.push_back({{"between", {"desk", copy["name"]}}, {"mbps", {200, 200}}});
        }
        scenario["links"] = links;
    };
}

class NetworkIconViewTest : public ::testing::Test {
protected:
    void Open(std::size_t adapters) {
        m_Network = std::make_unique<TPageNetwork>("default.json", false, AdapterCount(adapters));
        // The selector position is a global, so it is reset before OnInitDialog reads it.
        CGlobleVariable::nComboMACPos = 0;
        m_Page = std::make_unique<Page>(m_Host);
        m_Page->OnInitDialog();
    }
    void TearDown() override {
        // The page is released before the global rate list is freed. The pointer is then nulled so
        // a later test never finds a freed list.
        m_Page.reset();
        DeleteList(CGlobleVariable::pDeviceAvgrate);
        CGlobleVariable::pDeviceAvgrate = nullptr;
        CGlobleVariable::ItemMAC = {};
        CGlobleVariable::nComboMACPos = 0;
    }
    // Returns the 1-based numbers of the shown slots. It also checks that each slot's picture,
    // info button, piece and label are shown or hidden together.
    std::vector<int> VisibleSlots() {
        std::vector<int> slots;
        for (std::size_t i = 0; i < Page::kSlotPictures.size(); ++i) {
            const bool isShown = m_Host.IsVisible(Page::kSlotPictures[i]);
            EXPECT_EQ(m_Host.IsVisible(Page::kSlotInfoButtons[i]), isShown);
            EXPECT_EQ(m_Host.IsVisible(Page::kSlotPieces[i]), isShown);
            EXPECT_EQ(m_Host.IsVisible(Page::kSlotLabels[i]), isShown);
            if (isShown)
                slots.push_back(static_cast<int>(i) + 1);
        }
        return slots;
    }
    std::vector<int> VisibleBusPieces() {
        std::vector<int> pieces;
        for (const int piece : Page::kBusPieces) {
            if (m_Host.IsVisible(piece))
                pieces.push_back(piece);
        }
        return pieces;
    }
    std::vector<std::string> Junctions() {
        std::vector<std::string> junctions;
        // A hidden junction reads as "-", so a shown one is identified by its picture name.
        for (const int junction : Page::kJunctions)
            junctions.push_back(m_Host.IsVisible(junction) ? m_Host.pictures[junction] : "-");
        return junctions;
    }

    TViewHost m_Host;
    std::unique_ptr<TPageNetwork> m_Network;
    std::unique_ptr<Page> m_Page;
};

TEST_F(NetworkIconViewTest, FiveAdaptersFillFourSlotsFromTheFastestLink) {
    Open(5);
    // The total includes the local adapter. Position 0 of the selector holds the desk, which is
    // also the current MAC after opening.
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 5);
    EXPECT_EQ(CGlobleVariable::ItemMAC[0], kDesk);
    EXPECT_EQ(CGlobleVariable::pchCurrentMAC, kDesk);
    EXPECT_EQ(VisibleSlots(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(VisibleBusPieces(), (std::vector<int>{1081, 1082, 1083, 1084, 1085, 1086, 1087}));
    EXPECT_EQ(Junctions(), (std::vector<std::string>{"190", "190", "190", "189"}));
    EXPECT_EQ(m_Host.pictures[Page::kSelectedPicture], "menu_select_green.bmp");
    EXPECT_EQ(m_Host.GetControlText(Page::kSelectedLabel), "Local");
    EXPECT_FALSE(m_Host.IsVisible(Page::kPreviousMarker));
    EXPECT_TRUE(m_Host.IsVisible(Page::kNextMarker));
    EXPECT_EQ(m_Host.tips[Page::kSelectedInfo], "<font color=blue size=10pt style=b>" + std::string(kDesk));

    // Slot k shows rate record k, the fastest first, with the record's
    // receive rate after "Transmit".
    int slot = 0;
    int previousSum = -1;
    // Walks the rate list in slot order. It must hold exactly four records, and the sum of
    // transmit and receive rates must never rise from one record to the next.
    for (const TESSO_DEVICE_AVGRATE* rate = CGlobleVariable::pDeviceAvgrate; rate != nullptr; rate = rate->pNext) {
        SCOPED_TRACE(rate->szMAC);
        ASSERT_LT(slot, 4);
        const int button = Page::kSlotInfoButtons[static_cast<std::size_t>(slot)];
        const std::vector<tesso::TTipPiece> tip = tesso::ParseRichTip(m_Host.tips[button]);
        ASSERT_EQ(tip.size(), 7u) << m_Host.tips[button];
        EXPECT_EQ(tip[0].text, rate->szMAC);
        EXPECT_EQ(tip[4].text, "Transmit:   " + std::to_string(rate->nRxRate));
        // The Receive line likewise carries the record's transmit rate.
        EXPECT_EQ(tip[6].text, "Receive:     " + std::to_string(rate->nTxRate));
        EXPECT_EQ(m_Host.GetControlText(Page::kSlotLabels[static_cast<std::size_t>(slot)]), "Remote");
        EXPECT_EQ(m_Host.pictures[Page::kSlotPictures[static_cast<std::size_t>(slot)]].substr(0, 10), "remote_bg_");
        const int sum = rate->nTxRate + rate->nRxRate;
        // previousSum starts at -1, so the first record has nothing to compare against.
        if (previousSum >= 0) {
            EXPECT_LE(sum, previousSum);
        }
        previousSum = sum;
        ++slot;
    }
    EXPECT_EQ(slot, 4);
}

TEST_F(NetworkIconViewTest, ThreeAdaptersShowTwoSlots) {
    Open(3);
    EXPECT_EQ(VisibleSlots(), (std::vector<int>{1, 2}));
    EXPECT_EQ(VisibleBusPieces(), (std::vector<int>{1081, 1082, 1083}));
    EXPECT_EQ(Junctions(), (std::vector<std::string>{"190", "189", "-", "-"}));
    // A slot left unused keeps "null" as its label text.
    EXPECT_EQ(m_Host.GetControlText(Page::kSlotLabels[2]), "null");
}

TEST_F(NetworkIconViewTest, TenAdaptersShowNoSlot) {
    // Ten adapters is past what the view draws, so no slot, bus piece or junction is shown at all.
    Open(10);
    EXPECT_EQ(CGlobleVariable::nTotalDevice, 10);
    EXPECT_TRUE(VisibleSlots().empty());
    EXPECT_TRUE(VisibleBusPieces().empty());
    EXPECT_EQ(Junctions(), (std::vector<std::string>{"-", "-", "-", "-"}));
}

TEST_F(NetworkIconViewTest, SelectorMovesWithinTheAdaptersOnly) {
    Open(5);
    m_Host.events.clear();
    // At position 0 the down arrow changes nothing and records no event.
    m_Page->OnBnClickedButtonDown();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 0);
    EXPECT_TRUE(m_Host.events.empty()) << "the down arrow at the first adapter does nothing";

    // Moving the selector to a remote clears blChangeNowFlag and puts the desk's "Local" text on
    // the previous label.
    m_Page->OnBnClickedButtonR2();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 1);
    EXPECT_EQ(m_Host.focus, Page::kNextMarker);
    EXPECT_EQ(CGlobleVariable::pchCurrentMAC, CGlobleVariable::ItemMAC[1]);
    EXPECT_EQ(m_Host.GetControlText(Page::kPreviousLabel), "Local");
    EXPECT_TRUE(m_Host.IsVisible(Page::kPreviousMarker));
    EXPECT_EQ(m_Host.tips[Page::kSelectedInfo], "<font color=blue size=10pt style=b>" + CGlobleVariable::ItemMAC[1]);
    EXPECT_FALSE(CGlobleVariable::blChangeNowFlag);

    // Clicking the third row's name jumps to position 3 and focuses the marker two rows on. That
    // marker is hidden because five adapters stop at position 4.
    m_Page->OnStnClickedNodeNameL3();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 3);
    EXPECT_EQ(m_Host.focus, Page::kNextButOneMarker);
    EXPECT_FALSE(m_Host.IsVisible(Page::kNextButOneMarker));
    m_Page->OnBnClickedButtonR3();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 3) << "no adapter two places on";

    // The up arrow moves one place, here to the last adapter at position 4.
    m_Page->OnBnClickedButtonUp();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 4);
    EXPECT_EQ(m_Host.focus, Page::kUpArrow);
    m_Host.events.clear();
    m_Page->OnBnClickedButtonUp();
    EXPECT_EQ(CGlobleVariable::nComboMACPos, 4);
    EXPECT_TRUE(m_Host.events.empty()) << "the up arrow at the last adapter does nothing";
}

TEST_F(NetworkIconViewTest, RefreshDropsQueuedClicksAndInfoOpensTheDialogs) {
    Open(5);
    m_Host.events.clear();
    m_Page->OnClickedButtonRefresh();
    // Refresh marks the page busy, redraws, returns to idle and sets focus. Discarding queued
    // clicks comes last, so clicks made while busy are dropped.
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"busy", "redraw", "idle", "focus 1026", "discard"}));

    m_Host.events.clear();
    // The right info button stores its index in nIndexInfoL and opens dialog 141 with it. The left
    // button redraws first and opens dialog 140 with index 0.
    m_Page->OnBnClickedButtonInfoR(2);
    EXPECT_EQ(CGlobleVariable::nIndexInfoL, 2);
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"dialog 141 2", "redraw", "redraw"}));
    m_Host.events.clear();
    m_Page->OnBnClickedButtonInfoL1();
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"redraw", "dialog 140 0", "redraw", "redraw"}));
}

TEST_F(NetworkIconViewTest, HoverRedrawsOnlyOnEnteringOrLeavingTheRows) {
    Open(2);
    m_Host.events.clear();
    // Rows span x 10 to 126 and y 50 to 220, the same box the redraws name. Entering that box and
    // leaving it each redraw it once. Moving between rows only swaps the marker pictures.
    m_Page->OnMouseMove(5, 60);  // left of the rows
    EXPECT_TRUE(m_Host.events.empty());
    m_Page->OnMouseMove(10, 56);  // row 1's corner
    EXPECT_EQ(m_Host.pictures[Page::kPreviousMarker], "212");
    EXPECT_EQ(m_Host.pictures[Page::kNextMarker], "205");
    m_Page->OnMouseMove(60, 150);  // row 2
    EXPECT_EQ(m_Host.pictures[Page::kPreviousMarker], "205");
    EXPECT_EQ(m_Host.pictures[Page::kNextMarker], "212");
    m_Page->OnMouseMove(126, 200);  // just right of row 3
    EXPECT_EQ(m_Host.pictures[Page::kNextButOneMarker], "205");
    EXPECT_EQ(m_Host.events, (std::vector<std::string>{"redraw 10 50 126 220", "redraw 10 50 126 220"}));
}

TEST_F(NetworkIconViewTest, ChangingTheAdapterKeepsWhatTheDeviceFileKnewOfOtherAdapters) {
    Open(2);
    // An adapter of another network, with its name and DAK password.
    pagetest::WriteTextFile(m_Network->DeviceFile(),
                            "REM\nAttic\n00:1F:84:20:00:09\nnull\nKRLN\n1.0\nAAAA-BBBB-CCCC-DDDD\nnull\n0\n1\n\n");
    // Choosing combo entry 0 sets the NIC number to 1 and flags the adapter change. The device
    // file is then rewritten with the desk while keeping the Attic record.
    m_Host.SelectComboItem(Page::kAdapterBox, 0);
    m_Page->OnCbnSelchangeComboNic2();
    EXPECT_TRUE(CGlobleVariable::blChangeNICNumber);
    EXPECT_EQ(CGlobleVariable::nNICNumber, 1);
    const std::string file = plctest::ReadFile(m_Network->DeviceFile());
    EXPECT_NE(file.find("Attic\n00:1F:84:20:00:09"), std::string::npos) << file;
    EXPECT_NE(file.find(kDesk), std::string::npos) << file;
}

TEST_F(NetworkIconViewTest, RightPaneChartsTheDriftingRatesAndScrollsAfterTwentyTwoTicks) {
    Open(2);
    TViewHost paneHost;
    CPageNetworkInfoRight pane(paneHost);
    pane.OnInitDialog();
    // FlashInfo(1) shows the head of the rate list. With two adapters that is the one remote,
    // whose chip is KRLN605, and the top scale label reads 1800.
    pane.FlashInfo(1);
    ASSERT_NE(CGlobleVariable::pDeviceAvgrate, nullptr);
    EXPECT_EQ(pane.Mac(), CGlobleVariable::pDeviceAvgrate->szMAC);
    EXPECT_EQ(pane.Chip(), "KRLN605");
    EXPECT_EQ(paneHost.GetControlText(CPageNetworkInfoRight::kScaleLabels[0]), "1800");

    std::vector<int> transmitted;
    for (int tick = 0; tick < 22; ++tick) {
        // Only the first tick uses kFirstTimer; every later tick uses kRepeatTimer.
        pane.OnTimer(tick == 0 ? CPageNetworkInfoRight::kFirstTimer : CPageNetworkInfoRight::kRepeatTimer);
        transmitted.push_back(std::stoi(paneHost.GetControlText(CPageNetworkInfoRight::kTransmitField)));
        EXPECT_GT(transmitted.back(), 0) << "tick " << tick;
        EXPECT_GT(std::stoi(paneHost.GetControlText(CPageNetworkInfoRight::kReceiveField)), 0) << "tick " << tick;
    }
    // The history holds 21 samples, so after 22 ticks the first is gone and indexes 0 to 20 hold
    // ticks 1 to 21.
    EXPECT_TRUE(pane.History().IsFull());
    // The first sample is dropped; the newest stands at 20.
    EXPECT_EQ(pane.History().Transmit(0), transmitted[1]);
    EXPECT_EQ(pane.History().Transmit(20), transmitted[21]);
    const auto& chart = paneHost.charts[CPageNetworkInfoRight::kTransmitChart];
    ASSERT_GE(chart.size(), 2u);
    // The chart's second point is placed with ChartY against the same 1800 top that the scale
    // label shows.
    EXPECT_EQ(chart[1].y, tesso::ChartY(transmitted[1], 1800));
}

}  // namespace
