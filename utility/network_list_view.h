// The list view (template 131): the Ethernet adapter in use, the local
// adapter's MAC, a device box to pick the adapter the rates are measured
// from, and one row per other adapter with its rates, fastest link first.
// The selected device (nComboMACPos) is the icon view's too.
#pragma once

#include "page_host.h"
#include "page_support.h"

class CPageNetworkListUI {
public:
    static constexpr int kAdapterLabel = 1034;
    static constexpr int kAdapterText = 1103;
    static constexpr int kCoordinatorLabel = 1035;
    static constexpr int kCoordinatorText = 1104;
    static constexpr int kDeviceBox = 1067;      // selection changed: OnCbnSelchangeComboMac
    static constexpr int kRateList = 1063;
    static constexpr int kRefreshButton = 1026;  // click: OnBnClickedButtonRefresh

    static constexpr int kSiteColumn = 0;
    static constexpr int kMacColumn = 1;
    static constexpr int kTransmitColumn = 2;
    static constexpr int kReceiveColumn = 3;

    // The device box lists at most this many adapters, and so the view
    // selects among them only.
    static constexpr int kMostDevices = 10;

    // The host must outlive the page.
    explicit CPageNetworkListUI(IPageHost& host);

    // Opening: captions, one scan, the device box, the columns and the rows.
    void OnInitDialog();
    // Fills the device box comboId (and ItemMAC) from pDevice, last found
    // first; the main window calls it with 1067 when it shows the view.
    void InitCombo(int comboId);
    void OnListUIRefresh();
    void OnCbnSelchangeComboMac();
    void OnBnClickedButtonRefresh();

private:
    // One row per rate record whose adapter is in devices (and, when
    // skipUnsetFirmware, has its firmware set).
    void FillRows(const TESSO_DEVICE* devices, bool skipUnsetFirmware);

    IPageHost& m_Host;
    tesso::TReplacedLists m_ReplacedLists;
};
