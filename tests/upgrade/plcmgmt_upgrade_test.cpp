// Firmware upgrade end to end: images and packages loaded into plcsim over a
// veth pair; plcsim joins the blocks it received into files, which must be
// the files sent, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "plcmgmt.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"
#include "upgrade/upgrade_transfer.h"

namespace {

using plctest::ReadFile;
using plctest::ScopedChdir;
using plctest::SimSession;
using plctest::TempDir;

// Device addresses for SimSession::Open: tests that need exact payloads open kRemote with the
// extra argument 1, the others open kLocal under MMV 2.
constexpr const char* kLocal = "02:00:00:00:00:01";
constexpr const char* kRemote = "02:00:00:00:00:02";
// The request type that SeenRequests decodes; every count, and every skip passed to SeenRequests,
// refers to entries of this type only.
constexpr unsigned short kUpgradeRequest = 0xA050;

// One upgrade request as plcsim logged it.
struct TSeenRequest {
    // 2 starts a load and carries the kind's name as data; 4 carries one numbered block. block
    // stays 0 for starts.
    unsigned command = 0;
    unsigned block = 0;
    std::string data;

    // The defaulted comparison lets EXPECT_EQ compare whole vectors of requests, with data
    // compared byte for byte.
    bool operator==(const TSeenRequest&) const = default;
};

// gtest prints this when an expectation fails; it gives only the data's size, since the data are
// binary patterns.
std::ostream& operator<<(std::ostream& out, const TSeenRequest& seen) {
    return out << "{command " << seen.command << ", block " << seen.block << ", " << seen.data.size() << " bytes}";
}

// For example, Start("binimage") is {2, 0, "binimage"}, as plcsim logs the start of a binimage
// load.
TSeenRequest Start(const std::string& kind) {
    return {2, 0, kind};
}
TSeenRequest Block(unsigned number, const std::string& data) {
    return {4, number, data};
}

// Two hex digits per byte; a trailing odd digit is dropped, so "0a0" gives the single byte 0x0a.
// std::stoi throws on a pair that is not hex.
std::string BytesOfHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// The requests logged since the first skip ones; big-endian fields, and
// under MMV 2 the host's zero padding behind the data.
std::vector<TSeenRequest> SeenRequests(const SimSession& session, size_t skip = 0) {
    std::vector<TSeenRequest> seen;
    const auto requests = session.Requests(kUpgradeRequest);
    for (size_t i = skip; i < requests.size(); ++i) {
        // A payload missing from the log turns into an empty string, and then the first u16 throws
        // from payload.at.
        const std::string payload = BytesOfHex(requests[i].value("payload", ""));
        // Reads a big-endian 16-bit field: the bytes 0x01 0xF4 give 500. payload.at throws
        // out_of_range when the payload is too short.
        auto u16 = [&payload](size_t at) {
            return static_cast<unsigned>(static_cast<uint8_t>(payload.at(at)) << 8 | static_cast<uint8_t>(payload.at(at + 1)));
        };
        TSeenRequest request;
        // Byte 0 is skipped; the length is at offset 1 and the command at offset 3. A block
        // request puts its number at 5 and its data at 7, other requests put their data at 5. The
        // length cuts off any padding, and substr clamps when fewer bytes remain.
        const unsigned length = u16(1);
        request.command = u16(3);
        const size_t dataAt = request.command == 4 ? 7 : 5;
        if (request.command == 4)
            request.block = u16(5);
        request.data = payload.substr(dataAt, length);
        seen.push_back(request);
    }
    return seen;
}

// Deterministic bytes that differ by seed; for seed 1, bytes 0 and 1 are 31 and 44.
std::string Pattern(size_t octets, int seed) {
    std::string bytes(octets, '\0');
    for (size_t i = 0; i < octets; ++i)
        bytes[i] = static_cast<char>((i * 13 + static_cast<size_t>(seed) * 31) % 256);
    return bytes;
}

// Creates the parent directories first, so nested names such as extra/tr069cfg.img work; the
// temporary stream is closed by the end of the statement.
void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Runs tar through the shell inside directory, with stderr discarded; true only on exit status 0.
bool Tar(const std::string& directory, const std::string& arguments) {
    const std::string command = "cd '" + directory + "' && tar " + arguments + " 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// rfind with position 0 is a prefix test; the set is compared before and after a package load to
// show that the load removed its extraction directory.
std::set<std::string> ExtractionDirectories() {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(P_tmpdir))
        if (entry.path().filename().string().rfind("plcmgmt-package-", 0) == 0)
            found.insert(entry.path().string());
    return found;
}

struct TImageRow {
    const char* name;
    size_t octets;
    tE_UpgradeType kind;
    const char* kindName;
    // Sends the row through plcmgmt_upgrade_paramconfig_oldFWversions instead of plcmgmt_upgrade;
    // its table row expects the start name paramconfig00 and no trailing empty block.
    bool oldParamConfig;
    std::vector<size_t> blockOctets;  // blocks 1, 2, ... in order
};

// Each row loads a different kind, so that plcsim keeps every image apart.
const TImageRow kImageRows[] = {
    {"1024 bytes: two full blocks and an empty one", 1024, PLCMGMT_UPGRADE_BINIMAGE, "binimage", false, {512, 512, 0}},
    {"100 bytes: one partial block", 100, PLCMGMT_UPGRADE_MICROCODE, "microcode", false, {100}},
    {"1500 bytes", 1500, PLCMGMT_UPGRADE_NULLBINIMAGE, "nullbinimage", false, {512, 512, 476}},
    {"empty file: one empty block", 0, PLCMGMT_UPGRADE_RAW, "raw", false, {0}},
    {"1024 bytes for older firmware: no empty block", 1024, PLCMGMT_UPGRADE_PARAMCONFIG, "paramconfig00", true,
     {512, 512}},
};

// Loads every row in one session and checks the requests each load logged; only after the network
// stops does it check the files plcsim joined, regenerating each image from the same seed, so row
// k is always Pattern(octets, k).
TEST(PlcmgmtUpgradeSim, ImagesArriveWholeInTheirBlocks) {
    SimSession session;
    TempDir files;
    ASSERT_TRUE(session.Open(kRemote, SimSession::kDefaultDevicePassword, 1));  // encrypted, exact payloads
    int seed = 0;
    for (const TImageRow& row : kImageRows) {
        SCOPED_TRACE(row.name);
        const std::string image = Pattern(row.octets, ++seed);
        const std::string path = files.File(row.kindName);
        WriteFile(path, image);
        // Count of upgrade requests logged so far, so that SeenRequests compares only the requests
        // of this row's load.
        const size_t before = session.Requests(kUpgradeRequest).size();

        tS_UpgradeErrorInfo error{};
        const unsigned char loaded = row.oldParamConfig ? plcmgmt_upgrade_paramconfig_oldFWversions(path.c_str(), &error)
                                                        : plcmgmt_upgrade(path.c_str(), row.kind, &error);
        EXPECT_EQ(loaded, 1) << error.code << " " << error.text;

        // Expected sequence: one start, then blocks numbered from 1, each a slice of the image;
        // for 1500 bytes the slices are [0,512), [512,1024) and [1024,1500), 476 bytes, and for
        // 1024 bytes the third slice is substr(1024, 0), the empty block.
        std::vector<TSeenRequest> expected{Start(row.kindName)};
        size_t at = 0;
        for (size_t i = 0; i < row.blockOctets.size(); ++i) {
            expected.push_back(Block(static_cast<unsigned>(i + 1), image.substr(at, row.blockOctets[i])));
            at += row.blockOctets[i];
        }
        EXPECT_EQ(SeenRequests(session, before), expected);
    }
    // The joined files are read only after Stop returns 0, and each kind's file is named after
    // kindName under UpgradeDir.
    ASSERT_EQ(session.Network().Stop(), 0);
    seed = 0;
    for (const TImageRow& row : kImageRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadFile(session.Network().UpgradeDir() + "/" + row.kindName), Pattern(row.octets, ++seed));
    }
}

// The callback lambda captures nothing, so what it sees is kept in statics; clear() resets them in
// case the test runs more than once in one process.
TEST(PlcmgmtUpgradeSim, ProgressReachesTheRegisteredCallback) {
    static std::vector<std::pair<uint32_t, uint32_t>> calls;
    static std::string fileName;
    calls.clear();
    SimSession session;
    TempDir files;
    ASSERT_TRUE(session.Open(kLocal));  // MMV 2
    WriteFile(files.File("image"), Pattern(1024, 9));

    plcmgmt_set_upgrade_progress_callback([](const char* name, uint32_t sent, uint32_t total) {
        fileName = name;
        calls.emplace_back(sent, total);
    });
    tS_UpgradeErrorInfo error{};
    EXPECT_EQ(plcmgmt_upgrade(files.File("image").c_str(), PLCMGMT_UPGRADE_BINIMAGE, &error), 1);
    // The second load runs after the callback is set to nullptr and must add no calls. The four
    // expected calls all come from the first load: 1024 bytes make two full blocks plus the empty
    // one, so sent runs 0 to 3 out of a total of 3.
    plcmgmt_set_upgrade_progress_callback(nullptr);
    EXPECT_EQ(plcmgmt_upgrade(files.File("image").c_str(), PLCMGMT_UPGRADE_BINIMAGE, &error), 1);

    using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(calls, (Calls{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    // The callback gets the path exactly as it was passed to plcmgmt_upgrade.
    EXPECT_EQ(fileName, files.File("image"));
}

// Failures before and during the transfer reach the caller as code and text.
TEST(PlcmgmtUpgradeSim, FailuresReachTheErrorInfo) {
    SimSession session;
    TempDir files;
    ASSERT_TRUE(session.Open(kLocal));

    // Block numbers are 16 bits: 65,535 blocks of 512 bytes at most, or the
    // adapter would get the first blocks overwritten by the last.
    std::ofstream(files.File("huge")).close();
    // This makes 65,535 full blocks of zeros. Under the normal form an exact multiple of 512 also
    // needs a trailing empty block, as the 1024-byte row shows, so its number would have to be
    // 65,536, and the file is refused.
    std::filesystem::resize_file(files.File("huge"), size_t{65535} * 512);
    std::filesystem::create_directory(files.File("directory"));
    WriteFile(files.File("image"), Pattern(600, 1));

    struct TRow {
        const char* name;
        std::string path;
        // kind is an int rather than the enum so that a row can hold 14, a kind above the largest
        // known one; it is cast only at the call.
        int kind;
        const char* text;
    } rows[] = {
        {"missing file", files.File("missing"), PLCMGMT_UPGRADE_BINIMAGE, "File not found"},
        {"a directory", files.File("directory"), PLCMGMT_UPGRADE_BINIMAGE, "File not found"},
        {"kind above 13", files.File("image"), 14, "File not found"},
        {"too many blocks to number", files.File("huge"), PLCMGMT_UPGRADE_BINIMAGE, "File too large"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        tS_UpgradeErrorInfo error{};
        EXPECT_EQ(plcmgmt_upgrade(row.path.c_str(), static_cast<tE_UpgradeType>(row.kind), &error), 0);
        EXPECT_EQ(error.code, 1);
        EXPECT_STREQ(error.text, row.text);
    }
    // None of the refused calls may have sent even a start request to plcsim.
    EXPECT_TRUE(session.Requests(kUpgradeRequest).empty());

    // The adapter refuses an unknown kind with a message: the message makes
    // code 5 and ends the upgrade.
    tS_UpgradeErrorInfo error{};
    EXPECT_FALSE(FwUpgradeStart("firmware", &error));
    EXPECT_EQ(error.code, 5);
    EXPECT_STREQ(error.text, "unknown image kind");
}

// Loads a tar package holding three known images, a text file and a subdirectory; the expected
// start order puts the firmware last, although it is first in the archive, and readme.txt starts
// nothing.
TEST(PlcmgmtUpgradeSim, PackageMembersLoadInTwoPassesFromAPrivateDirectory) {
    SimSession session;
    ASSERT_TRUE(session.Open(kLocal));
    TempDir source;
    const std::string firmware = Pattern(1500, 1);
    const std::string params = Pattern(700, 2);
    const std::string microcode = Pattern(513, 3);
    const std::string tr069 = Pattern(1024, 4);
    WriteFile(source.File("krln_fw_upgrade_2.0.bin"), firmware);
    WriteFile(source.File("board_paramconfig.bin"), params);
    WriteFile(source.File("readme.txt"), "not an image");
    WriteFile(source.File("mc_bin_upgrade.img"), microcode);
    WriteFile(source.File("extra/tr069cfg.img"), tr069);
    ASSERT_TRUE(Tar(source.Path(),
                    "-cf package.crv krln_fw_upgrade_2.0.bin board_paramconfig.bin readme.txt mc_bin_upgrade.img extra"));

    // A file of the user's that shares a member's name stays as it was.
    TempDir working;
    // A file in the current directory with the same name as a package member; after the load it
    // must be unchanged and must be the only entry in that directory.
    WriteFile(working.File("krln_fw_upgrade_2.0.bin"), "the user's own file");
    const auto extractionDirsBefore = ExtractionDirectories();
    tS_UpgradeErrorInfo error{};
    {
        // The scope ends before the checks, so the current directory is restored before they run.
        ScopedChdir inWorking(working.Path());
        EXPECT_EQ(plcmgmt_upgrade_crv(source.File("package.crv").c_str(), &error), 1) << error.code << error.text;
    }
    EXPECT_EQ(ReadFile(working.File("krln_fw_upgrade_2.0.bin")), "the user's own file");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(working.Path()), {}), 1);
    // No directory with the plcmgmt-package- prefix may be left behind in the temporary directory.
    EXPECT_EQ(ExtractionDirectories(), extractionDirsBefore);

    std::vector<std::string> starts;
    for (const TSeenRequest& seen : SeenRequests(session))
        if (seen.command == 2)
            starts.push_back(seen.data);
    EXPECT_EQ(starts, (std::vector<std::string>{"paramconfig00", "microcode", "tr069_cfgimage", "binimage"}));

    ASSERT_EQ(session.Network().Stop(), 0);
    const std::string received = session.Network().UpgradeDir() + "/";
    // The microcode is 513 bytes, one full block plus one byte, and it must still arrive whole.
    EXPECT_EQ(ReadFile(received + "binimage"), firmware);
    EXPECT_EQ(ReadFile(received + "paramconfig00"), params);
    EXPECT_EQ(ReadFile(received + "microcode"), microcode);
    EXPECT_EQ(ReadFile(received + "tr069_cfgimage"), tr069);
}

// The test entries: the faulty sequence, then a package whose firmware is
// cut to half its full blocks.
TEST(PlcmgmtUpgradeSim, TestEntriesSendTheirFaultySequences) {
    SimSession session;
    ASSERT_TRUE(session.Open(kLocal));
    TempDir source;
    const std::string firmware = Pattern(2100, 5);  // four full blocks, 52 bytes rest
    WriteFile(source.File("krln_fw_upgrade.bin"), firmware);
    ASSERT_TRUE(Tar(source.Path(), "-cf package.crv krln_fw_upgrade.bin"));

    tS_UpgradeErrorInfo error{};
    EXPECT_EQ(plcmgmt_upgrade_test_crv(source.File("package.crv").c_str(), PLCMGMT_UPGRADE_BINIMAGE, 50, &error), 1);
    const auto seen = SeenRequests(session);
    // Seven requests: the three of the faulty sequence, then the package's start and its three
    // blocks.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], Start("binimage"));
    EXPECT_EQ(seen[1].block, 1u);
    EXPECT_EQ(seen[1].data.size(), 512u);
    EXPECT_NE(seen[1].data.substr(0, 16), std::string(16, '\0'));
    // The faulty sequence repeats block number 1, this time carrying the first 100 bytes of the
    // data that block 1 already had.
    EXPECT_EQ(seen[2], Block(1, seen[1].data.substr(0, 100)));
    EXPECT_EQ(seen[3], Start("binimage"));
    EXPECT_EQ(seen[4], Block(1, firmware.substr(0, 512)));
    EXPECT_EQ(seen[5], Block(2, firmware.substr(512, 512)));
    EXPECT_EQ(seen[6], Block(3, firmware.substr(1024, 52)));  // the rest's size, from where sending stopped

    // The second form: the same sequence with the longer pattern.
    error = {};
    EXPECT_EQ(plcmgmt_upgrade_send_bad_pkt_tisa(&error), 1);
    // Skips the seven requests above, so only the three of this call are decoded.
    const auto tisa = SeenRequests(session, seen.size());
    ASSERT_EQ(tisa.size(), 3u);
    EXPECT_NE(tisa[1].data.substr(16, 16), std::string(16, '\0'));  // the longer pattern

    // Percentage 0: every full block, no last block, and a failure.
    error = {};
    EXPECT_EQ(plcmgmt_upgrade_test_crv(source.File("package.crv").c_str(), PLCMGMT_UPGRADE_BINIMAGE, 0, &error), 0);
    const auto cut = SeenRequests(session, seen.size() + tisa.size());
    // The three faulty requests, one start, and all four full blocks; the 52-byte rest is never
    // sent and the call returns 0.
    ASSERT_EQ(cut.size(), 3u + 1u + 4u);
    EXPECT_EQ(cut.back(), Block(4, firmware.substr(1536, 512)));
}

// Packages refused before anything is sent: no session needed.
TEST(PlcmgmtUpgradeCrv, RefusedPackages) {
    TempDir work;
    WriteFile(work.File("src/krln_fw_upgrade.bin"), "firmware");
    WriteFile(work.File("victim"), "archived");
    // With -P, tar keeps ../victim and the absolute path as they are in the archive; because it
    // runs in src, ../dotdot.crv is written into work.
    ASSERT_TRUE(Tar(work.File("src"), "-P -cf ../dotdot.crv krln_fw_upgrade.bin ../victim"));
    ASSERT_TRUE(Tar(work.File("src"), "-P -cf ../absolute.crv " + work.File("victim")));
    // victim is rewritten after it is archived, so any extraction that reached it would show up as
    // a change in its content.
    WriteFile(work.File("victim"), "user's own");
    std::string corrupt = ReadFile(work.File("dotdot.crv"));
    // Changes a byte of the first header's name, so that header's stored checksum no longer
    // matches.
    corrupt[1] = 'X';
    WriteFile(work.File("corrupt.crv"), corrupt);
    // Two zero blocks only: the end-of-archive marker, with no member before it.
    WriteFile(work.File("empty.crv"), std::string(1024, '\0'));
    // Members, but none whose name says what kind of image it is.
    WriteFile(work.File("src/readme.txt"), "release notes");
    WriteFile(work.File("src/docs/fw_notes.txt"), "more notes");
    // docs/fw_notes.txt contains "fw" but matches none of the image names, and readme.txt matches
    // nothing either.
    ASSERT_TRUE(Tar(work.File("src"), "-cf ../unknown.crv readme.txt docs"));

    struct TRow {
        const char* package;
        const char* text;
    } rows[] = {
        {"missing.crv", "Cannot open crv file"}, {"dotdot.crv", "Cannot read crv file"},
        {"absolute.crv", "Cannot read crv file"}, {"corrupt.crv", "Cannot read crv file"},
        {"empty.crv", "Cannot read crv file"},
        {"unknown.crv", "Cannot read crv file: no member is a known image"},
    };
    // Every refusal must leave behind no plcmgmt-package- directory and must not touch victim,
    // whatever the failure step.
    const auto extractionDirsBefore = ExtractionDirectories();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.package);
        tS_UpgradeErrorInfo error{};
        EXPECT_EQ(plcmgmt_upgrade_crv(work.File(row.package).c_str(), &error), 0);
        // All package refusals share code -4; only the text tells a package that cannot be opened
        // from one that cannot be read.
        EXPECT_EQ(error.code, -4);
        EXPECT_STREQ(error.text, row.text);
        EXPECT_EQ(ReadFile(work.File("victim")), "user's own");
    }
    EXPECT_EQ(ExtractionDirectories(), extractionDirsBefore);
}

}  // namespace
