// The main window's navigation as data: which background, which page and
// which page work each button stands for. The window only looks rows up and
// carries them out, so the rules are tested without a window.
#pragma once

#include <optional>

namespace tesso {

// The pages of the page area, by their template ids.
enum class PageId { IconView = 130, ListView = 131, Configuration = 132, Advanced = 133 };

// The navigation buttons, by their control ids.
enum class NavigationButton { Network = 1018, Configuration = 1019, Advanced = 1020, List = 1022, Icon = 1023 };

// Background pictures of the main window, one per menu state.
inline constexpr int kIconViewBackground = 172;
inline constexpr int kListViewBackground = 173;
inline constexpr int kConfigurationBackground = 150;
inline constexpr int kAdvancedBackground = 152;

// What a page does before it is shown.
enum class PageWork {
    None,
    RefreshIconViewAsButton,  // the icon view's own Refresh (scans)
    RefreshIconViewScanning,  // the icon view's refresh with a scan first
    FillListViewDeviceBox,    // the list view's device box from the current list (no scan)
    ScanConfiguration,        // the configuration page's Scan
    ReopenAdvanced,           // the advanced page opened again (scans and reads settings)
};

// True for the page work that scans the power-line network.
bool IsScanningWork(PageWork work);

struct NavigationStep {
    int background;             // shown first, at once
    PageWork work;              // run under the busy cursor, before the page is shown
    PageId page;                // shown; the three others are hidden
    bool viewButtonsShown;      // the Icon and List buttons
    std::optional<bool> uiPageAfterWork;  // the new blUIPage, when the button sets it
};

// The step a button stands for; blUIPage decides where Network goes.
NavigationStep NavigationFor(NavigationButton button, bool uiPage);

// The page the page area's item index stands for (0 icon view, 1 list view,
// 2 configuration, 3 advanced); none for any other index.
std::optional<PageId> PageForPageAreaIndex(int index);

// The state the window opens in: the icon view on background 172.
inline constexpr PageId kStartPage = PageId::IconView;
inline constexpr int kStartBackground = kIconViewBackground;

// The pages in the order they are created; each one's opening scans the
// network, in this order, before the window takes input.
inline constexpr PageId kPageCreationOrder[] = {PageId::IconView, PageId::ListView, PageId::Configuration,
                                                PageId::Advanced};

}  // namespace tesso
