// The device file: what the user typed (node names, device and network
// passwords) and the last priority and standby settings of every adapter,
// kept from one run to the next.
//
// The file is text, one record after the other, each record ten lines and an
// empty line: site, node name, MAC text, host MAC text, chip, firmware,
// device password, network password, standby, priority (standby before
// priority). It is read back as whitespace-separated words, ten to a record,
// so every stored text is written as exactly one word (see
// FormatDeviceFile).
#pragma once

#include "device_records.h"

#include <string>
#include <string_view>

// Merges current into stored and rewrites the file at path; 1 when written,
// 0 when there is neither list or the file could not be written, in which
// case the file at path is left as it was.
//
// With both lists, every record of current updates the first record of
// stored with the same MAC text (name, device password, priority, standby);
// for a MAC stored does not hold, a fresh record with those values is written
// in front of stored. Such records exist only in the file: stored, which the
// caller owns, is not relinked. The file is replaced as a whole, readable
// only by its owner, so no crash or full disk leaves it cut or empty; the
// folders leading to it are created (owner only) when missing.
int WriteFileDeviceInfoAll(TESSO_DEVICE* stored, TESSO_DEVICE* current, const char* path);

// Reads the file at path into a new list (the file's records in reverse
// order) and completes the records of current whose firmware is set: stored
// names and passwords that are set, and the stored priority and standby.
// When the file held at least one whole record, the new list is handed to
// *stored (the previous list there is not freed) and the result is 1;
// otherwise the result is 0 and *stored is left as it was. A trailing part of
// a record is ignored; a number that is not a decimal int reads as the value
// of a fresh record. stored may be null when only the completion is wanted.
int ReadFileDeviceInfoAll(const char* path, TESSO_DEVICE* current, TESSO_DEVICE** stored);

int KaplcWriteFileDeviceInfoAll(TESSO_DEVICE* stored, TESSO_DEVICE* current, const char* path);
int KaplcReadFileDeviceInfoAll(const char* path, TESSO_DEVICE* current, TESSO_DEVICE** stored);

// The file's content for a list, record by record in list order.
std::string FormatDeviceFile(const TESSO_DEVICE* list);

// Where the device file lives: "tesso-utility/plc.data" in the user's data
// folder, xdgDataHome when it is an absolute path, else home +
// "/.local/share". Empty when neither is usable.
std::string DeviceFilePath(const char* xdgDataHome, const char* home);

// DeviceFilePath from this process's environment (the password database's
// home folder when HOME is not set).
std::string DefaultDeviceFilePath();
