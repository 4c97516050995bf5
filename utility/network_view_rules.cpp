/*
 * Holds the icon view's rules, free of any window: the layout for a count of adapters, the colour
 * class of a link from its rates and chip, the picture file for each class, the label wrap and the
 * tips. AssignSlots pairs rate records with devices in order and numbers the slots the view fills.
 */
#include "network_view_rules.h"

#include <cstring>

#include "device_list.h"

namespace tesso {

namespace {

// Rows for n = 2 to 9.
constexpr std::array<TIconLayout, kMostDrawnAdapters - kFewestDrawnAdapters + 1> kLayouts{{
    {1, 1, {kJunctionEnd, 0, 0, 0}},
    {2, 3, {kJunctionTee, kJunctionEnd, 0, 0}},
    {3, 5, {kJunctionTee, kJunctionTee, kJunctionEnd, 0}},
    {4, 7, {kJunctionTee, kJunctionTee, kJunctionTee, kJunctionEnd}},
    {5, 7, {kJunctionCross, kJunctionTee, kJunctionTee, kJunctionEnd}},
    {6, 7, {kJunctionCross, kJunctionCross, kJunctionTee, kJunctionEnd}},
    {7, 7, {kJunctionCross, kJunctionCross, kJunctionCross, kJunctionEnd}},
    {8, 7, {kJunctionCross, kJunctionCross, kJunctionCross, kJunctionLastOfNine}},
}};

// The chips of the older family, with the lower thresholds.
constexpr std::array<const char*, 3> kLowThresholdChips{"INT6400", "AR6400", "QCA6410"};
constexpr std::size_t kChipCompareCharacters = 7;

// For example, chip "AR6400" matches, because its terminator meets the name's terminator.
// "AR64001" does not match, while "INT64001" does, since only seven characters are compared.
bool HasLowThresholds(std::string_view chip) {
    // The chip's text as the record holds it: compared like strncmp over
    // seven characters, so the terminator counts for a shorter name.
    const std::string text(chip.substr(0, kChipCompareCharacters));
    for (const char* name : kLowThresholdChips) {
        if (std::strncmp(text.c_str(), name, kChipCompareCharacters) == 0)
            return true;
    }
    return false;
}

constexpr std::size_t kLabelLineCharacters = 6;

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// A count of 6 gives kLayouts[4]: five slots, seven bus pieces and one cross junction. Out of
// range, every field is zero.
TIconLayout IconLayout(int adapterCount) {
    if (adapterCount < kFewestDrawnAdapters || adapterCount > kMostDrawnAdapters)
        return {};
    return kLayouts[static_cast<std::size_t>(adapterCount - kFewestDrawnAdapters)];
}

TRateClass RateClass(int txRate, int rxRate, std::string_view chip) {
    // Summed wide, so that two large rates cannot overflow into a negative
    // (or wrong) class.
    const long long value = (static_cast<long long>(txRate) + rxRate) / 2;
    // Example: tx 50 and rx 40 give 45, which is green for a low-threshold chip and yellow
    // otherwise. Tx 15 and rx 10 give 12 by integer division, yellow for the low family and red
    // otherwise. A negative average leaves the picture as it was.
    if (value < 0)
        return TRateClass::kUnchanged;
    const bool isLow = HasLowThresholds(chip);
    if (value >= (isLow ? 40 : 80))
        return TRateClass::kGreen;
    if (value >= (isLow ? 10 : 20))
        return TRateClass::kYellow;
    return TRateClass::kRed;
}

// kUnchanged maps to an empty name. The icon view checks for it before calling.
std::string RemoteSlotImage(TRateClass rateClass) {
    switch (rateClass) {
    case TRateClass::kGreen:
        return "remote_bg_green.bmp";
    case TRateClass::kYellow:
        return "remote_bg_yellow.bmp";
    case TRateClass::kRed:
        return "remote_bg_red.bmp";
    case TRateClass::kUnchanged:
        break;
    }
    return {};
}

std::string SelectedAdapterImage(TRateClass rateClass) {
    switch (rateClass) {
    case TRateClass::kGreen:
        return "menu_select_green.bmp";
    case TRateClass::kYellow:
        return "menu_select_yellow.bmp";
    case TRateClass::kRed:
        return "menu_select_red.bmp";
    case TRateClass::kUnchanged:
        break;
    }
    return {};
}

// For example, "Kitchen1" becomes "Kitche", a line break, then "n1". Six characters or fewer stay
// on one line.
std::string SlotLabel(std::string_view name) {
    // Counted in characters, so that a break never splits one.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsUtf8Continuation(name[i]))
            continue;
        if (characters == kLabelLineCharacters)
            return std::string(name.substr(0, i)) + "\n" + std::string(name.substr(i));
        ++characters;
    }
    return std::string(name);
}

// A rate record with no matching device still takes a slot, with a null device, while one whose
// device has no firmware takes none. Slots stay consecutive and end at lastSlot.
std::vector<TSlotRecord> AssignSlots(const TESSO_DEVICE_AVGRATE* rates, const TESSO_DEVICE* devices, int lastSlot) {
    std::vector<TSlotRecord> slots;
    int slot = 1;
    for (const TESSO_DEVICE_AVGRATE* rate = rates; rate != nullptr && slot <= lastSlot; rate = rate->pNext) {
        const TESSO_DEVICE* device = FindDevice(const_cast<TESSO_DEVICE*>(devices), rate->szMAC);
        if (device != nullptr && IsUnsetText(device->szFirmware))
            continue;
        slots.push_back({slot, rate, device});
        ++slot;
    }
    return slots;
}

std::string SelectedAdapterTip(std::string_view mac) {
    return std::string(kTipFontOpen) + std::string(mac);
}

// The markup is the MAC, a blue rule, then two labelled rate lines, closing the font that
// kTipFontOpen opens.
std::string SlotTip(const TESSO_DEVICE_AVGRATE& rate, std::string_view transmitText, std::string_view receiveText) {
    std::string tip(kTipFontOpen);
    tip += FieldText(rate.szMAC);
    tip += "<br><hr color=blue><br><left>";
    tip += transmitText;
    tip += ":   " + std::to_string(rate.nRxRate) + "<left><br><left>";
    tip += receiveText;
    tip += ":     " + std::to_string(rate.nTxRate) + "<left></font>";
    return tip;
}

}  // namespace tesso
