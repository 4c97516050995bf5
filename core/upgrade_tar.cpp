/*
 * Extracts firmware packages from tar archives and recognises each member's kind by its name.
 * untar reads 512-byte headers one at a time, verifies each checksum, and refuses links and any
 * name that could leave the target directory. For each remaining member it skips a device or FIFO
 * member's data, creates a directory, or copies a file member's data through CopyMemberData. An
 * all-zero block ends the archive, while a refusal or short read returns 0 and leaves what was
 * already written. getFileTypeFromFilename maps a name to an upgrade kind by substring rules.
 */
#include "upgrade_tar.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kBlockOctets = 512;
using TBlock = std::array<char, kBlockOctets>;

// Header fields: offset and width.
struct TField {
    size_t offset;
    size_t width;
};
// These are byte offsets into the 512-byte header, and only these fields are read.
constexpr TField kNameField{0, 100};
constexpr TField kSizeField{124, 12};
constexpr TField kChecksumField{148, 8};
constexpr size_t kTypeOffset = 156;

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

// These type bytes sit at kTypeOffset. untar writes any type that is neither a link, a directory
// nor listed in kSkippedTypes as a regular file.
constexpr char kHardLink = '1';
constexpr char kSymbolicLink = '2';
constexpr char kDirectory = '5';

bool IsAllZero(const TBlock& block) {
    for (char octet : block)
        if (octet != 0)
            return false;
    return true;
}

// The sum counts every header byte as unsigned and counts the eight checksum bytes as spaces. It
// is then compared with the octal number stored in those bytes. For example, a header whose other
// bytes are all zero sums to 8 × 32 = 256, which is octal 400.
bool HasValidChecksum(const TBlock& header) {
    uint64_t sum = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        const bool inChecksum = i >= kChecksumField.offset && i < kChecksumField.offset + kChecksumField.width;
        sum += inChecksum ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(header[i]);
    }
    return sum == parseoct(header.data() + kChecksumField.offset, kChecksumField.width);
}

// The name field is not terminated when the name fills it.
std::string ReadMemberName(const TBlock& header) {
    // strnlen stops at the field width, so a 100-character name with no NUL is read whole without
    // running into the next field.
    const char* field = header.data() + kNameField.offset;
    return std::string(field, strnlen(field, kNameField.width));
}

// Only names that stay inside the extraction directory are written.
bool IsContainedName(const std::string& name) {
    // Empty and absolute names fail at once. After that, each '/'-separated component is compared
    // with "..", so "a/../b" fails while "a..b" passes.
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    // The test start <= size also checks the last component when it is empty. For "a/" the loop
    // sees "a", then "", and stops at start 3.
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
    // fread returns fewer bytes both at end of file and on error, and either case counts as a
    // short read with the number of bytes read printed.
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got == block.size())
        return true;
    std::printf(shortReadFormat, path, static_cast<int>(got));
    return false;
}

// Opens the file once and, only if that fails, creates the parent directories and tries again. A
// target without a '/' is not retried.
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

// Consumes the member's data blocks, writing the bytes that belong to it
// when out is not null.
bool CopyMemberData(FILE* file, const char* path, uint64_t sizeOctets, FILE* out) {
    TBlock block;
    while (sizeOctets > 0) {
        if (!ReadBlock(file, path, "Short read on %s: Expected 512, got %d\n", block))
            return false;
        // Member data is padded to whole blocks. For example, a 700-byte member takes two blocks:
        // 512 bytes are used from the first and 188 from the second, and the padding of the second
        // is dropped.
        const size_t useful = sizeOctets < kBlockOctets ? static_cast<size_t>(sizeOctets) : kBlockOctets;
        // After a failed write, the remaining blocks are still read so the stream ends up at the
        // next header, but nothing more is written.
        if (out != nullptr && std::fwrite(block.data(), 1, useful, out) != useful) {
            std::fprintf(stderr, "Failed write\n");
            out = nullptr;
        }
        sizeOctets -= useful;
    }
    // True means all of the data was read, not that all of it was written.
    return true;
}

}  // namespace

// Leading spaces or NULs are skipped and reading stops at the first byte that is not an octal
// digit. For example, " 0000644" gives 420, and a field with no octal digit gives 0.
uint64_t parseoct(const char* field, size_t width) {
    size_t i = 0;
    while (i < width && (field[i] < '0' || field[i] > '7'))
        ++i;
    uint64_t value = 0;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    return value;
}

// Calls mkdir first. Only when that fails for a reason other than EEXIST does it create the parent
// recursively and try once more.
bool create_dir(const std::string& path) {
    std::string directory = path;
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();
    if (directory.empty())
        return true;
    if (mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    const size_t slash = directory.rfind('/');
    // A slash at position 0 means the parent is the root, which is not created, so the failure
    // falls through to the message below.
    if (slash != std::string::npos && slash != 0) {
        create_dir(directory.substr(0, slash));
        if (mkdir(directory.c_str(), 0755) == 0 || errno == EEXIST)
            return true;
    }
    std::printf("Could not create directory %s\n", directory.c_str());
    return false;
}

int untar(FILE* file, const char* path, const std::string& directory, TMemberNames& names) {
    // names also keeps the members handled before a refusal, so it is not empty when 0 is
    // returned.
    names.clear();
    TBlock header;
    for (;;) {
        if (!ReadBlock(file, path, "Short read on %s: expected 512, got %d\n", header))
            return 0;
        // One all-zero block ends the archive, so any further zero blocks are never read.
        if (IsAllZero(header))
            return static_cast<int>(names.size());
        if (!HasValidChecksum(header)) {
            std::printf("Checksum failure\n");
            return 0;
        }
        const std::string name = ReadMemberName(header);
        const char type = header[kTypeOffset];
        if (!IsContainedName(name) || type == kHardLink || type == kSymbolicLink) {
            std::printf("Refusing member %s of %s: links and names leading outside the package are not extracted\n",
                        name.c_str(), path);
            return 0;
        }
        // The name field holds 100 bytes, so only the member count can
        // reach its limit today; both guard the name list.
        if (names.size() == kMaxPackageMembers || name.size() >= kMaxMemberNameOctets) {
            std::printf("Refusing %s: more than %zu members, or a name of %zu characters or more\n", path,
                        kMaxPackageMembers, kMaxMemberNameOctets);
            return 0;
        }
        // The name is recorded before the member's data is handled, so a skipped member, or a file
        // that could not be created, still appears in names.
        names.push_back(name);
        // The directory branch below reads no data blocks, so the next header is expected directly
        // after a directory's header.
        const uint64_t sizeOctets = parseoct(header.data() + kSizeField.offset, kSizeField.width);
        const std::string target = directory + "/" + name;

        // Device and FIFO members are announced, and their data is read past without being
        // written.
        if (const char* message = SkippedTypeMessage(type)) {
            std::printf(message, name.c_str());
            if (!CopyMemberData(file, path, sizeOctets, nullptr))
                return 0;
        } else if (type == kDirectory) {
            create_dir(target);
        } else {
            // When the file cannot be created, its data is still consumed with a null out, so
            // extraction continues with the next member.
            FILE* out = CreateMemberFile(target);
            if (out == nullptr)
                std::printf("Could not create %s\n", target.c_str());
            const bool complete = CopyMemberData(file, path, sizeOctets, out);
            if (out != nullptr)
                std::fclose(out);
            // complete is false only on a short read, which loses the block boundaries, so nothing
            // further can be parsed.
            if (!complete)
                return 0;
        }
    }
}

// Rules are tried in kKindRules order and the fw_upgrade rule last. So "tr069sslcpecert_x" gets
// TR069_SSLCPECERT even though it also contains "tr069ssl", while "fw_upgrade_tr069slave" matches
// no rule and leaves kind unchanged.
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
