#include "navigation.h"

#include <iterator>

namespace tesso {

namespace {

// Network opens the view the user chose last and scans only for the icon
// view: the list view is shown as it was.
enum class UiPageCondition { Any, IconView, ListView };

struct NavigationRow {
    NavigationButton button;
    UiPageCondition when;
    NavigationStep step;
};

constexpr NavigationRow kNavigationTable[] = {
    {NavigationButton::Network, UiPageCondition::IconView,
     {kIconViewBackground, PageWork::RefreshIconViewAsButton, PageId::IconView, true, std::nullopt}},
    {NavigationButton::Network, UiPageCondition::ListView,
     {kListViewBackground, PageWork::None, PageId::ListView, true, std::nullopt}},
    {NavigationButton::Icon, UiPageCondition::Any,
     {kIconViewBackground, PageWork::RefreshIconViewScanning, PageId::IconView, true, true}},
    {NavigationButton::List, UiPageCondition::Any,
     {kListViewBackground, PageWork::FillListViewDeviceBox, PageId::ListView, true, false}},
    {NavigationButton::Configuration, UiPageCondition::Any,
     {kConfigurationBackground, PageWork::ScanConfiguration, PageId::Configuration, false, std::nullopt}},
    {NavigationButton::Advanced, UiPageCondition::Any,
     {kAdvancedBackground, PageWork::ReopenAdvanced, PageId::Advanced, false, std::nullopt}},
};

bool Applies(UiPageCondition when, bool uiPage) {
    return when == UiPageCondition::Any || (when == UiPageCondition::IconView) == uiPage;
}

}  // namespace

bool IsScanningWork(PageWork work) {
    return work != PageWork::None && work != PageWork::FillListViewDeviceBox;
}

NavigationStep NavigationFor(NavigationButton button, bool uiPage) {
    for (const NavigationRow& row : kNavigationTable) {
        if (row.button == button && Applies(row.when, uiPage))
            return row.step;
    }
    // Every button has a row; an id outside the enumeration changes nothing
    // but the background of the start state.
    return {kStartBackground, PageWork::None, kStartPage, true, std::nullopt};
}

std::optional<PageId> PageForPageAreaIndex(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kPageCreationOrder)))
        return std::nullopt;
    return kPageCreationOrder[index];
}

}  // namespace tesso
