#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "plcmgmt/upgrade.h"

// Reading firmware packages: tar archives of image files, in 512-byte blocks.

// A package holds at most this many members; names are shorter than
// kMaxMemberNameOctets. A package beyond either limit is refused whole.
inline constexpr size_t kMaxPackageMembers = 10;
inline constexpr size_t kMaxMemberNameOctets = 512;

// Names of the members in archive order, written or skipped.
using TMemberNames = std::vector<std::string>;

// The octal number in a header field of width bytes: leading characters
// that are no octal digits are skipped, reading stops at the first other
// character or the end of the field.
uint64_t parseoct(const char* field, size_t width);

// Creates path (one trailing '/' removed), creating missing parents first;
// an existing directory counts as created. Prints "Could not create
// directory <path>" and returns false when it cannot.
bool create_dir(const std::string& path);

// Extracts the package read from file into directory, which must exist.
// path names the package in messages. Members are files, directories and
// the device and FIFO entries that are skipped; PAX and GNU extended
// headers give the next member its name and size and are no members
// themselves. Returns the number of members, 0 for an unreadable or refused
// package: a short block, a bad header checksum, a link, a name that is
// empty, absolute or has a ".." component (it could reach outside
// directory), more members than the name list holds, a malformed or
// oversized extended header, a size that is negative or beyond 64 bits, a
// sparse member or any other entry type. What was written before a refusal
// stays in directory for the caller to remove.
int untar(FILE* file, const char* path, const std::string& directory, TMemberNames& names);

// The kind of a package member, recognised by substrings of its name; false
// (kind unchanged) when the name is not recognised.
bool getFileTypeFromFilename(const char* fileName, tE_UpgradeType* kind);
