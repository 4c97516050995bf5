/*
 * Tests the list helpers of device_list.h on lists built in memory: MAC lookups through setter and
 * getter pairs, Inverse, InsertSort and Insert on rate lists, and InsertColon's formatting of a
 * hexadecimal key. The builders walk their input backward and push each new record at the head, so
 * the finished list keeps the input order. Records and RateMacs flatten a list so a whole order
 * can be compared at once. DeviceList and RateList tie a head to DeleteList, so each row frees its
 * list even when a fatal assertion ends the test early.
 */
#include "device_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A device list of records with the given MAC texts, in that order.
TESSO_DEVICE* MakeDevices(const std::vector<const char*>& macs) {
    // Iterating in reverse while pushing at the head keeps the given order: {"A", "B"} pushes B,
    // then A, giving A then B.
    TESSO_DEVICE* head = nullptr;
    for (auto mac = macs.rbegin(); mac != macs.rend(); ++mac) {
        TESSO_DEVICE* record = NewDeviceRecord();
        CopyToField(record->szMAC, *mac);
        record->pNext = head;
        head = record;
    }
    return head;
}

// Collects the record pointers themselves, so tests can check identity, not just content.
std::vector<TESSO_DEVICE*> Records(TESSO_DEVICE* list) {
    std::vector<TESSO_DEVICE*> records;
    for (; list != nullptr; list = list->pNext)
        records.push_back(list);
    return records;
}

struct Rate {
    const char* mac;  // names the record in the expected order
    int txRate;
    int rxRate;
};

// Same reverse walk as MakeDevices, so the rate list follows the order of rates.
TESSO_DEVICE_AVGRATE* MakeRates(const std::vector<Rate>& rates) {
    TESSO_DEVICE_AVGRATE* head = nullptr;
    for (auto rate = rates.rbegin(); rate != rates.rend(); ++rate) {
        TESSO_DEVICE_AVGRATE* record = NewRateRecord();
        CopyToField(record->szMAC, rate->mac);
        record->nTxRate = rate->txRate;
        record->nRxRate = rate->rxRate;
        record->pNext = head;
        head = record;
    }
    return head;
}

std::vector<std::string> RateMacs(const TESSO_DEVICE_AVGRATE* list) {
    std::vector<std::string> macs;
    for (; list != nullptr; list = list->pNext)
        macs.emplace_back(list->szMAC);
    return macs;
}

using DeviceList = std::unique_ptr<TESSO_DEVICE, decltype(&DeleteList<TESSO_DEVICE>)>;
using RateList = std::unique_ptr<TESSO_DEVICE_AVGRATE, decltype(&DeleteList<TESSO_DEVICE_AVGRATE>)>;

}  // namespace

// Every lookup works on the first record whose MAC text matches in 17
// characters, and leaves everything alone when there is none.
TEST(DeviceList, LookupsWorkOnTheFirstRecordWithTheMac) {
    // Each entry pairs a setter and a getter with a pointer to the field they touch. The last two
    // pair the same setters with the Kaplc getters.
    struct Lookup {
        const char* name;
        int (*set)(TESSO_DEVICE*, const char*, int);
        int (*get)(TESSO_DEVICE*, const char*, int*);
        int TESSO_DEVICE::*member;
    };
    const Lookup lookups[] = {
        {"priority", SetDevicePriority, GetDevicePriority, &TESSO_DEVICE::nPriority},
        {"standby", SetDeviceStandbyMode, GetDeviceStandbyMode, &TESSO_DEVICE::nStandby},
        {"stored priority for the pages", SetDevicePriority, KaplcGetDevicePriority, &TESSO_DEVICE::nPriority},
        {"stored standby for the pages", SetDeviceStandbyMode, KaplcGetDeviceStandbyMode, &TESSO_DEVICE::nStandby},
    };
    struct Row {
        const char* name;
        const char* mac;
        int expectedResult;
        int expectedRecord;  // index of the record that changes, -1 none
    };
    // The list holds MAC 01, then two records with MAC 02. An expectedRecord of 1 means only the
    // first 02 record changes and the second stays untouched. A MAC text is 17 characters: 6 pairs
    // and 5 colons.
    const Row rows[] = {
        {"first of two records with the MAC", "00:B0:52:00:00:02", 1, 1},
        {"only the first 17 characters count", "00:B0:52:00:00:01 and more", 1, 0},
        {"lower-case hexadecimal is another MAC", "00:b0:52:00:00:01", 0, -1},
        {"unknown MAC", "00:B0:52:00:00:09", 0, -1},
        {"a prefix of a MAC", "00:B0:52:00:00", 0, -1},
        {"empty MAC", "", 0, -1},
        {"no MAC", nullptr, 0, -1},
    };
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.name);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // A fresh list per row, so a value set in one row cannot show in the next.
            DeviceList list(MakeDevices({"00:B0:52:00:00:01", "00:B0:52:00:00:02", "00:B0:52:00:00:02"}),
                            DeleteList<TESSO_DEVICE>);
            const std::vector<TESSO_DEVICE*> records = Records(list.get());
            // The value a record holds straight from NewDeviceRecord, so the check follows
            // whatever that default is.
            const int untouched = std::unique_ptr<TESSO_DEVICE>(NewDeviceRecord()).get()->*lookup.member;
            EXPECT_EQ(lookup.set(list.get(), row.mac, 3), row.expectedResult);
            for (std::size_t i = 0; i < records.size(); ++i)
                EXPECT_EQ(records[i]->*lookup.member, static_cast<int>(i) == row.expectedRecord ? 3 : untouched)
                    << "record " << i;
            // -7 is a sentinel: a get that fails must leave the output alone.
            int value = -7;
            EXPECT_EQ(lookup.get(list.get(), row.mac, &value), row.expectedResult);
            EXPECT_EQ(value, row.expectedResult == 1 ? 3 : -7);
        }
        // A null list fails the set. A get with a null output pointer fails even though the MAC
        // matches.
        EXPECT_EQ(lookup.set(nullptr, "00:B0:52:00:00:01", 3), 0);
        DeviceList list(MakeDevices({"00:B0:52:00:00:01"}), DeleteList<TESSO_DEVICE>);
        EXPECT_EQ(lookup.get(list.get(), "00:B0:52:00:00:01", nullptr), 0);
    }
}

// Inverse relinks the same records in place, so applying it twice restores the first order.
TEST(DeviceList, InverseRelinksTheRecordsInReverseOrder) {
    struct Row {
        const char* name;
        std::vector<const char*> macs;
    };
    const Row rows[] = {
        {"empty", {}},
        {"one", {"A"}},
        {"two", {"A", "B"}},
        {"three", {"A", "B", "C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TESSO_DEVICE* list = MakeDevices(row.macs);
        const std::vector<TESSO_DEVICE*> before = Records(list);
        TESSO_DEVICE* reversed = Inverse(list);
        // The same records, not copies, and the last one ends the list.
        EXPECT_EQ(Records(reversed), std::vector<TESSO_DEVICE*>(before.rbegin(), before.rend()));
        EXPECT_EQ(Records(Inverse(reversed)), before);
        // After two inversions the original first record is the head again. An empty list passes
        // nullptr to DeleteList.
        DeleteList(before.empty() ? nullptr : before.front());
    }
}

// The key is tx + rx. In the first row a = 60 + 40 = 100, b = 300 and c = 200, giving b, c, a. A
// record equal to the head goes right behind it, and a record equal to others further down goes in
// front of them. The last row puts b's sum of 2 * INT_MAX above a's 2 and c's INT_MIN - 1 below,
// which only holds if the sum does not wrap in int.
TEST(DeviceList, InsertSortOrdersCopiesByTheSumOfTheRatesLargestFirst) {
    struct Row {
        const char* name;
        std::vector<Rate> rates;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"100, 300, 200", {{"a", 60, 40}, {"b", 150, 150}, {"c", 0, 200}}, {"b", "c", "a"}},
        {"already sorted", {{"a", 3, 0}, {"b", 2, 0}, {"c", 1, 0}}, {"a", "b", "c"}},
        {"ascending", {{"a", 1, 0}, {"b", 2, 0}, {"c", 3, 0}}, {"c", "b", "a"}},
        {"equal to the head goes right behind it", {{"a", 300, 0}, {"b", 100, 0}, {"c", 150, 150}}, {"a", "c", "b"}},
        {"all equal: each new one behind the head", {{"a", 1, 1}, {"b", 2, 0}, {"c", 0, 2}}, {"a", "c", "b"}},
        {"further down: in front of the older equal ones",
         {{"a", 300, 0}, {"b", 100, 0}, {"c", 100, 0}, {"d", 50, 50}},
         {"a", "d", "c", "b"}},
        {"one record", {{"a", 5, 5}}, {"a"}},
        {"no record", {}, {}},
        {"sums beyond the int range", {{"a", 1, 1}, {"b", INT_MAX, INT_MAX}, {"c", INT_MIN, -1}}, {"b", "a", "c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Input and result are freed separately. The check below shows they share no record, so
        // neither list frees the other's records.
        RateList input(MakeRates(row.rates), DeleteList<TESSO_DEVICE_AVGRATE>);
        RateList sorted(InsertSort(input.get()), DeleteList<TESSO_DEVICE_AVGRATE>);
        EXPECT_EQ(RateMacs(sorted.get()), row.expected);
        // The input keeps its order and its records: the result holds copies.
        std::vector<std::string> inputOrder;
        for (const Rate& rate : row.rates)
            inputOrder.emplace_back(rate.mac);
        EXPECT_EQ(RateMacs(input.get()), inputOrder);
        // Compares every copy against every input record, proving the sorted list holds new
        // records only.
        for (const TESSO_DEVICE_AVGRATE* copy = sorted.get(); copy != nullptr; copy = copy->pNext)
            for (const TESSO_DEVICE_AVGRATE* original = input.get(); original != nullptr; original = original->pNext)
                EXPECT_NE(copy, original);
    }
}

// Insert copies only the record it is given and places it by sum: c at 14 goes between a at 20 and
// b at 10. It returns the sorted list's head, so the copy is freed with sorted. A null record
// leaves the list as it was.
TEST(DeviceList, InsertCopiesTheRecordAlone) {
    RateList sorted(MakeRates({{"a", 10, 10}, {"b", 5, 5}}), DeleteList<TESSO_DEVICE_AVGRATE>);
    RateList other(MakeRates({{"c", 7, 7}, {"d", 1, 1}}), DeleteList<TESSO_DEVICE_AVGRATE>);
    // Only "c" is inserted, not the rest of its own list.
    TESSO_DEVICE_AVGRATE* head = Insert(other.get(), sorted.get());
    EXPECT_EQ(head, sorted.get());
    EXPECT_EQ(RateMacs(head), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(RateMacs(other.get()), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(Insert(nullptr, sorted.get()), sorted.get());
    EXPECT_EQ(RateMacs(head), (std::vector<std::string>{"a", "c", "b"}));
}

// Digits are joined in pairs with colons, up to 32 digits giving 16 pairs. An odd last digit
// stands alone, and a null or empty key gives an empty text.
TEST(DeviceList, InsertColonJoinsDigitPairs) {
    struct Row {
        const char* name;
        const char* hex;
        const char* expected;
    };
    const Row rows[] = {
        {"32 digits", "00112233445566778899AABBCCDDEEFF", "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF"},
        {"digits after the 32nd are ignored", "00112233445566778899AABBCCDDEEFF0011",
         "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF"},
        {"a cut key gives the pairs it holds", "0011", "00:11"},
        {"an odd digit ends it", "00112", "00:11:2"},
        {"empty", "", ""},
        {"none", nullptr, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The input exactly as long as its text, so a read past it is caught
        // by the address sanitizer.
        std::unique_ptr<char[]> hex;
        if (row.hex != nullptr) {
            hex = std::make_unique<char[]>(std::strlen(row.hex) + 1);
            std::memcpy(hex.get(), row.hex, std::strlen(row.hex) + 1);
        }
        // One byte past kColonHexSize keeps its 'x', showing that InsertColon writes no further
        // than that size.
        char out[kColonHexSize + 1];
        // Filling with 'x' first makes any byte InsertColon does not write visible to the checks.
        std::memset(out, 'x', sizeof out);
        InsertColon(hex.get(), out);
        EXPECT_STREQ(out, row.expected);
        // The 50 bytes are written, zero after the text; nothing beyond them.
        for (std::size_t i = std::strlen(row.expected); i < kColonHexSize; ++i)
            EXPECT_EQ(out[i], '\0') << "byte " << i;
        EXPECT_EQ(out[kColonHexSize], 'x');
    }
}
