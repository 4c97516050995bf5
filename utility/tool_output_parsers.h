// Readers of the outside tools' text output. Each is a pure function of the
// text: it never reads past its end and takes only the words named below;
// anything else a tool prints is ignored.
#pragma once

#include <string_view>

#include "device_records.h"

namespace tesso {

// The decimal value at the start of text (leading blanks and a sign allowed,
// as atoi reads it); 0 when there are no digits; saturates instead of
// overflowing.
int DecimalValue(std::string_view text);

// pcapdevs: one line per Ethernet adapter, "number MAC device-name 'description'".
// The line at position nicNumber (from 1) fills profile; *nicCount gets the
// number of lines. 1 when nicNumber names a line. Text without any adapter
// line leaves profile and nicCount as they were and gives 0.
int GetNIC(std::string_view text, int nicNumber, TESSO_NICPROFILE* profile, int* nicCount);

// int6k -ri: the third word is the chip identifier, at most 9 characters,
// written to chipset (10 bytes); fewer words leave chipset. 1 when the text
// is not empty.
int GetLocalChipset(std::string_view text, char* chipset);

// One line of plctool -ri all: a new "REM" record whose szMAC, szChip and
// szFirmware are the second to fourth words (split at blanks); missing words
// leave "null". The caller owns the record.
TESSO_DEVICE* GetDeviceInfoA(std::string_view line);

// Every non-blank line of plctool -ri all, each record put at the head of
// list (so the lines end up in reverse order); the first line's record gets
// the site "LOC". Returns the new head, or list itself when there is no line.
TESSO_DEVICE* GetDeviceInfoAllA(std::string_view text, TESSO_DEVICE* list);

// A rate tool's table: words split at blanks, tabs and line ends; words
// beginning "Pri" are skipped; of the others, twelve make one adapter: word
// 0 starts its record, 2 is the MAC, 4 the transmit and 10 the receive rate.
// Records go to the head of *list. 1 when a record was made.
int GetDeviceToAllAvgRate(std::string_view text, TESSO_DEVICE_AVGRATE** list);

// A rate tool's table read for one adapter: the at most 3 characters that
// start 4 after the first occurrence of toMAC are the transmit rate, those 4
// after the next occurrence (searched from there) the receive rate. 1 when
// both occurrences are there; otherwise 0 and both rates as they were.
int GetDeviceToDeviceAvgRate(std::string_view text, const char* toMAC, int* txRate, int* rxRate);

// Whether a key tool's standard error says the key was taken: word 9 (split
// at blanks, tabs and line ends) begins "Setting" and word 13 does not begin
// "error".
bool IsKeySetConfirmed(std::string_view errorText);

// A key write to a remote adapter: when the tool confirmed it, every record
// with szMAC deviceMAC takes both passwords and the result is 1; else 0.
int SetRemoteDeviceNMK(std::string_view errorText, const char* deviceMAC, const char* devicePassword,
                       const char* networkPassword, TESSO_DEVICE* list);

// The same for the local adapter: every record whose site begins "LOC" takes
// the network password.
int SetLocalDeviceNMK(std::string_view errorText, const char* networkPassword, TESSO_DEVICE* list);

}  // namespace tesso
