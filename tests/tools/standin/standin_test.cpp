#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_runner.h"

namespace {

using tesso::ToolCall;
using tesso::ToolOutput;
using tesso::ToolRunner;

// STANDIN_DIR is the only tool folder and the search path is empty. Each argument is added as a
// plain value, in order.
ToolOutput RunStandin(const std::string& tool, const std::vector<std::string>& arguments) {
    ToolRunner::Settings settings;
    settings.toolFolders = {STANDIN_DIR};
    settings.searchPath = "";
    ToolCall call(tool);
    for (const std::string& argument : arguments)
        call.Value(argument);
    return ToolRunner(settings).RunCollecting(call);
}

// Reads the whole file as raw bytes, so a block can be compared byte for byte with kOriginal.
std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PcapdevsTest, ListsTheVethWithItsAddressAndNotLoopback) {
    plctest::TestNetwork network;
    ToolOutput result;
    {
        // hostSide lives only for the block, so only the run is inside the host namespace and the
        // assertions come after it.
        plctest::ScopedNamespace hostSide(network.HostNamespace());
        result = RunStandin("pcapdevs", {});
    }
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    // The host namespace holds the loopback adapter and the veth end only.
    std::istringstream lines(result.output);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    // Exactly one line: an index, the MAC, the interface name and a fixed quoted description. The
    // next check fails on any second line, such as one for loopback.
    EXPECT_EQ(line, "1 " + network.HostMac() + " " + network.HostInterface() + " 'No description available'");
    EXPECT_FALSE(std::getline(lines, line)) << "unexpected adapter: " << line;
}

TEST(HpavkeyTest, PrintsTheKeyOfAPassword) {
    struct Row {
        const char* name;
        const char* option;
        const char* password;
        const char* key;
    };
    const Row rows[] = {
        {"network key of the factory password", "-M", "HomePlugAV", "504B46D9E3B7C8361FD0FEB636A08F84\n"},
        {"device key of the default device password", "-D", "WQEMTRAZKHBNUVYD", "92FFBC033C8F37AB2AB245E44D8D5D52\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolOutput result = RunStandin("hpavkey", {row.option, row.password});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, row.key);
        EXPECT_EQ(result.error, "");
    }
}

TEST(HpavkeyTest, RefusesWhatGivesNoKey) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
    };
    // The boundaries shown: a 7-character network password is refused and a 10-character one
    // works, and a 15-character device password is refused while a 16-character one works. At 65
    // characters both are refused.
    const Row rows[] = {
        {"network password of 7 characters", {"-M", "Plug7AV"}},
        {"network password of 65 characters", {"-M", std::string(65, 'n')}},
        {"device password of 15 characters", {"-D", "WQEMTRAZKHBNUVY"}},
        {"device password of 65 characters", {"-D", std::string(65, 'd')}},
        {"unknown option", {"-K", "HomePlugAV"}},
        {"no password", {"-M"}},
        {"no arguments", {}},
        {"one too many", {"-M", "HomePlugAV", "extra"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ToolOutput result = RunStandin("hpavkey", row.arguments);
        // Only a non-zero status is required; its exact value is left open.
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.error, "");
    }
}

class PibByteTest : public ::testing::Test {
protected:
    // SetUp is also called again at the start of each row, so every row writes into a fresh copy
    // of kOriginal.
    void SetUp() override {
        std::ofstream(Block(), std::ios::binary).write(reinterpret_cast<const char*>(kOriginal.data()),
                                                      static_cast<std::streamsize>(kOriginal.size()));
    }
    std::string Block() const { return m_Directory.File("block.pib"); }

    // Bytes 00 to 0F: every byte holds its own offset.
    const std::vector<unsigned char> kOriginal = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                  0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    plctest::TempDir m_Directory;
};

// The offset is hexadecimal, with or without 0x and in either case. The value is decimal. For
// example, "A" with 200 sets byte 10.
TEST_F(PibByteTest, SetpibWritesOneByteAtAHexadecimalOffset) {
    struct Row {
        const char* name;
        const char* offset;
        const char* value;
        std::size_t at;
        unsigned char written;
    };
    const Row rows[] = {
        {"hexadecimal letter", "A", "200", 0x0A, 200},
        {"lower case with prefix", "0x0f", "255", 0x0F, 255},
        {"first byte", "0", "8", 0x00, 8},
        {"last byte, two digits", "0E", "77", 0x0E, 77},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const ToolOutput result = RunStandin("setpib", {Block(), row.offset, "byte", row.value, "-v"});
        EXPECT_EQ(result.exitStatus, 0) << result.error;
        EXPECT_NE(result.output, "") << "the utility takes an empty answer as failure";
        std::vector<unsigned char> expected = kOriginal;
        expected[row.at] = row.written;
        EXPECT_EQ(ReadBytes(Block()), expected);
        // getpib reads the byte back in decimal, so a write and a later read agree on where the
        // offset points.
        const ToolOutput read = RunStandin("getpib", {Block(), row.offset, "byte"});
        EXPECT_EQ(read.output, std::to_string(row.written) + "\n");
    }
}

TEST_F(PibByteTest, GetpibPrintsTheByteInDecimal) {
    // Hexadecimal 0C is 12 and f is 15. Since each byte holds its own offset, the decimal answer
    // is the offset.
    EXPECT_EQ(RunStandin("getpib", {Block(), "0C", "byte"}).output, "12\n");
    EXPECT_EQ(RunStandin("getpib", {Block(), "f", "byte"}).output, "15\n");
}

TEST_F(PibByteTest, BadArgumentsLeaveTheFileUnchanged) {
    struct Row {
        const char* name;
        const char* tool;
        std::vector<std::string> arguments;  // "FILE" stands for the block file
    };
    const Row rows[] = {
        {"set: offset at the end of the file", "setpib", {"FILE", "10", "byte", "1", "-v"}},
        {"set: offset far beyond the end", "setpib", {"FILE", "FFFFFFFF", "byte", "1", "-v"}},
        {"set: offset not hexadecimal", "setpib", {"FILE", "G1", "byte", "1", "-v"}},
        {"set: negative offset", "setpib", {"FILE", "-1", "byte", "1", "-v"}},
        {"set: empty offset", "setpib", {"FILE", "", "byte", "1", "-v"}},
        {"set: nine offset digits", "setpib", {"FILE", "000000001", "byte", "1", "-v"}},
        {"set: bare prefix", "setpib", {"FILE", "0x", "byte", "1", "-v"}},
        {"set: value above a byte", "setpib", {"FILE", "1", "byte", "256", "-v"}},
        {"set: negative value", "setpib", {"FILE", "1", "byte", "-1", "-v"}},
        {"set: value not a number", "setpib", {"FILE", "1", "byte", "abc", "-v"}},
        {"set: value with a fraction", "setpib", {"FILE", "1", "byte", "1.5", "-v"}},
        {"set: hexadecimal value", "setpib", {"FILE", "1", "byte", "0x10", "-v"}},
        {"set: empty value", "setpib", {"FILE", "1", "byte", "", "-v"}},
        {"set: another width", "setpib", {"FILE", "1", "word", "1", "-v"}},
        {"set: unknown option", "setpib", {"FILE", "1", "byte", "1", "-x"}},
        {"set: value missing", "setpib", {"FILE", "1", "byte"}},
        {"set: no such file", "setpib", {"/nonexistent/block.pib", "1", "byte", "1", "-v"}},
        {"get: offset at the end of the file", "getpib", {"FILE", "10", "byte"}},
        {"get: offset not hexadecimal", "getpib", {"FILE", "1Z", "byte"}},
        {"get: another width", "getpib", {"FILE", "1", "long"}},
        {"get: no such file", "getpib", {"/nonexistent/block.pib", "1", "byte"}},
        {"get: width missing", "getpib", {"FILE", "1"}},
    };
    // SetUp is not called again per row, so a byte that one row wrongly wrote would also fail
    // every later row's comparison.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> arguments = row.arguments;
        for (std::string& argument : arguments) {
            if (argument == "FILE")
                argument = Block();
        }
        const ToolOutput result = RunStandin(row.tool, arguments);
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_NE(result.error, "");
        EXPECT_EQ(ReadBytes(Block()), kOriginal);
    }
}

TEST_F(PibByteTest, ADirectoryIsNoBlockFile) {
    // A directory passed as the block file must fail without output; the error text is not
    // checked.
    const ToolOutput result = RunStandin("setpib", {m_Directory.Path(), "0", "byte", "1", "-v"});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
}

}  // namespace
