/*
 * Drives the icon view. A refresh rebuilds the shared device globals, hides every control, shows
 * the ones the device count calls for, and then fills the selector, the selected picture and the
 * remote slots. Most handlers end in OnBnClickedButtonRefresh: scan 1 scans the network again,
 * while 0 redraws from the lists already held. The arrows scan and the markers and labels do not.
 * State is shared through CGlobleVariable: nComboMACPos indexes ItemMAC, nTotalDevice bounds it,
 * and blChangeNowFlag is set on each change and cleared once AddInfoTip has fetched rates.
 */
#include "network_icon_view.h"

#include "device_file.h"
#include "device_list.h"
#include "device_operations.h"
#include "globle_variable.h"
#include "network_view_rules.h"
#include "network_view_support.h"
#include "node_name.h"

using namespace tesso;

namespace {

// csAdapter holds the names from index 1.
constexpr int kMostAdapters = static_cast<int>(std::tuple_size_v<decltype(CGlobleVariable::csAdapter)>) - 1;
// ItemMAC's size caps how many adapters a refresh lists, so nTotalDevice never exceeds it after a
// refresh.
constexpr int kItemCount = static_cast<int>(std::tuple_size_v<decltype(CGlobleVariable::ItemMAC)>);

// The selector rows the pointer can be over (page pixels; right and bottom
// exclusive), their markers, and the area redrawn when the highlight comes or
// goes.
struct TRowArea {
    int left, top, right, bottom;
    int marker;
};
// Row 0 is the previous adapter above the selection, and rows 1 and 2 are the next two below it. A
// point in a gap, such as y 100, is in no row.
constexpr TRowArea kRows[] = {
    {10, 56, 126, 85, CPageNetworkIconUI::kPreviousMarker},
    {10, 140, 126, 180, CPageNetworkIconUI::kNextMarker},
    {10, 182, 126, 214, CPageNetworkIconUI::kNextButOneMarker},
};
// Covers y 50 to 220, so all three rows fall inside it. Its marker is 0 because no marker goes
// with it.
constexpr TRowArea kSelectorArea{10, 50, 126, 220, 0};

// The display name of the adapter of an ItemMAC entry; empty for none.
std::string NameOfItem(IPageHost& host, int position) {
    // An empty MAC skips the lookup, and a MAC not found in pDevice also gives an empty name, so
    // the label is blanked either way.
    const std::string mac = ItemMacAt(position);
    const TESSO_DEVICE* record = mac.empty() ? nullptr : FindDevice(CGlobleVariable::pDevice, mac.c_str());
    return record != nullptr ? DisplayName(host, *record) : std::string();
}

// Reads the device file into pPreviousDevice and completes pDevice from it;
// true when the file held a record.
bool ReadDeviceFile(TReplacedLists& replaced) {
    // The pointer before the read is kept so that KeepIfReplaced can compare it with the one the
    // read leaves in pPreviousDevice.
    TESSO_DEVICE* stored = CGlobleVariable::pPreviousDevice;
    const int result = KaplcReadFileDeviceInfoAll(CGlobleVariable::pchfileName.c_str(), CGlobleVariable::pDevice,
                                                  &CGlobleVariable::pPreviousDevice);
    replaced.KeepIfReplaced(stored, CGlobleVariable::pPreviousDevice);
    // Only a result of 1 counts as a record read. OnCbnSelchangeComboNic2 uses this to choose
    // which stored list it writes back.
    return result == 1;
}

}  // namespace

CPageNetworkIconUI::CPageNetworkIconUI(IPageHost& host) : m_Host(host) {}

// Order of opening: captions and fonts, then one scan to find the local adapter, then the adapter
// box, then a refresh that scans again and draws. The button images come last, and the hover state
// is cleared.
void CPageNetworkIconUI::OnInitDialog() {
    for (const int button : kSlotInfoButtons)
        m_Host.SetControlText(button, m_Host.LoadString(strings::kInfo));
    m_Host.SetControlText(kRefreshButton, m_Host.LoadString(strings::kRefresh));
    m_Host.SetBoldFont(kRefreshButton);
    for (const int button : kSlotInfoButtons)
        m_Host.SetBoldFont(button);
    // 1121 to 1132 span the eight slot labels and the four selector labels.
    for (int label = 1121; label <= 1132; ++label)
        m_Host.SetBoldFont(label);

    // nTotalDevice counts every record here, with firmware or not. The refresh below recounts only
    // the records it lists.
    ScanDevices(m_ReplacedLists);
    int count = 0;
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        ++count;
        if (IsLocalDevice(*record))
            CopyToField(CGlobleVariable::MACLocal, FieldText(record->szMAC));
    }
    CGlobleVariable::nTotalDevice = count;

    InitCombo(kAdapterBox);
    const int selection = m_Host.SelectedComboItem(kAdapterBox);
    // A box with no selection gives -1, which is read as the first adapter.
    CGlobleVariable::nComboNicPos = selection >= 0 ? selection : 0;
    OnBnClickedButtonRefresh(1);

    for (const int marker : {kPreviousMarker, kNextMarker, kNextButOneMarker})
        m_Host.SetButtonImages(marker, kMarkerBitmap, kMarkerHoverBitmap);
    m_Host.SetButtonImages(kUpArrow, kUpBitmap, kUpHoverBitmap);
    m_Host.SetButtonImages(kDownArrow, kDownBitmap, kDownHoverBitmap);
    m_Host.SetButtonImages(kSelectedInfo, kInfoBitmap, kInfoHoverBitmap);
    m_HoveredRow = -1;
}

void CPageNetworkIconUI::InitCombo(int comboId) {
    TESSO_NICPROFILE profile{};
    int count = 0;
    // This first call only learns the count. Each adapter from 1 to count is then read in its own
    // call, and one whose read does not return 1 gets no entry.
    KaplcGetNIC(1, &profile, &count);
    count = std::min(count, kMostAdapters);
    std::vector<std::string> entries;
    for (int i = 1; i <= count; ++i) {
        profile = {};
        int ignored = 0;
        if (KaplcGetNIC(i, &profile, &ignored) != 1)
            continue;
        const std::string name = AdapterName(std::string(FieldText(profile.szDescription)));
        CGlobleVariable::csAdapter[static_cast<std::size_t>(i)] = name;
        // The entry shows the adapter index less one, its name and its MAC. For nIndex 3 it starts
        // with "2, ".
        entries.push_back(std::to_string(profile.nIndex - 1) + ", " + name + " (" +
                          std::string(FieldText(profile.szMAC)) + ")");
    }
    m_Host.ResetComboBox(comboId);
    for (const std::string& entry : entries)
        m_Host.AddComboItem(comboId, entry);
    // Selects box index k - 1 for the first adapter k, counting from 1, whose local chipset can be
    // read. With none, the first entry is selected.
    int selected = 0;
    for (int k = 1; k <= count; ++k) {
        char chip[10] = {};
        if (KaplcGetLocalChipset(k, chip) == 1) {
            selected = k - 1;
            break;
        }
    }
    m_Host.SelectComboItem(comboId, selected);
}

void CPageNetworkIconUI::OnBnClickedButtonRefresh(int scan) {
    CGlobleVariable::blChangeNowFlag = true;
    // ItemMAC is cleared before it is refilled, so entries from a longer earlier list never
    // remain.
    CGlobleVariable::ItemMAC = {};
    if (scan == 1)
        ScanDevices(m_ReplacedLists);
    ReadDeviceFile(m_ReplacedLists);
    // Inverse is applied here and again at the start of AddInfoTip. ItemMAC is filled in the order
    // pDevice has between the two calls.
    CGlobleVariable::pDevice = Inverse(CGlobleVariable::pDevice);

    int count = 0;
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext) {
        if (IsLocalDevice(*record))
            CopyToField(CGlobleVariable::MACLocal, FieldText(record->szMAC));
        // Records without firmware are not listed or counted, and once ItemMAC is full the rest
        // are skipped. The local MAC is still taken from any record.
        if (IsUnsetText(record->szFirmware) || count == kItemCount)
            continue;
        CGlobleVariable::ItemMAC[static_cast<std::size_t>(count++)] = std::string(FieldText(record->szMAC));
    }
    CGlobleVariable::nTotalDevice = count;

    // Order matters here. HideAll blanks every label and hides every part, so ShowLayout and
    // AddInfoTip need set only what the new count shows.
    HideAll();
    ShowLayout();
    AddInfoTip();
}

void CPageNetworkIconUI::HideAll() {
    for (std::size_t slot = 0; slot < kSlotPictures.size(); ++slot) {
        for (const int control : {kSlotPictures[slot], kSlotInfoButtons[slot], kSlotPieces[slot], kSlotLabels[slot]})
            m_Host.ShowControl(control, false);
        m_Host.SetControlText(kSlotLabels[slot], std::string(kUnsetText));
    }
    for (const int piece : kBusPieces)
        m_Host.ShowControl(piece, false);
    for (const int junction : kJunctions)
        m_Host.ShowControl(junction, false);
    for (const int label : {kSelectedLabel, kPreviousLabel, kNextLabel, kNextButOneLabel})
        m_Host.SetControlText(label, {});
}

void CPageNetworkIconUI::ShowLayout() {
    // With three counted adapters this gives two slots, three bus pieces and two junctions. A
    // count outside the table gives an all-zero layout, and nothing is shown.
    const TIconLayout layout = IconLayout(CGlobleVariable::nTotalDevice);
    for (std::size_t slot = 0; slot < static_cast<std::size_t>(layout.slotCount); ++slot) {
        for (const int control : {kSlotPictures[slot], kSlotInfoButtons[slot], kSlotPieces[slot], kSlotLabels[slot]})
            m_Host.ShowControl(control, true);
    }
    for (std::size_t piece = 0; piece < static_cast<std::size_t>(layout.horizontalPieces); ++piece)
        m_Host.ShowControl(kBusPieces[piece], true);
    for (std::size_t junction = 0; junction < kJunctions.size(); ++junction) {
        // A zero bitmap marks a junction the layout does not use, and that junction stays hidden.
        if (layout.junctionBitmaps[junction] == 0)
            continue;
        m_Host.SetPicture(kJunctions[junction], layout.junctionBitmaps[junction]);
        m_Host.ShowControl(kJunctions[junction], true);
    }
}

void CPageNetworkIconUI::AddInfoTip() {
    CGlobleVariable::pDevice = Inverse(CGlobleVariable::pDevice);
    CGlobleVariable::pchCurrentMAC = SelectedItemMac();
    ShowSelector();

    // The selected adapter's chip is looked up so that the rate fetch uses it. With no selection,
    // or a MAC not found, the chip is empty.
    const TESSO_DEVICE* selected = CGlobleVariable::pchCurrentMAC.empty()
                                       ? nullptr
                                       : FindDevice(CGlobleVariable::pDevice, CGlobleVariable::pchCurrentMAC.c_str());
    CGlobleVariable::pchCurrentChip = selected != nullptr ? std::string(FieldText(selected->szChip)) : std::string();
    RefreshRates(CGlobleVariable::pchCurrentMAC, CGlobleVariable::pchCurrentChip.c_str());
    // Cleared only after the rates are fetched, so the list view's next refresh finds no pending
    // change and does not fetch them again.
    CGlobleVariable::blChangeNowFlag = false;

    ShowSelectedPicture();
    m_Host.SetToolTip(kSelectedInfo, SelectedAdapterTip(CGlobleVariable::pchCurrentMAC));
    ShowSlots();
    // One redraw after all controls are set.
    m_Host.RedrawPage();
}

void CPageNetworkIconUI::ShowSelector() {
    const int position = CGlobleVariable::nComboMACPos;
    m_Host.SetControlText(kSelectedLabel, NameOfItem(m_Host, position));
    // At position 0 there is no previous adapter. Its marker is hidden, and its label keeps the
    // blank HideAll gave it.
    const bool hasPrevious = position != 0;
    if (hasPrevious)
        m_Host.SetControlText(kPreviousLabel, NameOfItem(m_Host, position - 1));
    m_Host.ShowControl(kPreviousMarker, hasPrevious);
    m_Host.SetControlText(kNextLabel, NameOfItem(m_Host, position + 1));
    m_Host.SetControlText(kNextButOneLabel, NameOfItem(m_Host, position + 2));
    // The next markers show only where ItemMAC holds a MAC at that position.
    m_Host.ShowControl(kNextMarker, !ItemMacAt(position + 1).empty());
    m_Host.ShowControl(kNextButOneMarker, !ItemMacAt(position + 2).empty());
}

void CPageNetworkIconUI::ShowSelectedPicture() {
    // With no adapter listed, the no-adapter picture is shown whatever else is held.
    if (CGlobleVariable::nTotalDevice == 0) {
        m_Host.SetPictureFile(kSelectedPicture, std::string(kNoAdapterImage));
        return;
    }
    // When the selected adapter is the local one, it is drawn green.
    if (IsSameMac(CGlobleVariable::pchCurrentMAC.c_str(), CGlobleVariable::MACLocal)) {
        m_Host.SetPictureFile(kSelectedPicture, SelectedAdapterImage(TRateClass::kGreen));
        return;
    }
    // Otherwise the first rate record for the local MAC colours the picture. With no such record,
    // or an unchanged class, the picture stays as it was.
    for (const TESSO_DEVICE_AVGRATE* rate = CGlobleVariable::pDeviceAvgrate; rate != nullptr; rate = rate->pNext) {
        if (!IsSameMac(rate->szMAC, CGlobleVariable::MACLocal))
            continue;
        const TRateClass rateClass = RateClass(rate->nTxRate, rate->nRxRate, CGlobleVariable::pchCurrentChip);
        if (rateClass != TRateClass::kUnchanged)
            m_Host.SetPictureFile(kSelectedPicture, SelectedAdapterImage(rateClass));
        return;
    }
}

void CPageNetworkIconUI::ShowSlots() {
    const std::string transmit = m_Host.LoadString(strings::kTransmit);
    const std::string receive = m_Host.LoadString(strings::kReceive);
    // AssignSlots numbers slots from 1, hence the index one less. A rate record with no device
    // still gets its tip, but keeps a blank label and an unchanged picture.
    for (const TSlotRecord& slot : AssignSlots(CGlobleVariable::pDeviceAvgrate, CGlobleVariable::pDevice)) {
        const auto index = static_cast<std::size_t>(slot.slot - 1);
        m_Host.SetToolTip(kSlotInfoButtons[index], SlotTip(*slot.rate, transmit, receive));
        if (slot.device == nullptr)
            continue;
        const TRateClass rateClass = RateClass(slot.rate->nTxRate, slot.rate->nRxRate, FieldText(slot.device->szChip));
        if (rateClass != TRateClass::kUnchanged)
            m_Host.SetPictureFile(kSlotPictures[index], RemoteSlotImage(rateClass));
        m_Host.SetControlText(kSlotLabels[index], SlotLabel(DisplayName(m_Host, *slot.device)));
    }
}

// With three adapters at position 2, step 1 gives 3 and returns false. Step -2 gives 0 and moves.
bool CPageNetworkIconUI::MoveSelection(int step) {
    const int position = CGlobleVariable::nComboMACPos + step;
    if (position < 0 || position >= CGlobleVariable::nTotalDevice)
        return false;
    CGlobleVariable::blChangeNowFlag = true;
    CGlobleVariable::nComboMACPos = position;
    m_Host.RedrawPage();
    return true;
}

// Arrow moves scan again under the busy cursor. The cursor is restored before focus returns to the
// arrow.
void CPageNetworkIconUI::MoveByArrow(int step, int arrowId) {
    if (!MoveSelection(step))
        return;
    {
        const TBusyCursor busy(m_Host);
        OnBnClickedButtonRefresh(1);
    }
    m_Host.SetFocus(arrowId);
}

// Marker and label moves redraw from the lists already held, with no scan.
void CPageNetworkIconUI::MoveByMarker(int step, int focusId) {
    if (!MoveSelection(step))
        return;
    OnBnClickedButtonRefresh(0);
    m_Host.SetFocus(focusId);
}

void CPageNetworkIconUI::OnBnClickedButtonUp() {
    MoveByArrow(1, kUpArrow);
}

void CPageNetworkIconUI::OnBnClickedButtonDown() {
    MoveByArrow(-1, kDownArrow);
}

void CPageNetworkIconUI::OnBnClickedButtonR1() {
    MoveByMarker(-1, kPreviousMarker);
}

void CPageNetworkIconUI::OnBnClickedButtonR2() {
    MoveByMarker(1, kNextMarker);
}

void CPageNetworkIconUI::OnBnClickedButtonR3() {
    MoveByMarker(2, kNextButOneMarker);
}

// The previous label moves back one, as Down does, and the next label moves forward one, as Up
// does. The next-but-one label moves two, as its marker does.
void CPageNetworkIconUI::OnStnClickedNodeNameL1() {
    OnBnClickedButtonDown();
}

void CPageNetworkIconUI::OnStnClickedNodeNameL2() {
    OnBnClickedButtonUp();
}

void CPageNetworkIconUI::OnStnClickedNodeNameL3() {
    MoveByMarker(2, kNextButOneMarker);
}

// Slots outside the range are ignored. The slot is stored in nIndexInfoL before the dialog opens,
// and the page is redrawn from the held lists once it closes.
void CPageNetworkIconUI::OnBnClickedButtonInfoR(int slot) {
    if (slot < 1 || slot > kRemoteSlots)
        return;
    CGlobleVariable::nIndexInfoL = slot;
    m_Host.RunInformationDialog(141, slot);
    m_Host.RedrawPage();
    OnBnClickedButtonRefresh(0);
}

// Refreshes from the held lists before the dialog, so it opens on the current selection, and again
// after it closes.
void CPageNetworkIconUI::OnBnClickedButtonInfoL1() {
    OnBnClickedButtonRefresh(0);
    m_Host.RunInformationDialog(140, 0);
    m_Host.RedrawPage();
    OnBnClickedButtonRefresh(0);
}

void CPageNetworkIconUI::OnClickedButtonRefresh() {
    CGlobleVariable::blChangeNowFlag = true;
    {
        const TBusyCursor busy(m_Host);
        OnBnClickedButtonRefresh(1);
    }
    m_Host.SetFocus(kRefreshButton);
    // Mouse input queued while the scan ran is discarded, so clicks made during the wait do not
    // act afterwards.
    m_Host.DiscardQueuedMouseInput();
}

void CPageNetworkIconUI::OnCbnSelchangeComboNic2() {
    {
        const TBusyCursor busy(m_Host);
        const int selection = m_Host.SelectedComboItem(kAdapterBox);
        CGlobleVariable::nComboNicPos = selection >= 0 ? selection : 0;
        // Adapters are numbered from 1, as in InitCombo's reads, so nNICNumber is the box position
        // plus one.
        CGlobleVariable::nNICNumber = CGlobleVariable::nComboNicPos + 1;
        CGlobleVariable::blChangeNICNumber = true;
        ScanDevices(m_ReplacedLists);
        // The file keeps what it knew of adapters that are not on this
        // network: the new list is merged into it, not written over it.
        const bool hasStored = ReadDeviceFile(m_ReplacedLists);
        KaplcWriteFileDeviceInfoAll(hasStored ? CGlobleVariable::pPreviousDevice : nullptr, CGlobleVariable::pDevice,
                                    CGlobleVariable::pchfileName.c_str());
    }
    // After the busy cursor is restored, the page refreshes with a further scan on the new
    // adapter.
    OnClickedButtonRefresh();
}

// Example: (50, 60) is in row 0, so marker 1133 gets the hover bitmap and the other two get the
// normal one. Every move sets all three bitmaps.
void CPageNetworkIconUI::OnMouseMove(int x, int y) {
    int hovered = -1;
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row) {
        const TRowArea& area = kRows[row];
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom)
            hovered = row;
    }
    for (int row = 0; row < static_cast<int>(std::size(kRows)); ++row)
        m_Host.SetPicture(kRows[row].marker, row == hovered ? kMarkerHoverBitmap : kMarkerBitmap);
    // Moves within the rows change no highlight area: no redraw.
    if ((hovered >= 0) != (m_HoveredRow >= 0))
        m_Host.RedrawArea(kSelectorArea.left, kSelectorArea.top, kSelectorArea.right, kSelectorArea.bottom);
    // Stored so that the next move can tell whether the pointer entered or left the rows.
    m_HoveredRow = hovered;
}
