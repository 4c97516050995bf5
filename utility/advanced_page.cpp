/*
 * Drives two dialog pages through an IPageHost. The advanced page lists the devices found by a
 * scan. A click on a row reads that device's priority and standby mode from the shared device
 * records into the priority box and the radio buttons. The two Save buttons send the chosen value
 * to the adapter through the Kaplc calls, using the MAC and chip kept from the last click. Refresh
 * rebuilds the page by rerunning OnInitDialog, which clears the selection. The about page only
 * fills in fixed texts and closes the dialog.
 */
#include "advanced_page.h"

#include <cstring>
#include <functional>

#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"

using namespace tesso;

namespace {

// Box order, top to bottom: position 0 maps to TESSO_PRIORITY_HIGH, and each step down maps to one
// less.
constexpr int kPriorityEntries[] = {strings::kHigh, strings::kMedium, strings::kNormal, strings::kLow};
constexpr int kPriorityEntryCount = static_cast<int>(std::size(kPriorityEntries));

// Chips whose standby mode the page leaves alone (7 characters compared).
bool HasFixedStandby(const std::string& chip) {
    // Chip names shorter than seven characters compare unequal and count as settable; QCA7500 with
    // any suffix counts as fixed.
    return chip.compare(0, 7, "INT6400") == 0 || chip.compare(0, 7, "QCA7500") == 0;
}

// The name of the Ethernet adapter in use; empty before a scan chose one.
std::string AdapterInUse() {
    const int index = CGlobleVariable::nNICNumber;
    // Index 0, and any index past csAdapter's end, give empty text.
    if (index < 1 || index >= static_cast<int>(CGlobleVariable::csAdapter.size()))
        return {};
    return WindowText(CGlobleVariable::csAdapter[index]);
}

}  // namespace

int CPageAdvanced::PriorityOfEntry(int position) {
    // Position 2 yields TESSO_PRIORITY_HIGH - 2; a position outside 0..3 yields Normal.
    return position >= 0 && position < kPriorityEntryCount ? TESSO_PRIORITY_HIGH - position : TESSO_PRIORITY_NORMAL;
}

int CPageAdvanced::EntryOfPriority(int priority) {
    // The inverse of PriorityOfEntry for in-range priorities: TESSO_PRIORITY_HIGH gives entry 0.
    return TESSO_PRIORITY_HIGH - priority;
}

CPageAdvanced::CPageAdvanced(IPageHost& host) : m_Host(host) {}

void CPageAdvanced::OnInitDialog() {
    SetCaptions(m_Host, {{kAdapterLabel, strings::kAdapter, true},
                         {kPriorityLabel, strings::kPriority, true},
                         {kStandbyLabel, strings::kStandbyModeEnable, true},
                         {kStandbyOnRadio, strings::kOn},
                         {kStandbyOffRadio, strings::kOff},
                         {kRefreshButton, strings::kRefresh},
                         {kSavePriorityButton, strings::kSave},
                         {kSaveStandbyButton, strings::kSave}});
    for (const int button : {kRefreshButton, kSavePriorityButton, kSaveStandbyButton})
        m_Host.SetBoldFont(button);

    m_Host.SetControlText(kAdapterText, AdapterInUse());
    // Refresh reruns this, so the selection is cleared and both saves ask for a device again until
    // a row is clicked.
    m_SelectedMac.clear();
    m_StandbyChoice = TESSO_STANDBY_ON;
    m_Host.SetCheck(kStandbyOnRadio, true);
    m_Host.SetCheck(kStandbyOffRadio, false);

    m_Host.ResetComboBox(kPriorityBox);
    for (const int entry : kPriorityEntries)
        m_Host.AddComboItem(kPriorityBox, m_Host.LoadString(entry));
    m_Priority = TESSO_PRIORITY_NORMAL;
    m_Host.SelectComboItem(kPriorityBox, EntryOfPriority(m_Priority));
    // The box stays disabled until a row is clicked and a priority is read for it.
    m_Host.EnableControl(kPriorityBox, false);

    m_Host.SetListColumns(kDeviceList,
                          {{m_Host.LoadString(strings::kSite), 90}, {m_Host.LoadString(strings::kMacAddress), 165}});

    // Rebuilds the list at CGlobleVariable::pDevice, which the loop below, the rows and later
    // clicks all read.
    ScanDevices(m_ReplacedLists);
    // Failed reads leave the records as they were; the page shows what they
    // hold.
    for (TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        int priority = 0;
        int standby = 0;
        // The out values are discarded; a later click reads the priority and standby again from
        // the device list.
        KaplcGetDevicePriorityA(record->szMAC, CGlobleVariable::nNICNumber, record->szChip, &priority,
                                CGlobleVariable::pDevice);
        KaplcGetDeviceStandbyModeA(record->szMAC, CGlobleVariable::nNICNumber, record->szChip, &standby,
                                   CGlobleVariable::pDevice);
    }
    InsertDeviceRows(m_Host, kDeviceList, CGlobleVariable::pDevice, [](const TESSO_DEVICE& record) {
        return std::vector<std::string>{WindowText(FieldText(record.szMAC))};
    });
    // The radios stay disabled until a click shows that the chip lets standby be set.
    m_Host.EnableControl(kStandbyOnRadio, false);
    m_Host.EnableControl(kStandbyOffRadio, false);
}

void CPageAdvanced::OnClickListDevicePriority(int row) {
    // A row index outside the list keeps the previous selection, and the reads below repeat for
    // it.
    if (row >= 0 && row < m_Host.RowCount(kDeviceList))
        m_SelectedMac = m_Host.GetCellText(kDeviceList, row, kMacColumn);
    const std::string mac = RecordText(m_SelectedMac);

    m_Host.EnableControl(kPriorityBox, true);
    // Starts at Normal, which is what the box shows if the call leaves the value unchanged.
    int priority = TESSO_PRIORITY_NORMAL;
    KaplcGetDevicePriority(CGlobleVariable::pDevice, mac.c_str(), &priority);
    // A stored value outside the box (a device file edited by hand) is not
    // sent back to the adapter: the box falls back to Normal.
    if (priority < TESSO_PRIORITY_LOW || priority > TESSO_PRIORITY_HIGH)
        priority = TESSO_PRIORITY_NORMAL;
    m_Priority = priority;
    m_Host.SelectComboItem(kPriorityBox, EntryOfPriority(priority));

    const TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, mac.c_str());
    // Both saves pass m_Chip, so it must be set here; an address with no record leaves it empty,
    // which counts as settable standby.
    m_Chip = record != nullptr ? std::string(FieldText(record->szChip)) : std::string();
    int standby = TESSO_STANDBY_ON;
    KaplcGetDeviceStandbyMode(CGlobleVariable::pDevice, mac.c_str(), &standby);
    m_Standby = standby;

    const bool isStandbySettable = !HasFixedStandby(m_Chip);
    for (const int control : {kStandbyOnRadio, kStandbyOffRadio, kSaveStandbyButton})
        m_Host.EnableControl(control, isStandbySettable);
    // For fixed-standby chips the radios keep their old checks and m_StandbyChoice its old value,
    // but all three controls are disabled.
    if (!isStandbySettable)
        return;
    const bool isOn = m_Standby == TESSO_STANDBY_ON;
    m_Host.SetCheck(kStandbyOnRadio, isOn);
    m_Host.SetCheck(kStandbyOffRadio, !isOn);
    m_StandbyChoice = isOn ? TESSO_STANDBY_ON : TESSO_STANDBY_OFF;
}

void CPageAdvanced::OnCbnSelchangeComboPriority() {
    // Only records the choice; nothing reaches the adapter until the priority Save.
    m_Priority = PriorityOfEntry(m_Host.SelectedComboItem(kPriorityBox));
}

// The two saves: nothing without a selected adapter; otherwise the write
// (given the selected MAC text) under the busy cursor, and its outcome.
void CPageAdvanced::SaveSetting(const std::function<int(const char* mac)>& write) {
    if (m_SelectedMac.empty()) {
        ShowMessageLines(m_Host, {strings::kSelectOneDevice});
        return;
    }
    m_Host.ShowBusyCursor(true);
    const int result = write(RecordText(m_SelectedMac).c_str());
    // Only a return of 1 counts as success; any other value shows the failure message.
    ShowMessageLines(m_Host, {result == 1 ? strings::kSetSuccessful : strings::kSetFailed});
    m_Host.ShowBusyCursor(false);
}

void CPageAdvanced::OnBnClickedButtonSavePriority() {
    SaveSetting([this](const char* mac) {
        // The priority and chip come from the last click and box change, not from a fresh read.
        return KaplcSetDevicePriority(mac, CGlobleVariable::nNICNumber, m_Chip.c_str(),
                                      static_cast<PRIORITY_MODEL>(m_Priority), CGlobleVariable::pDevice);
    });
}

void CPageAdvanced::OnBnClickedButtonSaveStandby() {
    SaveSetting([this](const char* mac) {
        return KaplcSetDeviceStandbyMode(mac, CGlobleVariable::nNICNumber, m_Chip.c_str(), m_StandbyChoice,
                                         CGlobleVariable::pDevice);
    });
}

void CPageAdvanced::OnBnClickedRadioOn() {
    m_StandbyChoice = TESSO_STANDBY_ON;
}

void CPageAdvanced::OnBnClickedRadioOff() {
    m_StandbyChoice = TESSO_STANDBY_OFF;
}

void CPageAdvanced::OnBnClickedButtonRefresh() {
    m_Host.ShowBusyCursor(true);
    // Rescans and resets the selection, the choices and the controls.
    OnInitDialog();
    m_Host.ShowBusyCursor(false);
    m_Host.SetFocus(kRefreshButton);
    // Drops mouse input queued while the busy rebuild ran.
    m_Host.DiscardQueuedMouseInput();
}

CPageAbout::CPageAbout(IPageHost& host) : m_Host(host) {}

void CPageAbout::OnInitDialog() {
    SetCaptions(m_Host, {{kTitleLabel, strings::kProductTitle},
                         {kVersionLabel, strings::kUtilityVersion, true},
                         {kReleasedLabel, strings::kReleased, true}});
    m_Host.SetControlText(kNoticeLabel, m_Host.LoadString(strings::kMakerNoticeFirstLine) + "\n" +
                                            m_Host.LoadString(strings::kMakerNoticeSecondLine));
    m_Host.SetControlText(kVersionText, kVersion);
    m_Host.SetControlText(kReleasedText, kReleaseDate);
}

void CPageAbout::OnBnClickedAboutCancel() {
    m_Host.CloseDialog();
}
