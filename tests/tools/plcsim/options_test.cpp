/*
 * Exercises the command-line parser and its usage text. Options are read in both the spaced and
 * the equals form, and each bad argument is reported with a message that names it. The help text
 * is checked against the options the parser accepts.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <vector>

namespace plcsim {
namespace {

// Prepends the program name as argument zero, so rows list only the real options; the vector is
// taken by value, so the caller's list stays as it was.
bool Parse(std::vector<const char*> arguments, TOptions& options, std::string& error) {
    arguments.insert(arguments.begin(), "plcsim");
    return ParseOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(OptionsTest, ReadsEveryOption) {
    TOptions options;
    std::string error;
    // Mixes the spaced form with --scenario=s.json, gives 1 and 0 as the two ends of the
    // probability range, and gives the largest 64-bit value as the seed.
    ASSERT_TRUE(Parse({"--iface", "veth0", "--scenario=s.json", "--pcap", "a.pcap", "--log", "a.log", "--upgrade-dir",
                       "up", "--drop", "0.1", "--dup", "0.2", "--delay", "15", "--bad-id", "0.3", "--bad-crc", "1",
                       "--garbage", "0", "--seed", "18446744073709551615"},
                      options, error))
        << error;
    EXPECT_EQ(options.interfaceName, "veth0");
    EXPECT_EQ(options.scenarioPath, "s.json");
    EXPECT_EQ(options.pcapPath, "a.pcap");
    EXPECT_EQ(options.logPath, "a.log");
    EXPECT_EQ(options.upgradeDir, "up");
    EXPECT_DOUBLE_EQ(options.faults.dropProbability, 0.1);
    EXPECT_DOUBLE_EQ(options.faults.duplicateProbability, 0.2);
    EXPECT_EQ(options.faults.delayMs, 15u);
    EXPECT_DOUBLE_EQ(options.faults.badIdProbability, 0.3);
    EXPECT_DOUBLE_EQ(options.faults.badCrcProbability, 1.0);
    EXPECT_DOUBLE_EQ(options.faults.garbageProbability, 0.0);
    EXPECT_EQ(options.faults.seed, UINT64_MAX);
}

TEST(OptionsTest, BadArgumentsAreNamed) {
    struct Row {
        std::vector<const char*> arguments;
        const char* message;
    };
    // A message only has to appear inside the error, so the parser may add more text. The rows
    // cover a missing required option, a trailing option without a value, probabilities out of
    // range or not a number, bad millisecond counts, a bad seed, an unknown option and a
    // positional argument.
    const Row rows[] = {
        {{"--scenario", "s"}, "--iface is required"},
        {{"--iface", "x"}, "--scenario is required"},
        {{"--iface", "x", "--scenario"}, "--scenario needs a value"},
        {{"--iface", "x", "--scenario", "s", "--drop", "1.5"}, "--drop needs a probability from 0 to 1, got \"1.5\""},
        {{"--iface", "x", "--scenario", "s", "--dup", "-0.1"}, "--dup needs a probability"},
        {{"--iface", "x", "--scenario", "s", "--bad-crc", "nan"}, "--bad-crc needs a probability"},
        {{"--iface", "x", "--scenario", "s", "--delay", "-3"}, "--delay needs milliseconds"},
        {{"--iface", "x", "--scenario", "s", "--delay", "10ms"}, "--delay needs milliseconds"},
        {{"--iface", "x", "--scenario", "s", "--seed", "x"}, "--seed needs an unsigned number"},
        {{"--iface", "x", "--scenario", "s", "--verbose", "1"}, "unknown option --verbose"},
        {{"--iface", "x", "--scenario", "s", "stray"}, "unexpected argument \"stray\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        TOptions options;
        std::string error;
        EXPECT_FALSE(Parse(row.arguments, options, error));
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
    }
}

// The usage text comes from the same table as the parser: every option the
// parser takes is in it, with its value, and the required ones unbracketed.
TEST(OptionsTest, HelpNamesEveryOptionTheParserTakes) {
    const std::string usage = UsageText();
    // rfind with position 0 can only match at the start, so the usage must begin with this line.
    EXPECT_EQ(usage.rfind("usage: plcsim --iface IF --scenario FILE [--pcap FILE]", 0), 0u) << usage;
    struct Row {
        const char* option;
        const char* argument;
        const char* value;
    };
    const Row rows[] = {
        {"--iface", "IF", "veth0"},      {"--scenario", "FILE", "s.json"}, {"--pcap", "FILE", "a.pcap"},
        {"--log", "FILE", "a.log"},      {"--upgrade-dir", "DIR", "up"},   {"--drop", "P", "0.5"},
        {"--dup", "P", "0.5"},           {"--delay", "MS", "5"},           {"--bad-id", "P", "0.5"},
        {"--bad-crc", "P", "0.5"},       {"--garbage", "P", "0.5"},        {"--seed", "N", "7"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        // Each option must sit on its own line, indented by two spaces and followed by its
        // argument name and a space.
        EXPECT_NE(usage.find("\n  " + std::string(row.option) + " " + row.argument + " "), std::string::npos)
            << usage;
        TOptions options;
        std::string error;
        EXPECT_TRUE(Parse({"--iface", "x", "--scenario", "s", row.option, row.value}, options, error)) << error;
    }
    TOptions options;
    std::string error;
    // A lone -h succeeds even though the required options are missing, and it sets showHelp.
    EXPECT_TRUE(Parse({"-h"}, options, error));
    EXPECT_TRUE(options.showHelp);
    EXPECT_NE(usage.find("\n  --help, -h "), std::string::npos);
}

TEST(OptionsTest, AnEmptyRequiredValueIsNotGiven) {
    TOptions options;
    std::string error;
    // The equals form with nothing after it counts as not given, so the required-option error
    // appears.
    EXPECT_FALSE(Parse({"--iface=", "--scenario", "s"}, options, error));
    EXPECT_NE(error.find("--iface is required"), std::string::npos) << error;
}

}  // namespace
}  // namespace plcsim
