#include "configuration_page.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "device_file.h"
#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"

using namespace tesso;

namespace {

// csAdapter holds the names from index 1.
constexpr int kMostAdapters = static_cast<int>(std::tuple_size_v<decltype(CGlobleVariable::csAdapter)>) - 1;

// Number of characters (not bytes) of UTF-8 text.
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// What a DAK field keeps of its text: the letters, in upper case. Every
// other character (a digit, a blank, a letter outside A to Z) is dropped,
// wherever the caret was when it was typed or pasted.
std::string DakFieldText(std::string_view text) {
    std::string kept;
    for (const char c : text) {
        if (IsAsciiLetter(c))
            kept.push_back(static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c));
    }
    return kept;
}

// The four groups of a stored password of the full 19-character form, each
// at most a field long; missing groups are empty.
std::array<std::string, 4> DakGroups(std::string_view dak) {
    std::array<std::string, 4> groups;
    std::size_t group = 0;
    for (const char c : dak) {
        if (c == '-') {
            if (++group == groups.size())
                break;
        } else if (groups[group].size() < CPageConfiguration::kDakGroupCharacters) {
            groups[group].push_back(c);
        }
    }
    return groups;
}

// The chip identifier to reach a remote adapter with: its own, as the scan
// found it, so that in a network of both chip families each adapter is
// reached the way its family is; the local adapter's when its own is not
// known.
const char* ChipToReach(const TESSO_DEVICE& record) {
    if (record.szChip[0] != '\0' && !IsUnsetText(record.szChip))
        return record.szChip;
    return CGlobleVariable::ChipLocal;
}

// The local adapter's chip identifier, asked for when no page has done so
// yet (the network views ask for it when they open).
const char* LocalChip() {
    if (CGlobleVariable::ChipLocal[0] == '\0')
        KaplcGetLocalChipset(CGlobleVariable::nNICNumber, CGlobleVariable::ChipLocal);
    return CGlobleVariable::ChipLocal;
}

// The local adapter's MAC text for the failure text: the one the network
// views noted, else the local record's.
std::string LocalMac() {
    if (CGlobleVariable::MACLocal[0] != '\0')
        return std::string(FieldText(CGlobleVariable::MACLocal));
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        if (IsLocalDevice(*record))
            return std::string(FieldText(record->szMAC));
    }
    return {};
}

}  // namespace

CPageConfiguration::CPageConfiguration(IPageHost& host) : m_Host(host) {}

void CPageConfiguration::OnInitDialog() {
    SetCaptions(m_Host, {{kTitleLabel, strings::kNetworkTopology},
                         {kDakLabel, strings::kDakPassword, true},
                         {kHintLabel, strings::kBackLabelNote},
                         {kNmkLabel, strings::kNetworkName, true},
                         {kThisDeviceRadio, strings::kSetNmkToThisDevice},
                         {kAllDevicesRadio, strings::kSetNmkToAllDevices},
                         {kScanButton, strings::kScan},
                         {kSaveButton, strings::kSave},
                         {kWriteButton, strings::kWrite}});
    for (const int button : {kScanButton, kSaveButton, kWriteButton})
        m_Host.SetBoldFont(button);

    for (const int field : kDakFields) {
        m_Host.SetTextLimit(field, kDakGroupCharacters);
        m_Host.EnableControl(field, false);
    }
    m_Host.EnableControl(kSaveButton, false);
    m_Host.SetTextLimit(kNmkField, kNmkFieldCharacters);
    m_RadioChoice = 0;
    m_Host.SetCheck(kThisDeviceRadio, true);
    m_Host.SetCheck(kAllDevicesRadio, false);

    InitCombo(kAdapterBox);
    m_Host.EnableControl(kAdapterBox, false);

    m_Host.SetListColumns(kDeviceList, {{m_Host.LoadString(strings::kSite), 70},
                                        {m_Host.LoadString(strings::kMacAddress), 130},
                                        {m_Host.LoadString(strings::kFirmwareVersion), 120},
                                        {m_Host.LoadString(strings::kDakPassword), 135}});
    ScanNetwork();
    FillDeviceList();
}

void CPageConfiguration::InitCombo(int comboId) {
    TESSO_NICPROFILE profile{};
    int count = 0;
    KaplcGetNIC(1, &profile, &count);
    std::vector<std::string> entries;
    for (int i = 1; i <= std::min(count, kMostAdapters); ++i) {
        TESSO_NICPROFILE record{};
        int ignored = 0;
        if (KaplcGetNIC(i, &record, &ignored) != 1)
            continue;
        CGlobleVariable::csAdapter[i] = AdapterName(std::string(FieldText(record.szDescription)));
        entries.push_back(std::to_string(record.nIndex - 1) + ", " + WindowText(CGlobleVariable::csAdapter[i]) +
                          " (" + WindowText(FieldText(record.szMAC)) + ")");
    }
    m_Host.ResetComboBox(comboId);
    for (const std::string& entry : entries)
        m_Host.AddComboItem(comboId, entry);
    m_Host.SelectComboItem(comboId, CGlobleVariable::nComboNicPos);
}

// The scan of the page: a new device list, completed from the device file.
void CPageConfiguration::ScanNetwork() {
    ScanDevices(m_ReplacedLists);
    TESSO_DEVICE* stored = CGlobleVariable::pPreviousDevice;
    KaplcReadFileDeviceInfoAll(CGlobleVariable::pchfileName.c_str(), CGlobleVariable::pDevice,
                               &CGlobleVariable::pPreviousDevice);
    m_ReplacedLists.KeepIfReplaced(stored, CGlobleVariable::pPreviousDevice);
    int count = 0;
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext)
        ++count;
    CGlobleVariable::nTotalDevice = count;
}

void CPageConfiguration::FillDeviceList() {
    InsertDeviceRows(m_Host, kDeviceList, CGlobleVariable::pDevice, [](const TESSO_DEVICE& record) {
        return std::vector<std::string>{
            WindowText(FieldText(record.szMAC)), WindowText(FieldText(record.szFirmware)),
            IsUnsetText(record.szDevicePassword) ? std::string() : WindowText(FieldText(record.szDevicePassword))};
    });
}

void CPageConfiguration::ClearDakFields(bool isEnabled) {
    for (const int field : kDakFields) {
        m_Host.EnableControl(field, isEnabled);
        m_Host.SetControlText(field, "");
    }
    m_Host.EnableControl(kSaveButton, isEnabled);
}

void CPageConfiguration::OnBnClickedButtonScan() {
    m_SelectedMac.clear();
    m_SelectedDak.clear();
    m_IsLocalSelected = false;
    ClearDakFields(false);
    m_Host.DeleteAllRows(kDeviceList);
    {
        TBusyCursor busy(m_Host);
        InitCombo(kAdapterBox);
        m_Host.EnableControl(kAdapterBox, false);
        ScanNetwork();
    }
    FillDeviceList();
    if (CGlobleVariable::pDevice != nullptr)
        CGlobleVariable::blChangeNICNumber = true;
    m_Host.DiscardQueuedMouseInput();
}

void CPageConfiguration::OnClickListDevice(int row) {
    if (row >= 0 && row < m_Host.RowCount(kDeviceList)) {
        m_SelectedMac = m_Host.GetCellText(kDeviceList, row, kMacColumn);
        m_SelectedDak = m_Host.GetCellText(kDeviceList, row, kDakColumn);
    }
    const TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, RecordText(m_SelectedMac).c_str());
    if (record == nullptr)
        return;
    if (IsLocalDevice(*record)) {
        m_IsLocalSelected = true;
        ClearDakFields(false);
    } else if (IsRemoteDevice(*record)) {
        m_IsLocalSelected = false;
        ClearDakFields(true);
        m_Host.SetFocus(kDak1Field);
        if (m_SelectedDak.size() == kDakCharacters) {
            const std::array<std::string, 4> groups = DakGroups(m_SelectedDak);
            for (std::size_t i = 0; i < groups.size(); ++i)
                m_Host.SetControlText(kDakFields[i], groups[i]);
            m_Host.SetFocus(kDak1Field);
        }
    }
}

// The rule of the four DAK fields: only letters stay, in upper case; a
// field of DAK1 to DAK3 that holds four of them passes the focus on to the
// next field, but only into an empty one, so that correcting a group never
// jumps away from it.
void CPageConfiguration::ApplyDakRule(std::size_t field) {
    const int id = kDakFields[field];
    const std::string text = m_Host.GetControlText(id);
    const std::string kept = DakFieldText(text);
    if (kept != text) {
        m_Host.SetControlText(id, kept);
        m_Host.SetFocus(id);
        m_Host.MoveCaretToEnd(id);
    }
    if (field + 1 < kDakFields.size() && kept.size() == kDakGroupCharacters &&
        m_Host.GetControlText(kDakFields[field + 1]).empty())
        m_Host.SetFocus(kDakFields[field + 1]);
}

void CPageConfiguration::OnChangeEditDak1() {
    ApplyDakRule(0);
}

void CPageConfiguration::OnChangeEditDak2() {
    ApplyDakRule(1);
}

void CPageConfiguration::OnChangeEditDak3() {
    ApplyDakRule(2);
}

void CPageConfiguration::OnEnChangeEditDak4() {
    ApplyDakRule(3);
}

void CPageConfiguration::OnBnClickedButtonSaveDak() {
    std::string dak;
    for (const int field : kDakFields)
        dak += (dak.empty() ? "" : "-") + m_Host.GetControlText(field);
    {
        TBusyCursor busy(m_Host);
        ScanNetwork();
    }
    if (m_SelectedMac.empty()) {
        ShowMessageLines(m_Host, {strings::kSelectOneDevice});
        return;
    }
    if (dak.size() != kDakCharacters || dak.find(' ') != std::string::npos) {
        ShowMessageLines(m_Host, {strings::kInvalidDakFormat});
        return;
    }
    SaveDakOfSelectedDevice(dak);
    m_SelectedDak = dak;
    OnBnClickedButtonScan();
}

// Stores the password in the selected adapter's record, its list rows and
// the device file. Only that record is merged into the file: its stored
// records keep their order, the others their values.
void CPageConfiguration::SaveDakOfSelectedDevice(const std::string& dak) {
    std::unique_ptr<TESSO_DEVICE> saved;
    if (TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, RecordText(m_SelectedMac).c_str())) {
        CopyToField(record->szDevicePassword, RecordText(dak));
        const int rows = std::min(CGlobleVariable::nTotalDevice, m_Host.RowCount(kDeviceList));
        for (int row = 0; row < rows; ++row) {
            if (m_Host.GetCellText(kDeviceList, row, kMacColumn) == m_SelectedMac)
                m_Host.SetCellText(kDeviceList, row, kDakColumn, dak);
        }
        // A copy standing alone: the device list itself stays whole for the
        // other pages.
        saved = std::make_unique<TESSO_DEVICE>(*record);
        saved->pNext = nullptr;
    }
    if (CGlobleVariable::pPreviousDevice != nullptr)
        CGlobleVariable::pPreviousDevice = Inverse(CGlobleVariable::pPreviousDevice);
    KaplcWriteFileDeviceInfoAll(CGlobleVariable::pPreviousDevice, saved.get(), CGlobleVariable::pchfileName.c_str());
}

void CPageConfiguration::OnBnClickedButtonWriteNmk() {
    const std::string nmk = m_Host.GetControlText(kNmkField);
    if (nmk.empty())
        ShowMessageLines(m_Host, {strings::kEnterNmk});
    const std::size_t length = CharacterCount(nmk);
    if (length < kShortestNmk || length > kLongestNmk) {
        ShowMessageLines(m_Host, {strings::kInvalidNmkFormat});
        return;
    }
    m_Nmk = nmk;
    if (m_Host.IsChecked(kThisDeviceRadio))
        WriteNmkToThisDevice(RecordText(nmk));
    else if (m_Host.IsChecked(kAllDevicesRadio))
        WriteNmkToAllDevices(RecordText(nmk));
}

void CPageConfiguration::WriteNmkToThisDevice(const std::string& nmk) {
    if (m_SelectedMac.empty()) {
        ShowMessageLines(m_Host, {strings::kSelectOneDevice});
        return;
    }
    int result = 0;
    {
        TBusyCursor busy(m_Host);
        if (m_IsLocalSelected) {
            result = KaplcSetLocalDeviceNMK(CGlobleVariable::nNICNumber, LocalChip(), nmk.c_str(),
                                            CGlobleVariable::pDevice);
        } else {
            const std::string mac = RecordText(m_SelectedMac);
            const TESSO_DEVICE* record = FindDevice(CGlobleVariable::pDevice, mac.c_str());
            result = KaplcSetRemoteDeviceNMK(CGlobleVariable::nNICNumber, record != nullptr ? record->szChip : nullptr,
                                             mac.c_str(), RecordText(m_SelectedDak).c_str(), nmk.c_str(),
                                             CGlobleVariable::pDevice);
        }
    }
    if (result == 1)
        ShowMessageLines(m_Host, {strings::kSetSuccessful, strings::kPressScan});
    else
        ShowMessageLines(m_Host, {strings::kNmkTimeOut, strings::kAccessAsLocal});
    m_Host.SetControlText(kNmkField, "");
}

// The remote adapters first, the local adapter last and only when every
// remote adapter took the key: a local adapter with a new key can no longer
// reach remote adapters that still have the old one.
void CPageConfiguration::WriteNmkToAllDevices(const std::string& nmk) {
    {
        TBusyCursor busy(m_Host);
        ScanNetwork();
    }
    std::string failureText = m_Host.LoadString(strings::kNmkFailedOn) + "\n";
    int result = 1;
    bool isFailed = false;
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        if (!IsRemoteDevice(*record) || IsUnsetText(record->szFirmware))
            continue;
        if (std::strncmp(record->szDevicePassword, "nul", 3) == 0) {
            isFailed = true;
            ShowMessageLines(m_Host, {strings::kKeyInAllDaks});
            break;
        }
        TBusyCursor busy(m_Host);
        if (KaplcSetRemoteDeviceNMK(CGlobleVariable::nNICNumber, ChipToReach(*record), record->szMAC,
                                    record->szDevicePassword, nmk.c_str(), CGlobleVariable::pDevice) != 1) {
            isFailed = true;
            failureText += "MAC:" + WindowText(FieldText(record->szMAC)) + "\n";
        }
    }
    bool isLocalSet = false;
    if (!isFailed) {
        TBusyCursor busy(m_Host);
        result = KaplcSetLocalDeviceNMK(CGlobleVariable::nNICNumber, LocalChip(), nmk.c_str(),
                                        CGlobleVariable::pDevice);
        isLocalSet = true;
    }
    if (!isFailed && result == 1) {
        ShowMessageLines(m_Host, {strings::kSetSuccessful, strings::kPressScan});
        m_Host.SetControlText(kNmkField, "");
        return;
    }
    if (isLocalSet && result != 1)
        failureText += "MAC:" + WindowText(LocalMac()) + "(" + m_Host.LoadString(strings::kLocal) + ")\n";
    m_Host.ShowMessage(failureText);
}

void CPageConfiguration::OnBnClickedRadioThisDevice() {
    m_RadioChoice = 0;
}

void CPageConfiguration::OnBnClickedRadioAllDevice() {
    m_RadioChoice = 1;
}
