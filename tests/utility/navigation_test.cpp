/*
 * Tests the navigation rules. NavigationFor takes a button and the current view flag and returns a
 * step: the background, the work to run, the page to show, whether the view buttons show, and what
 * the flag becomes afterwards. IsScanningWork says which kinds of work need a scan.
 * PageForPageAreaIndex turns page area indexes 0 to 3 into pages and rejects any other index.
 */
#include "navigation.h"

#include <gtest/gtest.h>

namespace {

using tesso::NavigationButton;
using tesso::PageId;
using tesso::PageWork;

TEST(Navigation, EveryButtonAndViewChoice) {
    struct Row {
        const char* name;
        NavigationButton button;
        bool uiPage;
        int background;
        PageWork work;
        PageId page;
        bool viewButtons;
        std::optional<bool> uiPageAfter;
    };
    // Network depends on the view flag: true refreshes the icon view, false shows the list view
    // with no work. Icon and List set the flag afterwards. Configuration and Advanced hide the
    // view buttons and leave the flag as it was (nullopt), whichever view the user came from.
    const Row rows[] = {
        {"Network after Icon", NavigationButton::Network, true, 172, PageWork::RefreshIconViewAsButton,
         PageId::IconView, true, std::nullopt},
        {"Network after List: no scan", NavigationButton::Network, false, 173, PageWork::None, PageId::ListView,
         true, std::nullopt},
        {"Icon", NavigationButton::Icon, false, 172, PageWork::RefreshIconViewScanning, PageId::IconView, true, true},
        {"List", NavigationButton::List, true, 173, PageWork::FillListViewDeviceBox, PageId::ListView, true, false},
        {"Configuration", NavigationButton::Configuration, true, 150, PageWork::ScanConfiguration,
         PageId::Configuration, false, std::nullopt},
        {"Configuration from the list view", NavigationButton::Configuration, false, 150,
         PageWork::ScanConfiguration, PageId::Configuration, false, std::nullopt},
        {"Advanced", NavigationButton::Advanced, false, 152, PageWork::ReopenAdvanced, PageId::Advanced, false,
         std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const tesso::NavigationStep step = tesso::NavigationFor(row.button, row.uiPage);
        EXPECT_EQ(step.background, row.background);
        EXPECT_EQ(step.work, row.work);
        EXPECT_EQ(step.page, row.page);
        EXPECT_EQ(step.viewButtonsShown, row.viewButtons);
        // A set value means the step rewrites the flag after its work: true for the icon view,
        // false for the list view.
        EXPECT_EQ(step.uiPageAfterWork, row.uiPageAfter);
    }
}

TEST(Navigation, OnlyTheListViewsDeviceBoxWorksWithoutAScan) {
    // Only None and filling the list view's device box skip the scan, so switching to the list
    // view never starts one.
    EXPECT_FALSE(tesso::IsScanningWork(PageWork::None));
    EXPECT_FALSE(tesso::IsScanningWork(PageWork::FillListViewDeviceBox));
    // Every other kind of work scans, including both ways of refreshing the icon view.
    for (PageWork work : {PageWork::RefreshIconViewAsButton, PageWork::RefreshIconViewScanning,
                          PageWork::ScanConfiguration, PageWork::ReopenAdvanced})
        EXPECT_TRUE(tesso::IsScanningWork(work));
}

TEST(Navigation, PageAreaIndex) {
    EXPECT_EQ(tesso::PageForPageAreaIndex(0), PageId::IconView);
    EXPECT_EQ(tesso::PageForPageAreaIndex(1), PageId::ListView);
    EXPECT_EQ(tesso::PageForPageAreaIndex(2), PageId::Configuration);
    EXPECT_EQ(tesso::PageForPageAreaIndex(3), PageId::Advanced);
    // An index past 3 or below 0 gives no page rather than falling back to a default.
    EXPECT_EQ(tesso::PageForPageAreaIndex(4), std::nullopt);
    EXPECT_EQ(tesso::PageForPageAreaIndex(5), std::nullopt);
    EXPECT_EQ(tesso::PageForPageAreaIndex(-1), std::nullopt);
}

}  // namespace
