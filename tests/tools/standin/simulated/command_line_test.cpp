/*
 * Tests ParseCommandLine, which turns a tool's argument list into a TCommandLine or returns
 * nothing and fills the error text. The command line holds one command, an adapter number, an
 * address, a file and a commit option. The first test covers accepted shapes, including the number
 * joined to -i or -ri, a whole line passed as one argument, and a commit option given as one word
 * or two. The second checks that each refused line's error contains the expected phrase.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace qcasim {
namespace {

const char* const kMac = "00:B0:52:00:00:02";
const char* const kKey = "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF";

TEST(CommandLineTest, ReadsEveryShapeTheUtilityWrites) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        ECommand command;
        unsigned nic;
        std::string mac;
        std::string file;
        std::string commit;
    };
    // Empty strings mean the field is expected unset for that command.
    const Row rows[] = {
        {"local version, number joined", {"-ri2"}, ECommand::LOCAL_INFO, 2, "", "", ""},
        {"local version, number apart", {"-ri", "12"}, ECommand::LOCAL_INFO, 12, "", "", ""},
        {"all adapters", {"-ri2", "all"}, ECommand::LIST_ALL, 2, "", "", ""},
        {"one adapter's version", {"-i2", "-r", kMac}, ECommand::DEVICE_INFO, 2, kMac, "", ""},
        {"rates", {"-i3", kMac}, ECommand::RATES, 3, kMac, "", ""},
        {"rates, number apart", {"-i", "3", kMac}, ECommand::RATES, 3, kMac, "", ""},
        {"remote key as one text",
         {std::string("-i2 -J ") + kMac + " -D " + kKey + " -K " + kKey + " -t 3000"},
         ECommand::SET_REMOTE_KEY, 2, kMac, "", ""},
        {"local key", {"-i2", "-MK", kKey}, ECommand::SET_LOCAL_KEY, 2, "", "", ""},
        {"read block", {"-i2", "-p", "..\\temp.pib", kMac}, ECommand::READ_BLOCK, 2, kMac, "..\\temp.pib", ""},
        {"write block -FF", {"-i2", "-P", "f.pib", kMac, "-FF"}, ECommand::WRITE_BLOCK, 2, kMac, "f.pib", "-FF"},
        {"write block -C 2 as one", {"-i2", "-P", "f.pib", kMac, "-C 2"}, ECommand::WRITE_BLOCK, 2, kMac, "f.pib",
         "-C 2"},
        {"write block -C 2 apart", {"-i2", "-P", "f.pib", kMac, "-C", "2"}, ECommand::WRITE_BLOCK, 2, kMac, "f.pib",
         "-C 2"},
    };
    // Each row is parsed independently; on failure the error text is printed beside the assertion.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        const std::optional<TCommandLine> line = ParseCommandLine(row.arguments, error);
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->command, row.command);
        EXPECT_EQ(line->nic, row.nic);
        EXPECT_EQ(line->mac, row.mac);
        EXPECT_EQ(line->file, row.file);
        EXPECT_EQ(line->commitOption, row.commit);
    }
    std::string error;
    // The keys after -D and -K are kept as the text given, not checked for length.
    const auto keys = ParseCommandLine({"-i2", "-J", kMac, "-D", "00aa", "-K", "11bb"}, error);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->deviceKey, "00aa");
    EXPECT_EQ(keys->networkKey, "11bb");
}

TEST(CommandLineTest, RefusesLinesThatFitNoCommand) {
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* message;
    };
    // Adapter numbers are accepted only from 1 to 65535, so 0 and 65536 are refused with the
    // offending text quoted.
    const Row rows[] = {
        {"nothing", {}, "no Ethernet adapter"},
        {"no adapter number", {"-r", kMac}, "no Ethernet adapter"},
        {"adapter 0", {"-i0", kMac}, "from 1 to 65535, got \"0\""},
        {"adapter not a number", {"-ix", kMac}, "got \"x\""},
        {"adapter too large", {"-i65536", kMac}, "got \"65536\""},
        {"-i at the end", {"-i"}, "option -i needs a value"},
        {"unknown option", {"-i2", "-x", kMac}, "unknown option \"-x\""},
        {"no address", {"-i2"}, "nothing to do"},
        {"two addresses", {"-i2", kMac, kMac}, "more than one address"},
        {"-J without -D", {"-i2", "-J", kMac, "-K", kKey}, "-J needs both -D"},
        {"-J without its address", {"-i2", "-J"}, "option -J needs a value"},
        {"bad time-out", {"-i2", "-J", kMac, "-D", kKey, "-K", kKey, "-t", "soon"}, "time-out"},
        {"two operations", {"-i2", "-p", "f", kMac, "-MK", kKey}, "only one of"},
        {"block without address", {"-i2", "-p", "f"}, "need the adapter's address"},
        {"-r with a write", {"-ri2", "-MK", kKey}, "-r does not go with"},
        {"word after -MK", {"-i2", "-MK", kKey, "extra"}, "unexpected word \"extra\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        EXPECT_FALSE(ParseCommandLine(row.arguments, error));
        // Only a phrase of the message is matched, so the rest of its wording may change.
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace qcasim
