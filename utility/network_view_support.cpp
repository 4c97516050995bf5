/*
 * Reads the selected adapter's MAC from the shared ItemMAC list and replaces the shared rate list
 * with that adapter's rates, sorted fastest link first.
 */
#include "network_view_support.h"

#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"

namespace tesso {

std::string ItemMacAt(int position) {
    // A negative position, or one at or past the end, gives empty text instead of an out-of-range
    // read.
    if (position < 0 || position >= static_cast<int>(CGlobleVariable::ItemMAC.size()))
        return {};
    return CGlobleVariable::ItemMAC[static_cast<std::size_t>(position)];
}

std::string SelectedItemMac() {
    return ItemMacAt(CGlobleVariable::nComboMACPos);
}

void RefreshRates(const std::string& mac, const char* chip) {
    TESSO_DEVICE_AVGRATE* rates = nullptr;
    KaplcGetDeviceToAllAvgRate(mac.c_str(), CGlobleVariable::nNICNumber, chip, &rates);
    TESSO_DEVICE_AVGRATE* sorted = InsertSort(rates);
    // Only sorted is kept; the unsorted result and the shared list's previous contents are both
    // freed.
    DeleteList(rates);
    DeleteList(CGlobleVariable::pDeviceAvgrate);
    CGlobleVariable::pDeviceAvgrate = sorted;
}

}  // namespace tesso
