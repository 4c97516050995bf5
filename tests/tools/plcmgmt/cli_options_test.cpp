// The command line.
#include "cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_codes.h"

namespace {

using namespace plccli;

TEST(CliOptionsTest, OptionsAnywhereAndErrors) {
    // Options may come before, between or after the command's words, and both the "--width=2" and
    // "--iface eth1" forms are split out.
    const CliOptions options = ParseCommandLine(
        {"--json", "param", "set", "local", "41", "--width=2", "0x803C", "--iface", "eth1", "--timeout", "200"});
    EXPECT_EQ(options.command, "param");
    // The words that are not options stay as arguments, in their order, even "0x803C" after
    // "--width=2".
    EXPECT_EQ(options.arguments, (std::vector<std::string>{"set", "local", "41", "0x803C"}));
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.iface, "eth1");
    EXPECT_EQ(options.width, 2u);
    // "--timeout 200" is stored as discoveryMs.
    EXPECT_EQ(options.discoveryMs, 200u);
    // After "--" a word that starts with '-' is an argument.
    EXPECT_EQ(ParseCommandLine({"keys", "nmk", "--", "--secret--"}).arguments,
              (std::vector<std::string>{"nmk", "--secret--"}));

    // The options of one command only.
    const CliOptions upgrade = ParseCommandLine({"upgrade", "local", "image.bin", "--kind=paramconfig00"});
    EXPECT_EQ(upgrade.kind, "paramconfig00");
    EXPECT_EQ(upgrade.arguments, (std::vector<std::string>{"local", "image.bin"}));
    // Without --kind the field stays empty rather than taking a default.
    EXPECT_FALSE(ParseCommandLine({"upgrade", "local", "package.tar"}).kind.has_value());
    EXPECT_TRUE(ParseCommandLine({"monitor", "--coredump", "local"}).coredump);

    // Rows: an unknown option, options missing their value at the end, an --mmv of 256, and widths
    // 5 and 0.
    const std::vector<std::vector<std::string>> bad = {
        {"info", "--bogus"}, {"info", "--iface"}, {"--mmv", "256"}, {"--width", "5"}, {"--width", "0"},
        {"upgrade", "--kind"}};
    for (const auto& words : bad) {
        // Every list has two words, so words[1] always exists; it names the failing option or
        // value.
        SCOPED_TRACE(words[1]);
        EXPECT_THROW(ParseCommandLine(words), CliFailure);
    }
}

}  // namespace
