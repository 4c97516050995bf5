// The rules of the two network views that need no window: which pieces of
// the icon view's bus line a network of n adapters shows, the colour class of
// a link by its rates and the chips' thresholds, slot labels, the numbering
// of the remote slots (shared with the right information pane) and the texts
// of the slot tips.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "device_records.h"

namespace tesso {

// The icon view has eight remote slots; a network of n adapters (the
// selected one and n - 1 remote ones) is drawn only for n from 2 to 9.
inline constexpr int kRemoteSlots = 8;
inline constexpr int kFewestDrawnAdapters = 2;
inline constexpr int kMostDrawnAdapters = kRemoteSlots + 1;

// Bitmaps of the bus line's junction pieces.
inline constexpr int kJunctionCross = 187;
inline constexpr int kJunctionLastOfNine = 188;
inline constexpr int kJunctionEnd = 189;
inline constexpr int kJunctionTee = 190;

// What the icon view shows for n adapters: slots 1 to slotCount, horizontal
// pieces 1081 to 1081 + horizontalPieces - 1, and in the junction pictures
// 1104 to 1107 the bitmaps given (0: hidden). All zero outside 2 to 9.
struct TIconLayout {
    int slotCount = 0;
    int horizontalPieces = 0;
    std::array<int, 4> junctionBitmaps{};
};
TIconLayout IconLayout(int adapterCount);

enum class TRateClass { kUnchanged, kGreen, kYellow, kRed };

// The colour class of a link: (txRate + rxRate) / 2 Mbit/s, truncated,
// against the thresholds of chip (its first seven characters, so "AR6400"
// matches only with its terminator): 40 and 10 for INT6400, AR6400 and
// QCA6410, 80 and 20 for every other chip. A negative value leaves the
// picture as it was (kUnchanged).
TRateClass RateClass(int txRate, int rxRate, std::string_view chip);

// The image files of a class: the remote slot's and the selected adapter's
// ("menu_select_gary.bmp" is the selected adapter's when there is none).
// Empty for kUnchanged.
std::string RemoteSlotImage(TRateClass rateClass);
std::string SelectedAdapterImage(TRateClass rateClass);
inline constexpr std::string_view kNoAdapterImage = "menu_select_gary.bmp";

// A slot label: the name (UTF-8) with a line break after its sixth
// character when it is longer than six characters.
std::string SlotLabel(std::string_view name);

// One rate record that takes a remote slot, fastest link first (the order of
// the sorted rate list). device is the adapter's record, or none when the
// device list does not hold it: its slot number is used up all the same, but
// the slot keeps its picture and label.
struct TSlotRecord {
    int slot = 0;
    const TESSO_DEVICE_AVGRATE* rate = nullptr;
    const TESSO_DEVICE* device = nullptr;
};

// The records of rates that take slots 1 to lastSlot, in slot order. A rate
// record whose adapter's firmware is "null" takes no slot.
std::vector<TSlotRecord> AssignSlots(const TESSO_DEVICE_AVGRATE* rates, const TESSO_DEVICE* devices,
                                     int lastSlot = kRemoteSlots);

// Markup of the rich tooltips: bold blue 10-point text.
inline constexpr std::string_view kTipFontOpen = "<font color=blue size=10pt style=b>";

// The tip of the selected adapter's Info button.
std::string SelectedAdapterTip(std::string_view mac);

// The tip of a remote slot's Info button: the MAC, a rule, then the record's
// receive rate after transmitText and its transmit rate after receiveText
// ("Transmit" and "Receive"): the rate list holds the rates as the remote
// adapter sees them.
std::string SlotTip(const TESSO_DEVICE_AVGRATE& rate, std::string_view transmitText, std::string_view receiveText);

}  // namespace tesso
