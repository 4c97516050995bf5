/*
 * Table tests for the page-independent rules of the network views. They cover how many icon slots
 * and connecting pieces a network size gets, and how a link's transmit and receive rates pick a
 * colour class for a chip. They also cover which images and tip markup each class and rate give,
 * and where slot labels break. Last, they check how rate records are matched to device records and
 * numbered into slots. TNetwork builds the linked lists that AssignSlots walks, keeping ownership
 * in vectors so each test frees its own records.
 */
#include "network_view_rules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tesso;

namespace {

// The adapter count includes the selected adapter, so slotCount is one less. Counts outside 2 to 9
// give an all-zero layout.
TEST(IconLayoutTest, ShowsThePiecesOfEachNetworkSizeAndNothingOutsideTwoToNine) {
    struct Row {
        const char* name;
        int adapters;
        TIconLayout expected;
    };
    // horizontalPieces grows by two per added adapter, from 1 at two adapters to 7 at five, then
    // stays at 7. junctionBitmaps has one entry per slot column, with zero where a column is
    // unused.
    const Row rows[] = {
        {"no adapter", 0, {0, 0, {0, 0, 0, 0}}},
        {"only the selected adapter", 1, {0, 0, {0, 0, 0, 0}}},
        {"two", 2, {1, 1, {189, 0, 0, 0}}},
        {"three", 3, {2, 3, {190, 189, 0, 0}}},
        {"four", 4, {3, 5, {190, 190, 189, 0}}},
        {"five", 5, {4, 7, {190, 190, 190, 189}}},
        {"six", 6, {5, 7, {187, 190, 190, 189}}},
        {"seven", 7, {6, 7, {187, 187, 190, 189}}},
        {"eight", 8, {7, 7, {187, 187, 187, 189}}},
        {"nine", 9, {8, 7, {187, 187, 187, 188}}},
        {"ten: more than the slots", 10, {0, 0, {0, 0, 0, 0}}},
        {"negative", -1, {0, 0, {0, 0, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TIconLayout layout = IconLayout(row.adapters);
        EXPECT_EQ(layout.slotCount, row.expected.slotCount);
        EXPECT_EQ(layout.horizontalPieces, row.expected.horizontalPieces);
        EXPECT_EQ(layout.junctionBitmaps, row.expected.junctionBitmaps);
    }
}

TEST(RateClassTest, UsesTheThresholdsOfTheChip) {
    struct Row {
        const char* name;
        int tx;
        int rx;
        const char* chip;
        TRateClass expected;
    };
    // The class follows the truncated mean of tx and rx. On the low family, (39 + 40) / 2 = 39 is
    // yellow, since green starts at 40 and red lies below 10. The high family needs 80 for green
    // and 20 for yellow. So (79 + 81) / 2 = 80 is green on every chip.
    const Row rows[] = {
        {"QCA6410 at 15/15 is yellow", 15, 15, "QCA6410", TRateClass::kYellow},
        {"KRLN at 15/15 is red", 15, 15, "KRLN", TRateClass::kRed},
        {"KRLN605 at 15/15 is red", 15, 15, "KRLN605", TRateClass::kRed},
        {"79/81 green on INT6400", 79, 81, "INT6400", TRateClass::kGreen},
        {"79/81 green on AR6400", 79, 81, "AR6400", TRateClass::kGreen},
        {"79/81 green on QCA6410", 79, 81, "QCA6410", TRateClass::kGreen},
        {"79/81 green on KRLN", 79, 81, "KRLN", TRateClass::kGreen},
        {"79/81 green on QCA7500", 79, 81, "QCA7500", TRateClass::kGreen},
        {"79/81 green on an empty chip", 79, 81, "", TRateClass::kGreen},
        {"low family: 40 green", 40, 40, "INT6400", TRateClass::kGreen},
        {"low family: 39 yellow", 39, 40, "INT6400", TRateClass::kYellow},
        {"low family: 10 yellow", 10, 10, "AR6400", TRateClass::kYellow},
        {"low family: 9 red (19 / 2 truncates)", 9, 10, "AR6400", TRateClass::kRed},
        {"high family: 79 yellow", 79, 80, "KRLN", TRateClass::kYellow},
        {"high family: 20 yellow", 20, 20, "QCA7420", TRateClass::kYellow},
        {"high family: 19 red", 19, 20, "QCA7420", TRateClass::kRed},
        {"AR6400 only with its terminator: AR64001 is of the high family", 15, 15, "AR64001", TRateClass::kRed},
        {"AR640 is not AR6400", 15, 15, "AR640", TRateClass::kRed},
        {"seven characters compared: INT6400 followed by more", 15, 15, "INT6400X", TRateClass::kYellow},
        {"zero", 0, 0, "KRLN", TRateClass::kRed},
        {"-1 / 2 truncates to 0", -1, 0, "KRLN", TRateClass::kRed},
        {"negative leaves the picture", -2, 0, "KRLN", TRateClass::kUnchanged},
        {"largest rates do not overflow", 2147483647, 2147483647, "KRLN", TRateClass::kGreen},
    };
    // Per the rows, the low family is INT6400 as the first seven characters, exactly AR6400, or
    // QCA6410; AR64001 and any other text, the empty one included, use the high family. (-1 + 0) /
    // 2 truncates to 0 and is red, while -2 gives -1 and kUnchanged. Two INT_MAX rates still
    // average to green.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RateClass(row.tx, row.rx, row.chip), row.expected);
    }
}

// kUnchanged has no image of either kind, so it gives an empty name.
TEST(RateClassTest, NamesTheImagesOfEachClass) {
    EXPECT_EQ(RemoteSlotImage(TRateClass::kGreen), "remote_bg_green.bmp");
    EXPECT_EQ(RemoteSlotImage(TRateClass::kYellow), "remote_bg_yellow.bmp");
    EXPECT_EQ(RemoteSlotImage(TRateClass::kRed), "remote_bg_red.bmp");
    EXPECT_EQ(RemoteSlotImage(TRateClass::kUnchanged), "");
    EXPECT_EQ(SelectedAdapterImage(TRateClass::kGreen), "menu_select_green.bmp");
    EXPECT_EQ(SelectedAdapterImage(TRateClass::kYellow), "menu_select_yellow.bmp");
    EXPECT_EQ(SelectedAdapterImage(TRateClass::kRed), "menu_select_red.bmp");
    EXPECT_EQ(SelectedAdapterImage(TRateClass::kUnchanged), "");
}

TEST(SlotLabelTest, BreaksAfterTheSixthCharacter) {
    struct Row {
        const char* name;
        const char* text;
        const char* expected;
    };
    // A label longer than six characters gets a newline after the sixth. UTF-8 text is counted per
    // character, so "Küche Süd" breaks after the blank although ü takes two bytes.
    const Row rows[] = {
        {"eight characters: six and two", "Kitchen1", "Kitche\nn1"},
        {"six characters stay on one line", "Office", "Office"},
        {"seven", "Bedroom", "Bedroo\nm"},
        {"empty", "", ""},
        {"ten", "Livingroom", "Living\nroom"},
        {"counted in characters, not bytes", "Küche Süd", "Küche \nSüd"},
        {"two-byte characters: six then two", "ДомОфис12", "ДомОфи\nс12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(SlotLabel(row.text), row.expected);
    }
}

// Records for the slot numbering, owned by the test.
struct TNetwork {
    std::vector<std::unique_ptr<TESSO_DEVICE>> devices;
    std::vector<std::unique_ptr<TESSO_DEVICE_AVGRATE>> rates;

    // Each new record is linked from the previous one's pNext before it is stored, so the vector
    // order is the list order and Devices() returns its head.
    void AddDevice(const char* mac, const char* firmware) {
        // The unique_ptr takes over the raw pointer NewDeviceRecord returns.
        auto device = std::unique_ptr<TESSO_DEVICE>(NewDeviceRecord());
        CopyToField(device->szMAC, mac);
        CopyToField(device->szFirmware, firmware);
        if (!devices.empty())
            devices.back()->pNext = device.get();
        devices.push_back(std::move(device));
    }
    void AddRate(const char* mac, int tx, int rx) {
        auto rate = std::make_unique<TESSO_DEVICE_AVGRATE>();
        CopyToField(rate->szMAC, mac);
        rate->nTxRate = tx;
        rate->nRxRate = rx;
        if (!rates.empty())
            rates.back()->pNext = rate.get();
        rates.push_back(std::move(rate));
    }
    // Returns nullptr for an empty network, which AssignSlots sees as an empty list.
    const TESSO_DEVICE* Devices() const { return devices.empty() ? nullptr : devices.front().get(); }
    const TESSO_DEVICE_AVGRATE* Rates() const { return rates.empty() ? nullptr : rates.front().get(); }
};

TEST(AssignSlotsTest, FillsFromTheFastestLinkSkippingNullFirmware) {
    TNetwork network;
    network.AddDevice("00:B0:52:00:00:01", "FW-1");
    network.AddDevice("00:B0:52:00:00:02", "null");  // found by the file only: no slot
    network.AddDevice("00:B0:52:00:00:03", "FW-3");
    network.AddRate("00:B0:52:00:00:03", 300, 280);  // fastest: slot 1
    network.AddRate("00:B0:52:00:00:02", 200, 200);  // firmware "null": skipped
    network.AddRate("00:B0:52:00:00:09", 150, 150);  // no record: uses slot 2 up
    network.AddRate("00:B0:52:00:00:01", 100, 90);   // slot 3

    // Rates are added fastest first. The device with firmware "null" gets no slot, and the rate
    // with no device record still takes slot 2 with a null device. So slots 1, 2 and 3 go to MACs
    // 03, 09 and 01.
    const std::vector<TSlotRecord> slots = AssignSlots(network.Rates(), network.Devices());
    ASSERT_EQ(slots.size(), 3u);
    EXPECT_EQ(slots[0].slot, 1);
    EXPECT_STREQ(slots[0].rate->szMAC, "00:B0:52:00:00:03");
    EXPECT_EQ(slots[0].device, network.devices[2].get());
    EXPECT_EQ(slots[1].slot, 2);
    EXPECT_STREQ(slots[1].rate->szMAC, "00:B0:52:00:00:09");
    EXPECT_EQ(slots[1].device, nullptr);
    EXPECT_EQ(slots[2].slot, 3);
    EXPECT_STREQ(slots[2].rate->szMAC, "00:B0:52:00:00:01");
    EXPECT_EQ(slots[2].device, network.devices[0].get());
}

TEST(AssignSlotsTest, GivesNoSlotBeyondTheLast) {
    TNetwork network;
    // This gives MACs ...10 to ...19 with rates 99 down to 90, so the eighth, ...17 at 92, takes
    // the last slot and the two slowest get none.
    for (int i = 1; i <= 10; ++i) {
        const std::string mac = "00:B0:52:00:00:1" + std::to_string(i - 1);
        network.AddDevice(mac.c_str(), "FW");
        network.AddRate(mac.c_str(), 100 - i, 100 - i);
    }
    const std::vector<TSlotRecord> slots = AssignSlots(network.Rates(), network.Devices());
    ASSERT_EQ(slots.size(), 8u);
    EXPECT_EQ(slots.back().slot, 8);
    EXPECT_STREQ(slots.back().rate->szMAC, "00:B0:52:00:00:17");
    // A null rate list gives no slots even when devices are present.
    EXPECT_TRUE(AssignSlots(nullptr, network.Devices()).empty());
}

TEST(SlotTipTest, ShowsTheReceiveRateAfterTransmitAndTheTransmitRateAfterReceive) {
    TESSO_DEVICE_AVGRATE rate{};
    CopyToField(rate.szMAC, "00:B0:52:00:00:03");
    rate.nTxRate = 120;
    rate.nRxRate = 85;
    // The MAC goes in the header. The receive rate, 85, follows the first label and the transmit
    // rate, 120, follows the second. SelectedAdapterTip gives only the header part.
    EXPECT_EQ(SlotTip(rate, "Transmit", "Receive"),
              "<font color=blue size=10pt style=b>00:B0:52:00:00:03<br><hr color=blue><br><left>"
              "Transmit:   85<left><br><left>Receive:     120<left></font>");
    EXPECT_EQ(SelectedAdapterTip("00:B0:52:00:00:01"), "<font color=blue size=10pt style=b>00:B0:52:00:00:01");
}

}  // namespace
