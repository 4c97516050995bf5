/*
 * Holds the lookups and reorderings on the singly linked device and rate lists, all linked through
 * pNext. Every MAC lookup goes through FindDevice. The priority and standby accessors share it by
 * way of a pointer to the int member they touch. Inverse relinks the existing records, while
 * Insert and InsertSort build new lists of copies allocated with new and leave the source
 * untouched. InsertColon formats a hexadecimal key into a fixed 50-byte buffer.
 */
#include "device_list.h"

#include <cstring>

bool IsSameMac(const char* mac, const char* otherMac) {
    // At most 17 characters are compared: never past a 20-byte MAC field.
    return mac != nullptr && otherMac != nullptr && std::strncmp(mac, otherMac, kMacTextLength) == 0;
}

TESSO_DEVICE* FindDevice(TESSO_DEVICE* list, const char* deviceMAC) {
    // Linear walk from the head. The first match is returned, so a later record with the same MAC
    // text is never found.
    for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        if (IsSameMac(record->szMAC, deviceMAC))
            return record;
    }
    return nullptr;
}

namespace {

// The pointer to member picks nPriority or nStandby, so one lookup and one result rule serve both
// setters.
int StoreValue(TESSO_DEVICE* list, const char* deviceMAC, int TESSO_DEVICE::*member, int value) {
    TESSO_DEVICE* record = FindDevice(list, deviceMAC);
    if (record == nullptr)
        return 0;
    record->*member = value;
    return 1;
}

int LoadValue(TESSO_DEVICE* list, const char* deviceMAC, int TESSO_DEVICE::*member, int* value) {
    TESSO_DEVICE* record = FindDevice(list, deviceMAC);
    // A null value gives 0 even when the record exists, and nothing is written.
    if (record == nullptr || value == nullptr)
        return 0;
    *value = record->*member;
    return 1;
}

// Widened: the rates come from a tool's output, and their sum must not
// overflow.
long long RateSum(const TESSO_DEVICE_AVGRATE& record) {
    return static_cast<long long>(record.nTxRate) + record.nRxRate;
}

}  // namespace

int SetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int priority) {
    return StoreValue(list, deviceMAC, &TESSO_DEVICE::nPriority, priority);
}

int GetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int* priority) {
    return LoadValue(list, deviceMAC, &TESSO_DEVICE::nPriority, priority);
}

int SetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int mode) {
    return StoreValue(list, deviceMAC, &TESSO_DEVICE::nStandby, mode);
}

int GetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int* mode) {
    return LoadValue(list, deviceMAC, &TESSO_DEVICE::nStandby, mode);
}

int KaplcGetDevicePriority(TESSO_DEVICE* list, const char* deviceMAC, int* priority) {
    return GetDevicePriority(list, deviceMAC, priority);
}

int KaplcGetDeviceStandbyMode(TESSO_DEVICE* list, const char* deviceMAC, int* mode) {
    return GetDeviceStandbyMode(list, deviceMAC, mode);
}

TESSO_DEVICE* Inverse(TESSO_DEVICE* list) {
    // Example: for A, B, C, each step points the current record back at the part already reversed,
    // giving C, B, A with A's pNext now null.
    TESSO_DEVICE* reversed = nullptr;
    while (list != nullptr) {
        TESSO_DEVICE* next = list->pNext;
        list->pNext = reversed;
        reversed = list;
        list = next;
    }
    return reversed;
}

TESSO_DEVICE_AVGRATE* Insert(const TESSO_DEVICE_AVGRATE* record, TESSO_DEVICE_AVGRATE* sorted) {
    if (record == nullptr)
        return sorted;
    auto* copy = new TESSO_DEVICE_AVGRATE(*record);
    // The copy is cut loose from the source list, so linking it never changes the records it came
    // from.
    copy->pNext = nullptr;
    if (sorted == nullptr)
        return copy;
    const long long sum = RateSum(*copy);
    // Strictly greater: a copy whose sum equals the head's goes behind the head, not in front of
    // it.
    if (sum > RateSum(*sorted)) {
        copy->pNext = sorted;
        return copy;
    }
    TESSO_DEVICE_AVGRATE* before = sorted;
    // Stops before the first record whose sum is not larger. Example with sums 9, 5, 2: a new 5
    // stops at 9, because the next 5 is not larger, and goes between 9 and the old 5.
    while (before->pNext != nullptr && RateSum(*before->pNext) > sum)
        before = before->pNext;
    copy->pNext = before->pNext;
    before->pNext = copy;
    return sorted;
}

TESSO_DEVICE_AVGRATE* InsertSort(const TESSO_DEVICE_AVGRATE* list) {
    TESSO_DEVICE_AVGRATE* sorted = nullptr;
    for (const TESSO_DEVICE_AVGRATE* record = list; record != nullptr; record = record->pNext)
        sorted = Insert(record, sorted);
    return sorted;
}

void InsertColon(const char* hex, char* out) {
    constexpr std::size_t kDigits = 32;
    if (out == nullptr)
        return;
    // Zeroed first, so every byte after the last digit copied is a terminator.
    char buffer[kColonHexSize] = {};
    std::size_t used = 0;
    for (std::size_t i = 0; hex != nullptr && i < kDigits && hex[i] != '\0'; ++i) {
        // A colon goes before every even index but the first: "0a1b2c" becomes "0a:1b:2c". 32
        // digits use 32 + 15 = 47 bytes, within the 50.
        if (i > 0 && i % 2 == 0)
            buffer[used++] = ':';
        buffer[used++] = hex[i];
    }
    // All 50 bytes are copied, whatever the length of hex.
    std::memcpy(out, buffer, sizeof buffer);
}
