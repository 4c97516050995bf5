// Reading firmware packages: archives made by GNU tar in the test, broken
// and hostile ones included.
#include "upgrade/upgrade_tar.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using plctest::ReadFile;
using plctest::TempDir;

// Creates the parent directories, so members in subdirectories can be written; binary mode keeps
// the bytes exactly as given.
void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The period is 251 bytes, which does not divide 512: for a member under 251 blocks no two blocks
// hold the same bytes, so a block that is repeated or swapped fails the comparison.
std::string Pattern(size_t octets, int seed) {
    std::string bytes(octets, '\0');
    for (size_t i = 0; i < octets; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251);
    return bytes;
}

// Runs tar in directory; true on exit status 0.
bool Tar(const std::string& directory, const std::string& arguments) {
    // Runs through the shell in directory with stderr discarded; any non-zero exit, including tar
    // refusing an option, gives false.
    const std::string command = "cd '" + directory + "' && tar " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// untar of package into directory.
int Extract(const std::string& package, const std::string& directory, TMemberNames& names) {
    FILE* file = std::fopen(package.c_str(), "rb");
    if (file == nullptr)
        return -1;
    const int members = untar(file, package.c_str(), directory, names);
    std::fclose(file);
    return members;
}

// A 512-byte header with the given fields and a correct checksum; every
// other byte is zero. sizeField is the 12 bytes at offset 124 as they are
// written (octal text, or base-256 with the top bit of its first byte set).
std::string Header(const std::string& name, char type, const std::string& sizeField,
                   const std::string& prefix = "") {
    std::string header(512, '\0');
    header.replace(0, name.size(), name);           // name, 100 bytes
    header.replace(100, 8, "0000644", 8);           // mode
    header.replace(124, sizeField.size(), sizeField);  // size, 12 bytes
    header.replace(136, 12, "00000000000", 12);     // mtime
    header[156] = type;                             // type flag
    // The literal is split so that "\0" "00" stays a NUL followed by the digits 0 and 0; written
    // as "\000" it would be read as a single octal escape.
    header.replace(257, 8, "ustar\0" "00", 8);      // POSIX magic and version
    header.replace(345, prefix.size(), prefix);     // name prefix, 155 bytes
    unsigned sum = 0;
    // The checksum is summed with its own field set to eight spaces, as tar defines it; a header
    // of nothing but those spaces would sum to 256 and be written as "000400".
    header.replace(148, 8, 8, ' ');
    for (char octet : header)
        sum += static_cast<unsigned char>(octet);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    header.replace(148, 7, checksum, 7);  // six digits, NUL, and the space kept
    return header;
}

// An octal size field of 11 digits and a NUL.
std::string OctalSize(size_t octets) {
    // 11 digits and a NUL fill the 12 bytes of the field; 3 becomes "00000000003" and a NUL, and
    // 11 octal digits reach at most 8 GiB - 1.
    char field[13];
    std::snprintf(field, sizeof field, "%011zo", octets);
    return std::string(field, 12);
}

// Data padded to whole blocks.
std::string Blocks(const std::string& data) {
    // Pads with zeros to the next multiple of 512: 3 bytes get 509 zeros, while 512 bytes and
    // empty data get none, thanks to the outer % 512.
    return data + std::string((512 - data.size() % 512) % 512, '\0');
}

// An entry: its header, then its data in whole blocks.
std::string Entry(const std::string& name, char type, const std::string& data) {
    return Header(name, type, OctalSize(data.size())) + Blocks(data);
}

// Two zero blocks end an archive.
const std::string kEnd(1024, '\0');

// parseoct skips leading characters that are not octal digits, spaces or letters alike, then reads
// digits until a non-octal character or the width: "7777" with width 2 gives 077, and "9x17a5"
// gives 017.
TEST(ParseOct, ReadsTheOctalNumberOfAField) {
    struct TRow {
        const char* name;
        const char* field;
        size_t width;
        uint64_t value;
    } rows[] = {
        {"GNU tar checksum form", "012345\0 ", 8, 012345},
        {"leading spaces and zeros", "  000644 ", 9, 0644},
        {"stops at the width", "7777", 2, 077},
        {"skips non-octal lead, stops at the next", "9x17a5", 6, 017},
        {"no digit", "   ", 3, 0},
        {"size field of 8 GiB - 1", "77777777777\0", 12, 077777777777ull},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A field without any digit reads as 0.
        EXPECT_EQ(parseoct(row.field, row.width), row.value);
    }
}

// The rows show that the first rule that matches wins: paramconfig_fw_upgrade.bin is a param
// config though it contains fw_upgrade, and other_tr069slave_fw_upgrade.bin is not recognised at
// all.
TEST(FileTypeFromName, FirstRuleThatMatchesDecides) {
    struct TRow {
        const char* name;
        bool recognised;
        tE_UpgradeType kind;
    } rows[] = {
        {"krln_fw_upgrade_1.2.bin", true, PLCMGMT_UPGRADE_BINIMAGE},
        {"a_tr069sslcpecert.pem", true, PLCMGMT_UPGRADE_TR069_SSLCPECERT},
        {"a_tr069ssl.cfg", true, PLCMGMT_UPGRADE_TR069_SSLCFG},
        {"x_paramconfig.bin", true, PLCMGMT_UPGRADE_PARAMCONFIG},
        {"mc_bin_upgrade.img", true, PLCMGMT_UPGRADE_MICROCODE},
        {"tr069cfg.img", true, PLCMGMT_UPGRADE_TR069_CFGIMAGE},
        {"tr069bcfg.img", true, PLCMGMT_UPGRADE_TR069B_CFGIMAGE},
        {"vesta_tr069slave_no_diag_fw_upgrade", true, PLCMGMT_UPGRADE_TR069_BINIMAGE},
        {"vesta_tr069slave_xtra_diag.bin", true, PLCMGMT_UPGRADE_TR069_BINIMAGE},
        {"paramconfig_fw_upgrade.bin", true, PLCMGMT_UPGRADE_PARAMCONFIG},
        {"other_tr069slave_fw_upgrade.bin", false, PLCMGMT_UPGRADE_RAW},
        {"readme.txt", false, PLCMGMT_UPGRADE_RAW},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tE_UpgradeType kind = PLCMGMT_UPGRADE_RAW;  // left alone when not recognised
        EXPECT_EQ(getFileTypeFromFilename(row.name, &kind), row.recognised);
        EXPECT_EQ(kind, row.kind);
    }
}

// create_dir accepts a trailing slash, creates missing parents, succeeds on an existing directory,
// and fails when a path component is a regular file.
TEST(CreateDir, CreatesParentsAndAcceptsExisting) {
    TempDir dir;
    EXPECT_TRUE(create_dir(dir.File("a/b/c/")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    EXPECT_TRUE(create_dir(dir.File("a/b")));
    WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(create_dir(dir.File("file/sub")));
}

TEST(Untar, ExtractsMembersOfSeveralKindsInArchiveOrder) {
    TempDir source;
    TempDir target;
    const std::string image = Pattern(1500, 1);  // two full blocks and a partial one
    const std::string exact = Pattern(1024, 2);  // no partial block
    WriteFile(source.File("krln_fw_upgrade.bin"), image);
    WriteFile(source.File("sub/x_paramconfig.bin"), exact);
    WriteFile(source.File("empty.txt"), "");
    // A FIFO is a member that is neither file nor directory; untar must skip it yet still count
    // it.
    ASSERT_EQ(mkfifo(source.File("pipe").c_str(), 0600), 0);
    ASSERT_TRUE(Tar(source.Path(), "-cf package.tar krln_fw_upgrade.bin sub empty.txt pipe"));

    TMemberNames names;
    // Five members: the directory entry sub/ counts as a member of its own, next to the two files,
    // the empty file and the FIFO.
    ASSERT_EQ(Extract(source.File("package.tar"), target.Path(), names), 5);
    // Names come back in archive order, with the trailing slash tar stores on a directory entry.
    EXPECT_EQ(names, (TMemberNames{"krln_fw_upgrade.bin", "sub/", "sub/x_paramconfig.bin", "empty.txt", "pipe"}));
    // 1500 bytes span two full blocks and a 476-byte partial one, while the 1024-byte member ends
    // exactly on a block boundary.
    EXPECT_EQ(ReadFile(target.File("krln_fw_upgrade.bin")), image);
    EXPECT_EQ(ReadFile(target.File("sub/x_paramconfig.bin")), exact);
    EXPECT_TRUE(std::filesystem::is_regular_file(target.File("empty.txt")));
    EXPECT_FALSE(std::filesystem::exists(target.File("pipe")));  // skipped, still counted
}

// Archives as GNU tar writes them in each of its formats: extended headers
// carry a name or a size for the next member and are no members themselves.
TEST(Untar, ExtractsTheFilesOfEveryGnuTarFormat) {
    TempDir source;
    const std::string firmware = Pattern(1300, 4);
    const std::string config = Pattern(300, 5);
    // 120 + 14 = 134 characters, with no slash, so ustar cannot split it; that is why the ustar
    // row lists only longPath.
    const std::string longName = std::string(120, 'n') + "_fw_upgrade.bin";  // past the 100-byte name field
    // 90 + 1 + 60 + 16 = 167 characters; ustar stores the 90-character directory in the prefix
    // field and the remaining 76 characters in the name field.
    const std::string longPath = std::string(90, 'd') + "/" + std::string(60, 'p') + "_paramconfig.bin";
    WriteFile(source.File("fw_upgrade.bin"), firmware);
    WriteFile(source.File("paramconfig.bin"), config);
    WriteFile(source.File(longName), firmware);
    WriteFile(source.File(longPath), config);
    struct TRow {
        const char* name;
        std::string options;
        TMemberNames names;
    } rows[] = {
        {"default", "", {"fw_upgrade.bin", "paramconfig.bin"}},
        {"pax", "--format=pax", {"fw_upgrade.bin", "paramconfig.bin"}},
        {"gnu", "--format=gnu", {"fw_upgrade.bin", "paramconfig.bin"}},
        {"ustar", "--format=ustar", {"fw_upgrade.bin", "paramconfig.bin"}},
        {"v7", "--format=v7", {"fw_upgrade.bin", "paramconfig.bin"}},
        {"gnu, long name", "--format=gnu", {longName, longPath}},
        {"pax, long name", "--format=pax", {longName, longPath}},
        {"ustar, long path split into prefix and name", "--format=ustar", {longPath}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string members;
        for (const std::string& name : row.names)
            members += " '" + name + "'";
        // --no-recursion archives only the names listed, so each row's member list is exactly
        // row.names.
        ASSERT_TRUE(Tar(source.Path(), row.options + " --no-recursion -cf package.tar" + members));
        TempDir target;
        TMemberNames names;
        EXPECT_EQ(Extract(source.File("package.tar"), target.Path(), names), static_cast<int>(row.names.size()));
        EXPECT_EQ(names, row.names);
        for (const std::string& name : row.names)
            EXPECT_EQ(ReadFile(target.File(name)), ReadFile(source.File(name))) << name;
        // Nothing but the members: no file made of an extended header.
        size_t files = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(target.Path()))
            files += entry.is_regular_file() ? 1 : 0;
        // Counting regular files shows that no extended header was written out as a file.
        EXPECT_EQ(files, row.names.size());
    }
}

// Entries written by hand: what other writers, or a hostile package, put
// into headers and extended headers.
TEST(Untar, ReadsExtendedHeadersAndRefusesMalformedOnes) {
    const std::string longName = std::string(200, 'l') + "_fw_upgrade.bin";
    const std::string sparseMap = "1\n0\n3\n";  // what a sparse member's data starts with
    std::string oversized(70000, 'c');  // one valid record, longer than any header needs
    // A pax record is "<length> key=value\n", with the length counting the whole record, digits
    // and newline included; "30 path=krln_fw_upgrade_1.bin\n" is 3 + 5 + 21 + 1 = 30 bytes.
    oversized.replace(0, 14, "70000 comment=");
    // The last byte becomes the record's newline, so the record is valid and is refused only
    // because of its size.
    oversized.back() = '\n';
    struct TRow {
        const char* name;
        std::string archive;
        TMemberNames names;       // empty: refused
        std::string firstMember;  // the first member's content when extracted
    } rows[] = {
        // Accepted.
        {"type NUL is a file (old tar)", Entry("a.bin", '\0', "abc") + kEnd, {"a.bin"}, "abc"},
        {"pax path names the next member",
         Entry("./PaxHeaders/x", 'x', "30 path=krln_fw_upgrade_1.bin\n") + Entry("short", '0', "abc") + kEnd,
         {"krln_fw_upgrade_1.bin"}, "abc"},
        {"pax size overrides the header's",
         Entry("./PaxHeaders/x", 'x', "11 size=70\n") + Header("a.bin", '0', OctalSize(0)) +
             Blocks(std::string(70, 'z')) + kEnd,
         {"a.bin"}, std::string(70, 'z')},
        {"pax path applies to one member only",
         Entry("x", 'x', "12 path=b.c\n") + Entry("a", '0', "1") + Entry("d", '0', "2") + kEnd, {"b.c", "d"}, "1"},
        {"pax records that are not for us are skipped",
         Entry("x", 'x', "13 mtime=1.5\n12 uid=1000\n") + Entry("a", '0', "1") + kEnd, {"a"}, "1"},
        {"global header skipped", Entry("g", 'g', "12 path=b.c\n") + Entry("a", '0', "1") + kEnd, {"a"}, "1"},
        {"GNU long name", Entry("././@LongLink", 'L', longName + '\0') + Entry("short", '0', "abc") + kEnd,
         {longName}, "abc"},
        {"GNU long link name skipped", Entry("././@LongLink", 'K', "target") + Entry("a", '0', "1") + kEnd, {"a"},
         "1"},
        {"base-256 size",
         Header("a.bin", '0', std::string("\x80\0\0\0\0\0\0\0\0\0\0\x03", 12)) + Blocks("abc") + kEnd, {"a.bin"},
         "abc"},
        {"prefix and name joined", Header("b.bin", '0', OctalSize(1), "pre/fix") + Blocks("1") + kEnd,
         {"pre/fix/b.bin"}, "1"},

        // Refused.
        {"pax record longer than the header", Entry("x", 'x', "99 path=a\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax record shorter than its own length field", Entry("x", 'x', "2 path=a\n") + Entry("a", '0', "1") + kEnd,
         {}, ""},
        {"pax record without length", Entry("x", 'x', "path=abc\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax length without space", Entry("x", 'x', "10path=ab\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax length beyond any number",
         Entry("x", 'x', "99999999999999999999999 path=a\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax record not ended by a newline", Entry("x", 'x', "10 path=ab") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax record without '='", Entry("x", 'x', "9 pathab\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax size not a number", Entry("x", 'x', "11 size=1x\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax size beyond 64 bits",
         Entry("x", 'x', "32 size=99999999999999999999999\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax path with a NUL", Entry("x", 'x', std::string("12 path=a\0b\n", 12)) + Entry("a", '0', "1") + kEnd,
         {}, ""},
        {"pax path leading outside", Entry("x", 'x', "14 path=../ab\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax path absolute", Entry("x", 'x', "16 path=/etc/ab\n") + Entry("a", '0', "1") + kEnd, {}, ""},
        {"pax sparse member",
         Entry("x", 'x', "22 GNU.sparse.major=1\n") + Entry("a_fw_upgrade", '0', sparseMap) + kEnd, {}, ""},
        {"extended header larger than any name", Entry("x", 'x', oversized) + Entry("a", '0', "1") + kEnd, {}, ""},
        {"extended header cut short", Header("x", 'x', OctalSize(600)) + Blocks("12 path=b.c\n"), {}, ""},
        {"extended header with no member after it", Entry("x", 'x', "12 path=b.c\n") + kEnd, {}, ""},
        {"GNU long name of 512 characters",
         Entry("././@LongLink", 'L', std::string(512, 'n') + '\0') + Entry("a", '0', "1") + kEnd, {}, ""},
        {"GNU long name leading outside", Entry("././@LongLink", 'L', std::string("../x\0", 5)) + Entry("a", '0', "1") + kEnd,
         {}, ""},
        {"negative base-256 size",
         Header("a", '0', std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xfd", 12)) + Blocks("abc") + kEnd,
         {}, ""},
        {"base-256 size beyond 64 bits",
         Header("a", '0', std::string("\x80\0\x01\0\0\0\0\0\0\0\0\x03", 12)) + Blocks("abc") + kEnd, {}, ""},
        {"unknown entry type", Entry("a_fw_upgrade.bin", 'V', "abc") + kEnd, {}, ""},
        {"GNU sparse entry", Entry("a_fw_upgrade.bin", 'S', "abc") + kEnd, {}, ""},
    };
    TempDir source;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(source.File("crafted.tar"), row.archive);
        TempDir target;
        TMemberNames names;
        // A refused archive yields 0 members, even when a valid member follows the bad header.
        EXPECT_EQ(Extract(source.File("crafted.tar"), target.Path(), names), static_cast<int>(row.names.size()));
        // For refused rows, names is not checked.
        if (row.names.empty())
            continue;
        EXPECT_EQ(names, row.names);
        // Only the first member's content is compared: for example the 70 bytes that the pax size
        // enforces over the header's size of 0.
        EXPECT_EQ(ReadFile(target.File(row.names.front())), row.firstMember);
    }
}

TEST(Untar, CreatesTheParentOfAMemberWithoutDirectoryEntry) {
    TempDir source;
    TempDir target;
    WriteFile(source.File("deep/er/file.bin"), "abc");
    ASSERT_TRUE(Tar(source.Path(), "--no-recursion -cf package.tar deep/er/file.bin"));
    TMemberNames names;
    ASSERT_EQ(Extract(source.File("package.tar"), target.Path(), names), 1);
    EXPECT_EQ(ReadFile(target.File("deep/er/file.bin")), "abc");
}

// Damaged packages: nothing is returned as members.
TEST(Untar, RefusesDamagedArchives) {
    TempDir source;
    WriteFile(source.File("krln_fw_upgrade.bin"), Pattern(1500, 3));
    ASSERT_TRUE(Tar(source.Path(), "-cf good.tar krln_fw_upgrade.bin"));
    const std::string good = ReadFile(source.File("good.tar"));

    // The base-256 row \x80 … \x03 reads as 3, the top bit marking the form; in the rows above,
    // \x01 at byte 2 is worth 256 to the power 9, which is 2^72, and all-\xff ending in \xfd is -3
    // in two's complement.
    std::string badChecksum = good;
    badChecksum[0] = 'K';  // the name changes, the stored checksum does not
    // 1500 bytes take three data blocks, 1536 bytes; this cuts the archive after 700 of them.
    std::string cutInData = good.substr(0, 512 + 700);
    std::string cutInHeader = good.substr(0, 300);
    // Header plus the three data blocks, complete, but without the two zero blocks that end an
    // archive.
    std::string noEndBlocks = good.substr(0, 512 * 4);  // header and three data blocks, no end

    struct TRow {
        const char* name;
        // A reference to the strings above, which outlive rows.
        const std::string& bytes;
    } rows[] = {
        {"wrong header checksum", badChecksum},
        {"data block cut short", cutInData},
        {"header cut short", cutInHeader},
        {"no end-of-archive blocks", noEndBlocks},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir target;
        WriteFile(source.File("bad.tar"), row.bytes);
        TMemberNames names;
        EXPECT_EQ(Extract(source.File("bad.tar"), target.Path(), names), 0);
    }
}

// A member must not be written outside the extraction directory, and a
// package is no means to create links: such packages are refused whole.
TEST(Untar, RefusesMembersThatLeadOutside) {
    TempDir work;
    WriteFile(work.File("src/inner/a_paramconfig.bin"), "archived");
    WriteFile(work.File("src/victim"), "archived");
    // A symbolic link that points outside any extraction directory.
    std::filesystem::create_symlink("/etc/passwd", work.File("src/inner/link"));
    // GNU tar stores the second name of the same inode, inner/hard, as a hard-link entry naming
    // victim.
    std::filesystem::create_hard_link(work.File("src/victim"), work.File("src/inner/hard"));
    const std::string inner = work.File("src/inner");
    ASSERT_TRUE(Tar(inner, "-P -cf ../absolute.tar " + work.File("src/victim")));
    ASSERT_TRUE(Tar(inner, "-P -cf ../dotdot.tar a_paramconfig.bin ../victim"));
    ASSERT_TRUE(Tar(inner, "-cf ../symlink.tar link"));
    ASSERT_TRUE(Tar(work.File("src"), "-cf hardlink.tar victim inner/hard"));
    // Rewritten after archiving: if extraction overwrote it, its content would change back to
    // "archived".
    WriteFile(work.File("src/victim"), "user's own");  // what must survive

    for (const char* package : {"absolute.tar", "dotdot.tar", "symlink.tar", "hardlink.tar"}) {
        SCOPED_TRACE(package);
        const std::string target = work.File(std::string("out/") + package + ".d");
        std::filesystem::create_directories(target);
        TMemberNames names;
        // Refused whole, so even dotdot.tar, which also holds the valid a_paramconfig.bin, yields
        // 0.
        EXPECT_EQ(Extract(work.File(std::string("src/") + package), target, names), 0);
        EXPECT_EQ(ReadFile(work.File("src/victim")), "user's own");
        // From out/dotdot.tar.d, ../victim would land at work/out/victim, so this file must not
        // exist.
        EXPECT_FALSE(std::filesystem::exists(work.File("out/victim")));
        EXPECT_FALSE(std::filesystem::is_symlink(target + "/link"));
    }
}

// Ten members are the limit: an archive with eleven is refused whole with 0, not cut down to ten.
TEST(Untar, AcceptsTenMembersAndRefusesEleven) {
    TempDir source;
    std::string members;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "m" + std::to_string(i);
        WriteFile(source.File(name), name);
        if (i < 10)
            members += " " + name;
    }
    ASSERT_TRUE(Tar(source.Path(), "-cf ten.tar" + members));
    ASSERT_TRUE(Tar(source.Path(), "-cf eleven.tar" + members + " m10"));
    // Their extended headers are no members: they do not count.
    ASSERT_TRUE(Tar(source.Path(), "--format=pax -cf ten-pax.tar" + members));
    // In the pax archives, each member may bring an extended header; these are not counted, so ten
    // members still give ten.
    ASSERT_TRUE(Tar(source.Path(), "--format=pax -cf eleven-pax.tar" + members + " m10"));
    struct TRow {
        const char* package;
        int members;
    } rows[] = {{"ten.tar", 10}, {"eleven.tar", 0}, {"ten-pax.tar", 10}, {"eleven-pax.tar", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.package);
        TempDir target;
        TMemberNames names;
        EXPECT_EQ(Extract(source.File(row.package), target.Path(), names), row.members);
    }
}

}  // namespace
