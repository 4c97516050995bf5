// Reading firmware packages: archives made by GNU tar in the test, broken
// and hostile ones included.
#include "upgrade_tar.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using plctest::ReadFile;
using plctest::TempDir;

// Creates any missing parent directories first, so nested paths such as "sub/x_paramconfig.bin"
// can be written; binary mode keeps every byte as given, NULs included.
void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Gives reproducible bytes that differ by position and seed: byte i is (7i + seed) mod 251, so
// seed 1 yields 1, 8, 15 and so on. The sequence repeats every 251 bytes, which does not divide
// the 512-byte tar block, so a data block written at the wrong offset would change the content and
// fail the comparison.
std::string Pattern(size_t octets, int seed) {
    std::string bytes(octets, '\0');
    for (size_t i = 0; i < octets; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) % 251);
    return bytes;
}

// Runs tar in directory; true on exit status 0.
bool Tar(const std::string& directory, const std::string& arguments) {
    // Only the directory is quoted; the arguments are pasted unquoted so the shell splits them
    // into tar options and member names, and tar's error output is discarded. std::system gives 0
    // only when the whole command line exits with status 0.
    const std::string command = "cd '" + directory + "' && tar " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// untar of package into directory.
int Extract(const std::string& package, const std::string& directory, TMemberNames& names) {
    // Returns -1 when the package cannot be opened, so a missing file is told apart from an
    // archive that yields no members.
    FILE* file = std::fopen(package.c_str(), "rb");
    if (file == nullptr)
        return -1;
    // untar gets both the open stream and the path, fills names and returns the member count; the
    // stream is closed here afterwards whatever the count.
    const int members = untar(file, package.c_str(), directory, names);
    std::fclose(file);
    return members;
}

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
        // The width is passed apart from the text because a field can hold embedded NULs, as in
        // the checksum row. Traced on the rows: "7777" with width 2 reads only "77", which is 63;
        // "9x17a5" skips the leading 9 and x, reads "17" and stops at 'a', giving 15; blanks alone
        // give 0.
        EXPECT_EQ(parseoct(row.field, row.width), row.value);
    }
}

// The rows pin which type wins when a name carries several markers: a name holding both
// paramconfig and fw_upgrade becomes PARAMCONFIG, a tr069slave name starting with vesta_ becomes
// TR069_BINIMAGE, and a tr069slave name with another prefix is not recognised at all, even though
// it also contains fw_upgrade.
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
        // The return value says whether the name was recognised; on false the kind must still be
        // the RAW value set above, so an unrecognised name writes nothing to it.
        EXPECT_EQ(getFileTypeFromFilename(row.name, &kind), row.recognised);
        EXPECT_EQ(kind, row.kind);
    }
}

TEST(CreateDir, CreatesParentsAndAcceptsExisting) {
    TempDir dir;
    // The trailing slash is accepted and all three levels are created in one call.
    EXPECT_TRUE(create_dir(dir.File("a/b/c/")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("a/b/c")));
    // A directory that already exists counts as success, not as an error.
    EXPECT_TRUE(create_dir(dir.File("a/b")));
    WriteFile(dir.File("file"), "x");
    // "file" is a regular file, so no directory can be made beneath it and the call reports
    // failure.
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
    // The FIFO gives the archive a member that is neither a regular file nor a directory.
    ASSERT_EQ(mkfifo(source.File("pipe").c_str(), 0600), 0);
    // Archiving the directory "sub" makes tar store an entry for the directory itself before its
    // file, which is why five names are expected for four arguments.
    ASSERT_TRUE(Tar(source.Path(), "-cf package.tar krln_fw_upgrade.bin sub empty.txt pipe"));

    TMemberNames names;
    // The count includes the directory entry and the FIFO; names keep archive order.
    ASSERT_EQ(Extract(source.File("package.tar"), target.Path(), names), 5);
    EXPECT_EQ(names, (TMemberNames{"krln_fw_upgrade.bin", "sub/", "sub/x_paramconfig.bin", "empty.txt", "pipe"}));
    EXPECT_EQ(ReadFile(target.File("krln_fw_upgrade.bin")), image);
    EXPECT_EQ(ReadFile(target.File("sub/x_paramconfig.bin")), exact);
    EXPECT_TRUE(std::filesystem::is_regular_file(target.File("empty.txt")));
    EXPECT_FALSE(std::filesystem::exists(target.File("pipe")));  // skipped, still counted
}

TEST(Untar, CreatesTheParentOfAMemberWithoutDirectoryEntry) {
    TempDir source;
    TempDir target;
    WriteFile(source.File("deep/er/file.bin"), "abc");
    // With --no-recursion and only the file's path, the archive has no entries for deep/ or
    // deep/er/, so untar must make both directories itself before writing the file.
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

    std::string badChecksum = good;
    badChecksum[0] = 'K';  // the name changes, the stored checksum does not
    // The header plus 700 data bytes: one full data block and part of the second of the three that
    // 1500 bytes need.
    std::string cutInData = good.substr(0, 512 + 700);
    // Shorter than one 512-byte header block.
    std::string cutInHeader = good.substr(0, 300);
    std::string noEndBlocks = good.substr(0, 512 * 4);  // header and three data blocks, no end

    struct TRow {
        const char* name;
        // Binds to the named strings above, which live until the loop ends.
        const std::string& bytes;
    } rows[] = {
        {"wrong header checksum", badChecksum},
        {"data block cut short", cutInData},
        {"header cut short", cutInHeader},
        {"no end-of-archive blocks", noEndBlocks},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh target per row, so files left by one damaged archive cannot affect the next row.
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
    std::filesystem::create_symlink("/etc/passwd", work.File("src/inner/link"));
    std::filesystem::create_hard_link(work.File("src/victim"), work.File("src/inner/hard"));
    const std::string inner = work.File("src/inner");
    // -P keeps the leading slash, so the member's name is the absolute path of src/victim;
    // extracting it would overwrite the file checked below.
    ASSERT_TRUE(Tar(inner, "-P -cf ../absolute.tar " + work.File("src/victim")));
    // -P also keeps "../victim" as given; a harmless member comes first, so passing needs the
    // whole package refused, not just the bad member skipped.
    ASSERT_TRUE(Tar(inner, "-P -cf ../dotdot.tar a_paramconfig.bin ../victim"));
    // The symlink member points at an absolute path outside any target.
    ASSERT_TRUE(Tar(inner, "-cf ../symlink.tar link"));
    // Given victim and then a second name for the same inode, tar stores inner/hard as a hard-link
    // entry to victim.
    ASSERT_TRUE(Tar(work.File("src"), "-cf hardlink.tar victim inner/hard"));
    WriteFile(work.File("src/victim"), "user's own");  // what must survive

    for (const char* package : {"absolute.tar", "dotdot.tar", "symlink.tar", "hardlink.tar"}) {
        SCOPED_TRACE(package);
        // Each package gets its own target one level under out/, so a "../victim" member extracted
        // there would land at out/victim, which the check below looks for.
        const std::string target = work.File(std::string("out/") + package + ".d");
        std::filesystem::create_directories(target);
        TMemberNames names;
        EXPECT_EQ(Extract(work.File(std::string("src/") + package), target, names), 0);
        EXPECT_EQ(ReadFile(work.File("src/victim")), "user's own");
        EXPECT_FALSE(std::filesystem::exists(work.File("out/victim")));
        EXPECT_FALSE(std::filesystem::is_symlink(target + "/link"));
    }
}

TEST(Untar, AcceptsTenMembersAndRefusesEleven) {
    TempDir source;
    std::string members;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "m" + std::to_string(i);
        WriteFile(source.File(name), name);
        if (i < 10)
            members += " " + name;
    }
    // ten.tar holds m0 to m9; eleven.tar below adds m10.
    ASSERT_TRUE(Tar(source.Path(), "-cf ten.tar" + members));
    ASSERT_TRUE(Tar(source.Path(), "-cf eleven.tar" + members + " m10"));
    struct TRow {
        const char* package;
        int members;
    } rows[] = {{"ten.tar", 10}, {"eleven.tar", 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.package);
        TempDir target;
        TMemberNames names;
        EXPECT_EQ(Extract(source.File(row.package), target.Path(), names), row.members);
    }
}

}  // namespace
