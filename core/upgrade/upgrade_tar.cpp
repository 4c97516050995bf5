#include "upgrade/upgrade_tar.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

constexpr size_t kBlockOctets = 512;
using TBlock = std::array<char, kBlockOctets>;

// Header fields: offset and width.
struct TField {
    size_t offset;
    size_t width;
};
constexpr TField kNameField{0, 100};
constexpr TField kSizeField{124, 12};
constexpr TField kChecksumField{148, 8};
constexpr size_t kTypeOffset = 156;
constexpr TField kMagicField{257, 8};
constexpr TField kPrefixField{345, 155};

// POSIX headers ("ustar", NUL, version "00") may keep the start of a long
// name in the prefix field; GNU headers ("ustar  ", NUL) use those bytes
// for other things.
constexpr std::string_view kPosixMagic{"ustar\0" "00", 8};

struct TKindRule {
    const char* substring;
    tE_UpgradeType kind;
};

// First hit decides, so the longer names come before their prefixes.
constexpr TKindRule kKindRules[] = {
    {"tr069sslcpecert", PLCMGMT_UPGRADE_TR069_SSLCPECERT},
    {"tr069ssl", PLCMGMT_UPGRADE_TR069_SSLCFG},
    {"paramconfig", PLCMGMT_UPGRADE_PARAMCONFIG},
    {"bin_upgrade", PLCMGMT_UPGRADE_MICROCODE},
    {"tr069cfg", PLCMGMT_UPGRADE_TR069_CFGIMAGE},
    {"tr069bcfg", PLCMGMT_UPGRADE_TR069B_CFGIMAGE},
    {"vesta_tr069slave_no_diag", PLCMGMT_UPGRADE_TR069_BINIMAGE},
    {"vesta_tr069slave_xtra_diag", PLCMGMT_UPGRADE_TR069_BINIMAGE},
};

// Types whose members are skipped, with the line that says so.
struct TSkippedType {
    char type;
    const char* message;
};
constexpr TSkippedType kSkippedTypes[] = {
    {'3', " Ignoring character device %s\n"},
    {'4', " Ignoring block device %s\n"},
    {'6', " Ignoring FIFO %s\n"},
};

constexpr char kHardLink = '1';
constexpr char kSymbolicLink = '2';
constexpr char kDirectory = '5';

// Entries whose data is the member's bytes: '\0' is how old tar marked a
// file, '7' (contiguous file) is a file for every reader but a few old
// systems.
constexpr char kRegularFileTypes[] = {'0', '\0', '7'};

// Entries that describe the next entry instead of being members: a PAX
// extended header ("path" and "size" records), a PAX global header (nothing
// in it concerns a member's name or bytes), GNU long name and long link name.
constexpr char kPaxHeader = 'x';
constexpr char kPaxGlobalHeader = 'g';
constexpr char kGnuLongName = 'L';
constexpr char kGnuLongLinkName = 'K';

// An extended header is read into memory. Names stop short of 512
// characters and the other records we meet are a few times that, so a
// larger one is taken for damage rather than allocated.
constexpr uint64_t kMaxExtendedHeaderOctets = 64 * 1024;

// What extended headers say about the next member: when set, they replace
// the name and size fields of its header.
struct TMemberOverrides {
    std::optional<std::string> name;
    std::optional<uint64_t> sizeOctets;

    bool IsEmpty() const { return !name && !sizeOctets; }
};

bool IsAllZero(const TBlock& block) {
    for (char octet : block)
        if (octet != 0)
            return false;
    return true;
}

bool HasValidChecksum(const TBlock& header) {
    uint64_t sum = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        const bool inChecksum = i >= kChecksumField.offset && i < kChecksumField.offset + kChecksumField.width;
        sum += inChecksum ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(header[i]);
    }
    return sum == parseoct(header.data() + kChecksumField.offset, kChecksumField.width);
}

// Text fields are not terminated when the text fills them.
std::string ReadTextField(const TBlock& header, const TField& field) {
    const char* start = header.data() + field.offset;
    return std::string(start, strnlen(start, field.width));
}

std::string ReadMemberName(const TBlock& header) {
    std::string name = ReadTextField(header, kNameField);
    if (std::string_view(header.data() + kMagicField.offset, kMagicField.width) != kPosixMagic)
        return name;
    const std::string prefix = ReadTextField(header, kPrefixField);
    return prefix.empty() ? name : prefix + "/" + name;
}

// The size field holds octal digits, or for sizes of 8 GiB and more a
// base-256 number: the top bit of the first byte set, the next bit the sign,
// the rest of the field big-endian. False for a negative size or one beyond
// 64 bits.
bool ReadSizeField(const TBlock& header, uint64_t& sizeOctets) {
    const char* field = header.data() + kSizeField.offset;
    const auto first = static_cast<unsigned char>(field[0]);
    if ((first & 0x80) == 0) {
        sizeOctets = parseoct(field, kSizeField.width);
        return true;
    }
    if ((first & 0x40) != 0)
        return false;
    uint64_t value = first & 0x3F;
    for (size_t i = 1; i < kSizeField.width; ++i) {
        if (value > (UINT64_MAX >> 8))
            return false;
        value = value << 8 | static_cast<unsigned char>(field[i]);
    }
    sizeOctets = value;
    return true;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number of at least one digit and nothing else, within 64 bits.
bool ParseDecimal(std::string_view text, uint64_t& value) {
    if (text.empty())
        return false;
    value = 0;
    for (char c : text) {
        const auto digit = static_cast<uint64_t>(c - '0');
        if (!IsDecimalDigit(c) || value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

// Applies one PAX record's key and value. An empty value takes back what
// earlier records set. Returns the reason for refusal, or null.
const char* ApplyPaxRecord(std::string_view key, std::string_view value, TMemberOverrides& overrides) {
    // A sparse member's data starts with its map of holes, not with its
    // bytes: extracted as it is, it would be a corrupt image.
    if (key.substr(0, 11) == "GNU.sparse.")
        return "a sparse member, which is not extracted";
    if (key == "path") {
        if (value.find('\0') != std::string_view::npos)
            return "a member name with a NUL character";
        overrides.name = value.empty() ? std::nullopt : std::optional<std::string>(value);
    } else if (key == "size") {
        uint64_t sizeOctets = 0;
        if (!value.empty() && !ParseDecimal(value, sizeOctets))
            return "a size that is not a decimal number within 64 bits";
        overrides.sizeOctets = value.empty() ? std::nullopt : std::optional<uint64_t>(sizeOctets);
    }
    return nullptr;
}

// A PAX extended header is a series of records "<length> <key>=<value>\n";
// the decimal length counts the whole record, its own digits and the
// newline included. Returns the reason for refusal, or null.
const char* ApplyPaxRecords(std::string_view data, TMemberOverrides& overrides) {
    while (!data.empty()) {
        size_t digits = 0;
        uint64_t length = 0;
        // data is at most kMaxExtendedHeaderOctets long: stopping once the
        // length passes it keeps the number far from overflowing.
        while (digits < data.size() && IsDecimalDigit(data[digits]) && length <= data.size())
            length = length * 10 + static_cast<uint64_t>(data[digits++] - '0');
        if (digits == 0 || length > data.size())
            return "a PAX record without a length, or longer than its header";
        // The shortest record: the digits, a space, a one-character key, '=' and the newline.
        if (length < digits + 4 || data[digits] != ' ' || data[length - 1] != '\n')
            return "a PAX record that is not \"<length> <key>=<value>\\n\"";
        const std::string_view body = data.substr(digits + 1, length - digits - 2);
        const size_t equals = body.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return "a PAX record without \"<key>=\"";
        if (const char* problem = ApplyPaxRecord(body.substr(0, equals), body.substr(equals + 1), overrides))
            return problem;
        data.remove_prefix(length);
    }
    return nullptr;
}

// Only names that stay inside the extraction directory are written.
bool IsContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (std::string_view(name).substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

const char* SkippedTypeMessage(char type) {
    for (const TSkippedType& skipped : kSkippedTypes)
        if (skipped.type == type)
            return skipped.message;
    return nullptr;
}

// Reads one whole block; prints the short-read line with the given form.
bool ReadBlock(FILE* file, const char* path, const char* shortReadFormat, TBlock& block) {
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == block.size())
        return true;
    std::printf(shortReadFormat, path, static_cast<int>(got));
    return false;
}

FILE* CreateMemberFile(const std::string& target) {
    FILE* out = std::fopen(target.c_str(), "wb");
    if (out != nullptr)
        return out;
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos)
        return nullptr;
    create_dir(target.substr(0, slash));
    return std::fopen(target.c_str(), "wb");
}

// Consumes the member's data blocks and hands sink the bytes that belong
// to it, block by block.
template <typename TSink>
bool ConsumeMemberData(FILE* file, const char* path, uint64_t sizeOctets, TSink&& sink) {
    TBlock block;
    while (sizeOctets > 0) {
        if (!ReadBlock(file, path, "Short read on %s: Expected 512, got %d\n", block))
            return false;
        const size_t useful = sizeOctets < kBlockOctets ? static_cast<size_t>(sizeOctets) : kBlockOctets;
        sink(block.data(), useful);
        sizeOctets -= useful;
    }
    return true;
}

// Consumes the member's data blocks, writing the bytes that belong to it
// when out is not null.
bool CopyMemberData(FILE* file, const char* path, uint64_t sizeOctets, FILE* out) {
    return ConsumeMemberData(file, path, sizeOctets, [&out](const char* bytes, size_t octets) {
        if (out != nullptr && std::fwrite(bytes, 1, octets, out) != octets) {
            std::fprintf(stderr, "Failed write\n");
            out = nullptr;
        }
    });
}

bool ReadExtendedHeaderData(FILE* file, const char* path, uint64_t sizeOctets, std::string& data) {
    if (sizeOctets > kMaxExtendedHeaderOctets) {
        std::printf("Refusing %s: an extended header of %llu bytes, more than the %llu a member needs\n", path,
                    static_cast<unsigned long long>(sizeOctets),
                    static_cast<unsigned long long>(kMaxExtendedHeaderOctets));
        return false;
    }
    data.clear();
    return ConsumeMemberData(file, path, sizeOctets,
                             [&data](const char* bytes, size_t octets) { data.append(bytes, octets); });
}

// Reads an extended header entry of the given type into overrides for the
// next member; false when the package is to be refused (said on output).
bool ReadExtendedHeader(FILE* file, const char* path, char type, uint64_t sizeOctets, TMemberOverrides& overrides) {
    if (type == kPaxGlobalHeader || type == kGnuLongLinkName)
        return CopyMemberData(file, path, sizeOctets, nullptr);
    std::string data;
    if (!ReadExtendedHeaderData(file, path, sizeOctets, data))
        return false;
    if (type == kGnuLongName) {
        // The name with its NUL; the NUL may be missing.
        overrides.name = std::string(data.c_str(), strnlen(data.c_str(), data.size()));
        return true;
    }
    if (const char* problem = ApplyPaxRecords(data, overrides)) {
        std::printf("Refusing %s: an extended header with %s\n", path, problem);
        return false;
    }
    return true;
}

bool IsExtendedHeader(char type) {
    return type == kPaxHeader || type == kPaxGlobalHeader || type == kGnuLongName || type == kGnuLongLinkName;
}

bool IsRegularFile(char type) {
    for (char regular : kRegularFileTypes)
        if (regular == type)
            return true;
    return false;
}

}  // namespace

uint64_t parseoct(const char* field, size_t width) {
    size_t i = 0;
    while (i < width && (field[i] < '0' || field[i] > '7'))
        ++i;
    uint64_t value = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    return value;
}

bool create_dir(const std::string& path) {
    std::string directory = path;
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    if (directory.empty())
        return true;
    if (mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    const size_t slash = directory.rfind('/');
    if (slash != std::string::npos && slash != 0) {
        create_dir(directory.substr(0, slash));
        if (mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST)
            return true;
    }
    std::printf("Could not create directory %s\n", directory.c_str());
    return false;
}

int untar(FILE* file, const char* path, const std::string& directory, TMemberNames& names) {
    names.clear();
    TBlock header;
    TMemberOverrides overrides;
    for (;;) {
        if (!ReadBlock(file, path, "Short read on %s: expected 512, got %d\n", header))
            return 0;
        if (IsAllZero(header)) {
            if (!overrides.IsEmpty()) {
                std::printf("Refusing %s: it ends after an extended header, with no member for it\n", path);
                return 0;
            }
            return static_cast<int>(names.size());
        }
        if (!HasValidChecksum(header)) {
            std::printf("Checksum failure\n");
            return 0;
        }
        const char type = header[kTypeOffset];
        uint64_t sizeOctets = 0;
        if (!ReadSizeField(header, sizeOctets)) {
            std::printf("Refusing %s: an entry's size is negative or beyond 64 bits\n", path);
            return 0;
        }
        if (IsExtendedHeader(type)) {
            if (!ReadExtendedHeader(file, path, type, sizeOctets, overrides))
                return 0;
            continue;
        }
        const std::string name = overrides.name.value_or(ReadMemberName(header));
        sizeOctets = overrides.sizeOctets.value_or(sizeOctets);
        overrides = TMemberOverrides{};

        if (!IsContainedName(name) || type == kHardLink || type == kSymbolicLink) {
            std::printf("Refusing member %s of %s: links and names leading outside the package are not extracted\n",
                        name.c_str(), path);
            return 0;
        }
        if (names.size() == kMaxPackageMembers || name.size() >= kMaxMemberNameOctets) {
            std::printf("Refusing %s: more than %zu members, or a name of %zu characters or more\n", path,
                        kMaxPackageMembers, kMaxMemberNameOctets);
            return 0;
        }
        const char* skippedMessage = SkippedTypeMessage(type);
        if (skippedMessage == nullptr && type != kDirectory && !IsRegularFile(type)) {
            // Its data is not the member's bytes, or not all of them (sparse
            // and multi-volume entries, volume labels, types of other tars).
            std::printf("Refusing member %s of %s: entry type 0x%02X is not a file\n", name.c_str(), path,
                        static_cast<unsigned char>(type));
            return 0;
        }
        names.push_back(name);
        const std::string target = directory + "/" + name;

        if (skippedMessage != nullptr) {
            std::printf(skippedMessage, name.c_str());
            if (!CopyMemberData(file, path, sizeOctets, nullptr))
                return 0;
        } else if (type == kDirectory) {
            create_dir(target);
        } else {
            FILE* out = CreateMemberFile(target);
            if (out == nullptr)
                std::printf("Could not create %s\n", target.c_str());
            const bool complete = CopyMemberData(file, path, sizeOctets, out);
            if (out != nullptr)
                std::fclose(out);
            if (!complete)
                return 0;
        }
    }
}

bool getFileTypeFromFilename(const char* fileName, tE_UpgradeType* kind) {
    const std::string_view name(fileName);
    for (const TKindRule& rule : kKindRules) {
        if (name.find(rule.substring) != std::string_view::npos) {
            *kind = rule.kind;
            return true;
        }
    }
    if (name.find("fw_upgrade") != std::string_view::npos && name.find("tr069slave") == std::string_view::npos) {
        *kind = PLCMGMT_UPGRADE_BINIMAGE;
        return true;
    }
    return false;
}
