/*
 * Drives the list view. The opening scans once, then fills the device box and one rate row per
 * adapter found. Later refreshes check the rows against a fresh scan held only for that refresh.
 * The device box and ItemMAC share their order, so nComboMACPos picks the same adapter here and in
 * the icon view. Rates are fetched again only when blChangeNowFlag marks a changed selection, and
 * each refresh empties the table before filling it.
 */
#include "network_list_view.h"

#include "device_file.h"
#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"
#include "network_view_support.h"

using namespace tesso;

CPageNetworkListUI::CPageNetworkListUI(IPageHost& host) : m_Host(host) {}

void CPageNetworkListUI::OnInitDialog() {
    SetCaptions(m_Host, {{kAdapterLabel, strings::kAdapter, true},
                         {kCoordinatorLabel, strings::kCentralCoordinatorMac, true},
                         {kRefreshButton, strings::kRefresh}});
    m_Host.SetBoldFont(kRefreshButton);
    // blChangeNICNumber is cleared, and the chipset of adapter nNICNumber is read into ChipLocal,
    // which the rate fetch below uses.
    CGlobleVariable::blChangeNICNumber = false;
    KaplcGetLocalChipset(CGlobleVariable::nNICNumber, CGlobleVariable::ChipLocal);
    const int nic = CGlobleVariable::nNICNumber;
    // nNICNumber counts from 1. A number outside csAdapter's range shows no adapter name.
    m_Host.SetControlText(kAdapterText, nic >= 1 && nic < static_cast<int>(CGlobleVariable::csAdapter.size())
                                            ? CGlobleVariable::csAdapter[static_cast<std::size_t>(nic)]
                                            : std::string());

    ScanDevices(m_ReplacedLists);
    TESSO_DEVICE* stored = CGlobleVariable::pPreviousDevice;
    KaplcReadFileDeviceInfoAll(CGlobleVariable::pchfileName.c_str(), CGlobleVariable::pDevice,
                               &CGlobleVariable::pPreviousDevice);
    m_ReplacedLists.KeepIfReplaced(stored, CGlobleVariable::pPreviousDevice);
    std::string coordinator;
    // The first local record gives the coordinator MAC, which is shown and used to fetch rates.
    // With no local record, the text stays empty and no rates are fetched.
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        if (IsLocalDevice(*record)) {
            coordinator = std::string(FieldText(record->szMAC));
            CopyToField(CGlobleVariable::MACLocal, coordinator);
            RefreshRates(coordinator, CGlobleVariable::ChipLocal);
            break;
        }
    }
    m_Host.SetControlText(kCoordinatorText, coordinator);

    InitCombo(kDeviceBox);
    m_Host.SetListColumns(kRateList, {{m_Host.LoadString(strings::kSite), 80},
                                      {m_Host.LoadString(strings::kMacAddress), 140},
                                      {m_Host.LoadString(strings::kTransmitRateColumn), 140},
                                      {m_Host.LoadString(strings::kReceiveRateColumn), 140}});
    m_Host.DeleteAllRows(kRateList);
    // The opening rows use pDevice without the firmware check that later refreshes apply.
    FillRows(CGlobleVariable::pDevice, false);
}

void CPageNetworkListUI::InitCombo(int comboId) {
    CGlobleVariable::ItemMAC = {};
    std::vector<const TESSO_DEVICE*> reversed;
    // Each record is inserted at the front, so the last one found comes first.
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext)
        reversed.insert(reversed.begin(), record);
    std::vector<std::string> entries;
    for (const TESSO_DEVICE* record : reversed) {
        if (IsUnsetText(record->szFirmware))
            continue;
        // Records without firmware take no entry, and after ten entries the rest are dropped.
        // ItemMAC index i matches box entry i.
        if (static_cast<int>(entries.size()) == kMostDevices)
            break;
        const std::string mac(FieldText(record->szMAC));
        CGlobleVariable::ItemMAC[entries.size()] = mac;
        entries.push_back(mac + "  -  " + SiteText(m_Host, *record));
    }
    CGlobleVariable::nTotalDevice = static_cast<int>(entries.size());
    m_Host.ResetComboBox(comboId);
    for (const std::string& entry : entries)
        m_Host.AddComboItem(comboId, entry);
    const int position = CGlobleVariable::nComboMACPos;
    // A stored position past the new list selects the first entry but leaves nComboMACPos
    // unchanged. For example, position 4 with three entries shows entry 0.
    m_Host.SelectComboItem(comboId, position >= 0 && position < CGlobleVariable::nTotalDevice ? position : 0);
}

void CPageNetworkListUI::OnListUIRefresh() {
    m_Host.DeleteAllRows(kRateList);
    m_Host.SelectComboItem(kDeviceBox, CGlobleVariable::nComboMACPos);
    CGlobleVariable::pchCurrentMAC = SelectedItemMac();

    // The rows are checked against a scan of the network as it is now; that
    // scan replaces no shared list.
    TDeviceListHandle scanned(CGlobleVariable::getDevicePtr());
    // Only a changed selection fetches rates again, using the chip of the selected adapter as the
    // fresh scan reports it. The flag is cleared first.
    if (CGlobleVariable::blChangeNowFlag) {
        CGlobleVariable::blChangeNowFlag = false;
        const TESSO_DEVICE* selected =
            FindDevice(scanned.get(), CGlobleVariable::pchCurrentMAC.c_str());
        CGlobleVariable::pchCurrentChip = selected != nullptr ? std::string(FieldText(selected->szChip)) : std::string();
        RefreshRates(CGlobleVariable::pchCurrentMAC, CGlobleVariable::pchCurrentChip.c_str());
    }
    // These rows skip adapters without firmware.
    FillRows(scanned.get(), true);
}

void CPageNetworkListUI::OnCbnSelchangeComboMac() {
    CGlobleVariable::blChangeNowFlag = true;
    const int selection = m_Host.SelectedComboItem(kDeviceBox);
    // A selection of -1 keeps the stored position.
    if (selection >= 0)
        CGlobleVariable::nComboMACPos = selection;
    // The busy cursor stays for the whole refresh, until the function returns.
    const TBusyCursor busy(m_Host);
    OnListUIRefresh();
}

void CPageNetworkListUI::OnBnClickedButtonRefresh() {
    {
        const TBusyCursor busy(m_Host);
        OnCbnSelchangeComboMac();
    }
    m_Host.SetFocus(kRefreshButton);
    // Mouse input queued during the refresh is discarded.
    m_Host.DiscardQueuedMouseInput();
}

void CPageNetworkListUI::FillRows(const TESSO_DEVICE* devices, bool skipUnsetFirmware) {
    int row = 0;
    // Rows follow the order of pDeviceAvgrate, and skipped records leave no gap in the row
    // numbers.
    for (const TESSO_DEVICE_AVGRATE* rate = CGlobleVariable::pDeviceAvgrate; rate != nullptr; rate = rate->pNext) {
        const TESSO_DEVICE* device = FindDevice(const_cast<TESSO_DEVICE*>(devices), rate->szMAC);
        if (device == nullptr || (skipUnsetFirmware && IsUnsetText(device->szFirmware)))
            continue;
        m_Host.InsertRow(kRateList, row++,
                         {SiteText(m_Host, *device), std::string(FieldText(rate->szMAC)), std::to_string(rate->nTxRate),
                          std::to_string(rate->nRxRate)});
    }
}
