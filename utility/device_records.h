// The utility's records of the power-line network: one adapter
// (TESSO_DEVICE), the rates to one other adapter (TESSO_DEVICE_AVGRATE) and
// one Ethernet adapter of the computer (TESSO_NICPROFILE). Texts are narrow,
// zero-terminated and truncated to their field; "null" marks an unset text.
#pragma once

#include <cstddef>
#include <string_view>

struct TESSO_DEVICE {
    // "LOC", "REM", or "null" for a record made by the device-file merge. One
    // byte more than the three-letter sites need, so that "null" keeps its
    // terminator instead of running into the name.
    char szType[5];
    char szName[11];    // node name, at most 10 characters
    char szMAC[20];     // "AA:BB:CC:DD:EE:FF"; records are matched on its first 17 characters
    char szHostMAC[20]; // the computer's Ethernet adapter a local KRLN adapter was found through
    char szChip[8];     // chip identifier, at most 7 characters
    char szFirmware[80];
    int nTxRate;        // Mbit/s, local adapter to this one
    int nRxRate;        // Mbit/s, this one to the local adapter
    char szDevicePassword[20];
    char szNetworkPassword[50];
    int nPriority;      // 0 to 3
    int nStandby;       // 0 standby on, 1 off
    TESSO_DEVICE* pNext;
};

// Channel access priority of an adapter's unicast traffic.
enum PRIORITY_MODEL : int {
    TESSO_PRIORITY_LOW = 0,
    TESSO_PRIORITY_NORMAL = 1,
    TESSO_PRIORITY_MEDIUM = 2,
    TESSO_PRIORITY_HIGH = 3,
};

// Standby (power saving) mode of an adapter.
enum STANDBY_MODEL : int {
    TESSO_STANDBY_ON = 0,
    TESSO_STANDBY_OFF = 1,
};

struct TESSO_DEVICE_AVGRATE {
    char szMAC[20];
    int nTxRate;
    int nRxRate;
    TESSO_DEVICE_AVGRATE* pNext;
};

struct TESSO_NICPROFILE {
    int nIndex;              // the adapter's number as pcapdevs prints it
    char szDescription[80];  // at most 65 characters are taken
    char szMAC[20];          // at most 17 characters are taken
};

// The text that marks an unset text field; tests for it compare its first
// four characters.
inline constexpr std::string_view kUnsetText = "null";

// Copies text into a fixed-size field: at most fieldSize - 1 characters and a
// terminator, whatever the length of text.
void CopyToField(char* field, std::size_t fieldSize, std::string_view text);

template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view text) {
    CopyToField(field, N, text);
}

// True when the field's first four characters are "null".
bool IsUnsetText(const char* field);

// The text held in a field, up to its terminator and never past the field,
// even when a caller left it unterminated.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
    std::size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return {field, length};
}

// A record on the heap with every text field "null", priority 1, standby 0,
// rates 0 and no next record.
TESSO_DEVICE* NewDeviceRecord();

// A zeroed rate record on the heap.
TESSO_DEVICE_AVGRATE* NewRateRecord();

// Frees every record of a list (TESSO_DEVICE or TESSO_DEVICE_AVGRATE). The
// utility keeps the lists it hands out for the whole run; this is for lists
// that are known to be no longer shared.
template <class Record>
void DeleteList(Record* list) {
    while (list != nullptr) {
        Record* next = list->pNext;
        delete list;
        list = next;
    }
}
