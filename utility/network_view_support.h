// What the network views and the information panes share beyond the page
// support: the string ids only they load, the selected device, the rate
// list's refresh and the busy cursor.
#pragma once

#include <memory>
#include <string>

#include "device_records.h"
#include "page_host.h"
#include "page_support.h"

namespace tesso {

namespace strings {
inline constexpr int kCentralCoordinatorMac = 261;
inline constexpr int kTransmitRateColumn = 265;
inline constexpr int kReceiveRateColumn = 266;
inline constexpr int kDeviceInformation = 267;
inline constexpr int kNodeName = 268;
inline constexpr int kTransmit = 270;
inline constexpr int kReceive = 271;
inline constexpr int kMbps = 272;
inline constexpr int kInfo = 290;
}  // namespace strings

// ItemMAC[position], or empty text for a position outside ItemMAC.
std::string ItemMacAt(int position);

// The adapter selected in the network views: ItemMAC[nComboMACPos].
std::string SelectedItemMac();

// CGlobleVariable::pDeviceAvgrate becomes the rates between mac and every
// other adapter, fastest link first. The list it held is freed: every page
// reads it on the window's thread and keeps no pointer into it past a
// handler.
void RefreshRates(const std::string& mac, const char* chip);

// A device list that is freed with the object (a scan that serves one
// refresh and replaces no shared list).
struct TDeviceListDeleter {
    void operator()(TESSO_DEVICE* list) const { DeleteList(list); }
};
using TDeviceListHandle = std::unique_ptr<TESSO_DEVICE, TDeviceListDeleter>;

}  // namespace tesso
