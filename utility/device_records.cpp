/*
 * Copies text into fixed-size record fields, tests for the unset marker and builds records on the
 * heap. NewDeviceRecord fills every text field with the marker through CopyToField, so each field
 * starts terminated.
 */
#include "device_records.h"

#include <cstring>

void CopyToField(char* field, std::size_t fieldSize, std::string_view text) {
    if (field == nullptr || fieldSize == 0)
        return;
    // One byte is kept for the terminator: with fieldSize 5 and text "null", length is 4 and
    // field[4] gets '\0', while a 15-character name in szName (11) keeps 10 characters.
    const std::size_t length = text.size() < fieldSize - 1 ? text.size() : fieldSize - 1;
    // memmove: a merge may copy a record's field onto itself. An empty view
    // may carry no address at all.
    if (length > 0)
        std::memmove(field, text.data(), length);
    field[length] = '\0';
}

bool IsUnsetText(const char* field) {
    return field != nullptr && std::strncmp(field, kUnsetText.data(), kUnsetText.size()) == 0;
}

TESSO_DEVICE* NewDeviceRecord() {
    auto* record = new TESSO_DEVICE{};
    for (auto field : {std::pair<char*, std::size_t>{record->szType, sizeof record->szType},
                       {record->szName, sizeof record->szName},
                       {record->szMAC, sizeof record->szMAC},
                       {record->szHostMAC, sizeof record->szHostMAC},
                       {record->szChip, sizeof record->szChip},
                       {record->szFirmware, sizeof record->szFirmware},
                       {record->szDevicePassword, sizeof record->szDevicePassword},
                       {record->szNetworkPassword, sizeof record->szNetworkPassword}})
        CopyToField(field.first, field.second, kUnsetText);
    // Priority 1 is TESSO_PRIORITY_NORMAL and standby 0 is TESSO_STANDBY_ON. Value-initialization
    // has already left the rates at 0 and pNext null.
    record->nPriority = 1;
    record->nStandby = 0;
    return record;
}

TESSO_DEVICE_AVGRATE* NewRateRecord() {
    return new TESSO_DEVICE_AVGRATE{};
}
