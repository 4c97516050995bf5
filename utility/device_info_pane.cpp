/*
 * Drives the two adapter information dialogs through an IPageHost, reading and writing the shared
 * device lists in CGlobleVariable. Both dialogs share the setup in InitNameDialog and the save in
 * SaveNodeName. The left one is filled from the selected MAC by FlashInfo; the right one maps its
 * slot to a MAC with AssignSlots. On the right dialog, OnTimer runs DrawRateStatus, which asks for
 * the rates from the selected adapter to the slot's adapter, stores them in m_History and redraws
 * both charts. FlashInfo must run before a save, since the save uses the MAC it kept.
 */
#include "device_info_pane.h"

#include "device_file.h"
#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"
#include "network_view_rules.h"
#include "network_view_support.h"
#include "node_name.h"
#include "page_support.h"

using namespace tesso;

namespace {

constexpr int kBulletBitmap = 194;
constexpr int kBullets[] = {1120, 1121, 1122};

// The lists of the device file the dialogs replaced. A page may still hold
// one it read before the dialog opened, so they are kept for the run, as the
// pages keep theirs.
TReplacedLists& ReplacedStoredLists() {
    // A function-local static, built on the first call and kept until the program ends, so every
    // save adds to the same set of replaced lists.
    static TReplacedLists lists;
    return lists;
}

// What both dialogs do when the user opens them.
void InitNameDialog(IPageHost& host, int nameEdit, int saveButton) {
    host.SetDialogTitle(host.LoadString(strings::kDeviceInformation));
    SetCaptions(host, {{CPageNetworkInfoLeft::kNameLabel, strings::kNodeName, true},
                       {CPageNetworkInfoLeft::kMacLabel, strings::kMacAddress, true},
                       {CPageNetworkInfoLeft::kFirmwareLabel, strings::kFirmwareVersion, true},
                       {saveButton, strings::kSave}});
    host.SetBoldFont(saveButton);
    host.SetTextLimit(nameEdit, static_cast<int>(kNodeNameBytes));
}

// Stores the typed name in the record of mac and in the device file, then
// closes the dialog; without a record nothing is stored.
void SaveNodeName(IPageHost& host, const std::string& mac, int nameEdit) {
    // The edit text goes through StoredNodeName with the current code page before it is stored, so
    // the record and the file both get the converted text.
    const std::string name = StoredNodeName(host.GetControlText(nameEdit), CGlobleVariable::nCodePage);
    TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, mac.c_str());
    // The empty check matters: FindDevice would match an empty mac against a record whose MAC text
    // is also empty.
    if (record != nullptr && !mac.empty()) {
        CopyToField(record->szName, name);
        // The old head is taken before the read, because a successful read replaces
        // pPreviousDevice without freeing what it held.
        TESSO_DEVICE* stored = CGlobleVariable::pPreviousDevice;
        // Rereading first makes the write merge into what is on disk now. With a null current list
        // this only reads, with no completion. When the read fails, pPreviousDevice keeps its old
        // list.
        KaplcReadFileDeviceInfoAll(CGlobleVariable::pchfileName.c_str(), nullptr, &CGlobleVariable::pPreviousDevice);
        // KeepIfReplaced gets the old and the new head, so a list swapped out by the read is held
        // for the run.
        ReplacedStoredLists().KeepIfReplaced(stored, CGlobleVariable::pPreviousDevice);
        // Writes pDevice merged into the list just read; when there is no stored list, the file is
        // written from pDevice alone.
        KaplcWriteFileDeviceInfoAll(CGlobleVariable::pPreviousDevice, CGlobleVariable::pDevice,
                                    CGlobleVariable::pchfileName.c_str());
    }
    // The dialog closes even when no record matched and nothing was saved.
    host.CloseDialog();
}

}  // namespace

CPageNetworkInfoLeft::CPageNetworkInfoLeft(IPageHost& host) : m_Host(host) {}

void CPageNetworkInfoLeft::OnInitDialog() {
    InitNameDialog(m_Host, kNameEdit, kSaveButton);
    for (const int bullet : kBullets)
        m_Host.SetPicture(bullet, kBulletBitmap);
}

void CPageNetworkInfoLeft::FlashInfo() {
    // The selected MAC is also published globally; DrawRateStatus reads it as the source of its
    // rate query.
    CGlobleVariable::pchCurrentMAC = SelectedItemMac();
    const TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, CGlobleVariable::pchCurrentMAC.c_str());
    // With no selection or no record, the controls and m_Mac keep their earlier values, so a save
    // still targets the adapter shown before.
    if (CGlobleVariable::pchCurrentMAC.empty() || record == nullptr)
        return;
    // m_Mac is taken from the record's own MAC text, which the save later looks up.
    m_Mac = std::string(FieldText(record->szMAC));
    m_Host.SetControlText(kNameEdit, DisplayName(m_Host, *record));
    m_Host.SetControlText(kMacText, m_Mac);
    m_Host.SetControlText(kFirmwareText, std::string(FieldText(record->szFirmware)));
}

void CPageNetworkInfoLeft::OnBnClickedButtonSaveNameL() {
    SaveNodeName(m_Host, m_Mac, kNameEdit);
}

void CPageNetworkInfoLeft::OnCancel() {
    m_Host.CloseDialog();
}

CPageNetworkInfoRight::CPageNetworkInfoRight(IPageHost& host) : m_Host(host) {}

void CPageNetworkInfoRight::OnInitDialog() {
    InitNameDialog(m_Host, kNameEdit, kSaveButton);
    SetCaptions(m_Host, {{kTransmitLabel, strings::kTransmit, true},
                         {kReceiveLabel, strings::kReceive, true},
                         {kTransmitUnit, strings::kMbps},
                         {kReceiveUnit, strings::kMbps}});
    m_Host.EnableControl(kTransmitField, false);
    m_Host.EnableControl(kReceiveField, false);
    // Rates, history and scale are reset on each opening, so the chart starts without the points
    // of an earlier opening.
    m_History.Clear();
    m_TxRate = 0;
    m_RxRate = 0;
    m_FullScale = 400;
    // Both timers feed OnTimer, which stops the first one on its first tick.
    m_Host.StartTimer(kFirstTimer, kFirstTimerMs);
    m_Host.StartTimer(kRepeatTimer, kRepeatTimerMs);
}

void CPageNetworkInfoRight::FlashInfo(int slot) {
    m_Mac.clear();
    // When several records carry this slot, the last one wins; when none does, m_Mac stays empty.
    for (const TSlotRecord& record : AssignSlots(CGlobleVariable::pDeviceAvgrate, CGlobleVariable::pDevice, slot)) {
        if (record.slot == slot)
            m_Mac = std::string(FieldText(record.rate->szMAC));
    }
    m_Host.SetControlText(kMacText, m_Mac);
    const TESSO_DEVICE* device = m_Mac.empty() ? nullptr : FindDevice(CGlobleVariable::pDevice, m_Mac.c_str());
    // Without a device record, the name, firmware and m_Chip keep the values of the slot shown
    // before, so the scale below follows that chip.
    if (device != nullptr) {
        m_Host.SetControlText(kNameEdit, DisplayName(m_Host, *device));
        m_Host.SetControlText(kFirmwareText, std::string(FieldText(device->szFirmware)));
        m_Chip = std::string(FieldText(device->szChip));
    }
    m_FullScale = tesso::FullScale(m_Chip);
    const auto labels = ScaleLabels(m_FullScale);
    // One label per entry, written top to bottom into kScaleLabels.
    for (std::size_t i = 0; i < labels.size(); ++i)
        m_Host.SetControlText(kScaleLabels[i], labels[i]);
}

void CPageNetworkInfoRight::OnTimer(int timerId) {
    if (timerId == kFirstTimer)
        m_Host.StopTimer(kFirstTimer);
    // A tick that falls while a query runs (its own, or another handler's)
    // is dropped rather than run alongside it.
    if (m_IsTickRunning || m_Host.IsOperationRunning())
        return;
    m_IsTickRunning = true;
    // The scale is recomputed every tick from m_Chip, so a FlashInfo for another chip changes the
    // next chart.
    m_FullScale = tesso::FullScale(m_Chip);
    DrawRateStatus();
    m_History.Advance();
    m_IsTickRunning = false;
}

void CPageNetworkInfoRight::DrawRateStatus() {
    int tx = 0;
    int rx = 0;
    // The source adapter is read fresh each tick, so a new selection takes effect without
    // reopening the dialog.
    CGlobleVariable::pchCurrentMAC = SelectedItemMac();
    // A slot without a record has no MAC to ask about: its rates are 0.
    if (!m_Mac.empty()) {
        // tx and rx start at 0. If the query returns without writing them, the fields and the
        // history show 0 for this tick.
        KaplcGetDeviceToDeviceAvgRate(CGlobleVariable::pchCurrentMAC.c_str(), m_Mac.c_str(),
                                      CGlobleVariable::nNICNumber, CGlobleVariable::pchCurrentChip.c_str(), &tx, &rx);
    }
    m_TxRate = tx;
    m_RxRate = rx;
    m_Host.SetControlText(kTransmitField, std::to_string(tx));
    m_Host.SetControlText(kReceiveField, std::to_string(rx));
    m_History.Store(tx, rx);
    DrawRateChart();
}

void CPageNetworkInfoRight::DrawRateChart() {
    // true selects the transmit points and false the receive points, both scaled to m_FullScale.
    m_Host.DrawChart(kTransmitChart, kChartBitmap, kChartColour, kChartPenPixels, m_History.Points(true, m_FullScale));
    m_Host.DrawChart(kReceiveChart, kChartBitmap, kChartColour, kChartPenPixels, m_History.Points(false, m_FullScale));
}

void CPageNetworkInfoRight::OnBnClickedButtonSaveNameR() {
    SaveNodeName(m_Host, m_Mac, kNameEdit);
}

void CPageNetworkInfoRight::OnCancel() {
    m_Host.CloseDialog();
}
