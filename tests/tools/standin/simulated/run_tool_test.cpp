/*
 * Runs the simulated plctool, int6k, amptool and rate tools through RunTool against a temporary
 * JSON state file, and checks the exit code, standard output and standard error as the utility
 * would read them. Before each test, the fixture writes kNetwork to a fresh state.json. Tools that
 * change a key or a parameter block rewrite that file, and a later run or Reload sees the change,
 * so the order of runs inside a test matters. Refused runs must leave the file byte for byte as it
 * was. The qca_fixture.h helpers split the output the way the utility does, and KeyText and
 * DakText build the hexadecimal key arguments.
 */
#include "run_tool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "key_derivation.h"
#include "qca_fixture.h"
#include "scenario.h"
#include "text_format.h"

namespace qcasim {
namespace {

using namespace qcasim::testing;

// Addresses of adapters in kNetwork. The r-ar6400, r6410 and r7450 addresses are written out where
// they are used.
const std::string kLocal = "00:B0:52:00:00:01";
const std::string kInt6400 = "00:B0:52:00:00:02";
const std::string kAr7400 = "00:B0:52:00:00:04";
const std::string kQca7500 = "00:B0:52:00:00:07";
const std::string kKrln = "00:1F:84:00:00:08";
const std::string kElsewhere = "00:B0:52:00:00:09";
const std::string kUnlinked = "00:B0:52:00:00:0A";

// Turns a 16-byte key into the hexadecimal text that -K, -D and -MK take; a shorter hex text is
// refused, as ToolsRefuseWhatTheyDoNotDo checks.
std::string KeyText(const plcsim::TKey16& key) { return plcsim::FormatHex(key.data(), key.size()); }

// The -D argument for an adapter: the device key derived from its device password. A write only
// succeeds when this matches the target's device_password in the state.
std::string DakText(const char* password) { return KeyText(plcsim::DeriveDak(password, false)); }

// gtest builds a new fixture for each test, so each test gets its own directory and an unchanged
// kNetwork state, whatever earlier tests wrote.
class RunToolTest : public ::testing::Test {
protected:
    RunToolTest() { WriteText(m_State, kNetwork); }

    // Every run points at the same state file, so one run's writes are what the next run loads.
    TToolResult Run(const char* tool, const std::vector<std::string>& arguments) {
        return RunTool(tool, arguments, m_State.c_str());
    }
    // Parses the state file again rather than keeping a copy, so it shows what the tools wrote
    // back. Adapter indexes follow the order of kNetwork's adapter list, for example 1 is r6400
    // and 3 is r-ar7400.
    plcsim::TScenario Reload() const { return plcsim::LoadScenarioFile(m_State); }
    // The address is the second word of each plctool -ri all line. .at(1) throws on a line with
    // fewer words, and gtest reports that as a failure.
    std::vector<std::string> ListedMacs() {
        std::vector<std::string> macs;
        std::istringstream lines(Run("plctool", {"-ri2", "all"}).out);
        std::string line;
        while (std::getline(lines, line))
            macs.push_back(Words(line).at(1));
        return macs;
    }

    // m_Dir must be declared before m_State: members are initialised in declaration order, and
    // m_State's initialiser calls m_Dir.File.
    plctest::TempDir m_Dir;
    std::string m_State = m_Dir.File("state.json");
};

TEST_F(RunToolTest, VersionWordsOfEveryChip) {
    struct Row {
        const char* chip;
        std::string mac;
        const char* firmware;
    };
    const Row rows[] = {
        {"QCA7420", kLocal, "fw-7420-local"}, {"INT6400", kInt6400, "fw-6400"},
        {"AR6400", "00:B0:52:00:00:03", "fw-ar6400"}, {"AR7400", kAr7400, "fw-ar7400"},
        {"QCA6410", "00:B0:52:00:00:05", "fw-6410"}, {"QCA7450", "00:B0:52:00:00:06", "fw-7450"},
        {"QCA7500", kQca7500, "fw-7500"},
    };
    const TToolResult all = Run("plctool", {"-ri2", "all"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.err.empty());
    std::vector<std::string> lines;
    std::istringstream in(all.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The local adapter first, then the other QCA adapters of its network.
    ASSERT_EQ(lines.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.chip);
        // int6k -r: chip and firmware are words 2 and 3, split at blanks only.
        const TToolResult one = Run("int6k", {"-i2", "-r", row.mac});
        EXPECT_EQ(one.exitCode, 0);
        // BlankWords keeps a line end inside the word before it. For words[3] to equal the
        // firmware exactly, the firmware must be followed by a blank or end the output.
        const std::vector<std::string> words = BlankWords(one.out);
        ASSERT_GE(words.size(), 4u);
        EXPECT_EQ(words[1], row.mac);
        EXPECT_EQ(words[2], row.chip);
        EXPECT_EQ(words[3], row.firmware);
        // plctool -ri all: second word address, third chip, fourth firmware.
        const std::vector<std::string> listed = Words(lines[i]);
        ASSERT_GE(listed.size(), 4u);
        EXPECT_EQ(listed[1], row.mac);
        EXPECT_EQ(listed[2], row.chip);
        EXPECT_EQ(listed[3], row.firmware);
    }
    // int6k -ri: the third word is the local chip.
    const TToolResult local = Run("int6k", {"-ri2"});
    EXPECT_EQ(local.exitCode, 0);
    // .at(2) turns output that is too short into a reported failure instead of undefined access.
    EXPECT_EQ(Words(local.out).at(2), "QCA7420");
}

TEST_F(RunToolTest, RatesReadAsTheUtilityReadsThem) {
    // kNetwork's mbps pair gives the rate from the first adapter of "between" to the second, then
    // back. r-ar7400 is listed first with [123, 113], so from the local adapter it reads transmit
    // 113 and receive 123. "elsewhere" is left out because it is on another network, even though
    // it has a link. The KRLN adapter stays in, although it is missing from the version list.
    const std::map<std::string, std::pair<int, int>> fromLocal = {
        {kInt6400, {111, 121}}, {"00:B0:52:00:00:03", {112, 122}}, {kAr7400, {113, 123}},
        {"00:B0:52:00:00:05", {114, 124}}, {"00:B0:52:00:00:06", {115, 125}}, {kQca7500, {16, 9}},
        {kKrln, {117, 127}},
    };
    // All three rate tools must print text that gives the same reading.
    for (const char* tool : {"plcrate", "int6krate", "amprate"}) {
        SCOPED_TRACE(tool);
        const TToolResult result = Run(tool, {"-i2", kLocal});
        EXPECT_EQ(result.exitCode, 0);
        // Map equality also fails on any extra address, such as a line for "elsewhere" or
        // "unlinked".
        EXPECT_EQ(ReadRatesLikeTheUtility(result.out), fromLocal);
        for (const auto& [mac, rates] : fromLocal) {
            SCOPED_TRACE(mac);
            // The pair read takes three characters after each address, so a short rate like 16 or
            // 9 must be followed by a character that is not a digit for atoi to stop there.
            EXPECT_EQ(ReadPairRateLikeTheUtility(result.out, mac), rates);
        }
    }
    // From a remote the links read the other way round, and the local
    // adapter's line carries the uncounted "Primary".
    const TToolResult remote = Run("plcrate", {"-i2", kQca7500});
    // ReadRatesLikeTheUtility skips words that start with "Pri". If this word were counted, every
    // later group of twelve words would shift by one, and the addresses and rates would come out
    // wrong.
    EXPECT_NE(remote.out.find("Primary"), std::string::npos);
    EXPECT_EQ(ReadRatesLikeTheUtility(remote.out),
              (std::map<std::string, std::pair<int, int>>{{kLocal, {9, 16}}, {kInt6400, {202, 201}}}));
}

TEST_F(RunToolTest, AdaptersOutOfReachDoNotAnswer) {
    struct Row {
        const char* name;
        std::string mac;
    };
    // Each row is out of reach for a different reason: another family, another network, no link,
    // an address no adapter has, and text that is not a full address.
    const Row rows[] = {
        {"KRLN adapter", kKrln},     {"another network", kElsewhere}, {"no link", kUnlinked},
        {"no such adapter", "00:B0:52:00:00:FF"}, {"not an address", "00:B0:52"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The key write uses the correct device key of E-DPW, so the refusal for "elsewhere" comes
        // from reachability and not from a wrong key.
        for (const auto& [tool, arguments] : std::vector<std::pair<const char*, std::vector<std::string>>>{
                 {"int6k", {"-i2", "-r", row.mac}},
                 {"plcrate", {"-i2", row.mac}},
                 {"amptool", {"-i2", "-p", m_Dir.File("block.pib"), row.mac}},
                 {"int6k", {"-i2", "-J", row.mac, "-D", DakText("E-DPW"), "-K", DakText("x")}},
             }) {
            SCOPED_TRACE(tool);
            const TToolResult result = Run(tool, arguments);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.out.empty());
            EXPECT_FALSE(result.err.empty());
            // A "Setting" in word 9 marks a key write that got as far as being attempted. Refused
            // or successful writes below show it. Here no run may get that far. The size check
            // avoids reading past the end of the word list.
            EXPECT_NE(Words(result.err).size() > 9 ? Words(result.err)[9] : "", "Setting");
        }
    }
}

TEST_F(RunToolTest, NetworkKeyWritesAreSeenByLaterRuns) {
    const plcsim::TKey16 newKey = plcsim::DeriveNmk("new network");
    // Wrong device key: refused in word 13, nothing changes.
    const std::string before = plctest::ReadFile(m_State);
    const TToolResult refused =
        Run("int6k", {"-i2", "-J", kInt6400, "-D", DakText("AR6-DPW"), "-K", KeyText(newKey), "-t", "3000"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.out.empty());
    ASSERT_GE(Words(refused.err).size(), 14u);
    EXPECT_EQ(Words(refused.err)[9], "Setting");
    EXPECT_EQ(Words(refused.err)[13].substr(0, 5), "error");
    // A refused write must not rewrite the state file at all, so the whole text is compared.
    EXPECT_EQ(plctest::ReadFile(m_State), before);

    // The owner moves the INT6400 into another network: it leaves the list.
    const TToolResult moved =
        Run("int6k", {"-i2", "-J", kInt6400, "-D", DakText("INT-DPW"), "-K", KeyText(newKey), "-t", "3000"});
    EXPECT_EQ(moved.exitCode, 0);
    ASSERT_GE(Words(moved.err).size(), 14u);
    EXPECT_EQ(Words(moved.err)[9], "Setting");
    EXPECT_EQ(Words(moved.err)[13], "done");
    // Index 1 is r6400, the INT6400 that was written to.
    EXPECT_EQ(Reload().adapters[1].nmk, newKey);
    std::vector<std::string> listed = ListedMacs();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), kInt6400), 0);
    // Seven listed before, minus the INT6400 that now has another network key.
    EXPECT_EQ(listed.size(), 6u);

    // The local adapter follows: now only the INT6400 shares its network.
    const TToolResult local = Run("plctool", {"-i2", "-MK", KeyText(newKey)});
    EXPECT_EQ(local.exitCode, 0);
    EXPECT_EQ(Words(local.err).at(9), "Setting");
    EXPECT_EQ(Words(local.err).at(13), "done");
    // Only the INT6400 already has the new key, so after the local adapter joins it, the two of
    // them make up the whole list, with the local adapter first.
    EXPECT_EQ(ListedMacs(), (std::vector<std::string>{kLocal, kInt6400}));
    const plcsim::TScenario after = Reload();
    EXPECT_EQ(after.adapters[0].nmk, newKey);
    // r-ar6400 has no network_password in kNetwork, and its key still equals
    // DeriveNmk("HomePlugAV"). So the local write changed only the local adapter.
    EXPECT_EQ(after.adapters[2].nmk, plcsim::DeriveNmk("HomePlugAV"));
}

TEST_F(RunToolTest, ParameterBlockWritesAreSeenByLaterRuns) {
    struct Row {
        const char* tool;
        std::string mac;
        const char* commit;
        const char* wrongCommit;
        size_t offset;
        uint8_t before;
        uint8_t written;
    };
    const Row rows[] = {
        {"plctool", kLocal, "-FF", "-C 2", 0x700, 1, 3},
        {"amptool", kAr7400, "-C 2", "-FF", 0x2A89, 0, 8},
        {"int6k", kInt6400, "-C 2", "-C 1", 0x20C, 0xFF, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        const std::string file = m_Dir.File(std::string(row.tool) + ".pib");
        // -p reads the adapter's block into the file. Progress goes to standard error, so a
        // successful read still has text there.
        const TToolResult read = Run(row.tool, {"-i2", "-p", file, row.mac});
        EXPECT_EQ(read.exitCode, 0);
        EXPECT_FALSE(read.err.empty());
        std::string block = plctest::ReadFile(file);
        ASSERT_EQ(block.size(), 10890u);
        EXPECT_EQ(uint8_t(block[row.offset]), row.before);
        block[row.offset] = char(row.written);
        WriteText(file, block);

        // Each commit option is one argument that contains a blank, such as "-C 2". Each tool must
        // name its own commit option in the refusal.
        const TToolResult wrong = Run(row.tool, {"-i2", "-P", file, row.mac, row.wrongCommit});
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_NE(wrong.err.find(std::string("needs ") + row.commit), std::string::npos) << wrong.err;

        const TToolResult written = Run(row.tool, {"-i2", "-P", file, row.mac, row.commit});
        EXPECT_EQ(written.exitCode, 0);
        EXPECT_FALSE(written.err.empty());
        const std::string again = m_Dir.File("again.pib");
        // The block is read back with int6k whatever tool wrote it, so the write has to land in
        // the shared state and not in anything kept by a single tool.
        EXPECT_EQ(Run("int6k", {"-i2", "-p", again, row.mac}).exitCode, 0);
        EXPECT_EQ(plctest::ReadFile(again), block);
    }
    // The bytes reach the state file as offsets over the fill.
    const plcsim::TScenario after = Reload();
    // Each map holds a single entry, so a write at an offset the state already lists, such as
    // 0x700, replaces that entry rather than adding a second one.
    EXPECT_EQ(after.adapters[0].qca.pibBytes, (std::map<uint32_t, uint8_t>{{0x700, 3}}));
    EXPECT_EQ(after.adapters[3].qca.pibBytes, (std::map<uint32_t, uint8_t>{{0x2A89, 8}}));
    EXPECT_EQ(after.adapters[1].qca.pibBytes, (std::map<uint32_t, uint8_t>{{0x20C, 2}}));
}

TEST_F(RunToolTest, BlockFilesOfAnotherSizeAreRefused) {
    struct Row {
        const char* name;
        std::string content;
        const char* message;
    };
    const Row rows[] = {
        {"one byte short", std::string(10889, '\0'), "has 10889 bytes, the adapter's has 10890"},
        {"one byte long", std::string(10891, '\0'), "has more than 10890 bytes"},
        {"empty", "", "has 0 bytes"},
    };
    const std::string before = plctest::ReadFile(m_State);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteText(m_Dir.File("bad.pib"), row.content);
        const TToolResult result = Run("plctool", {"-i2", "-P", m_Dir.File("bad.pib"), kLocal, "-FF"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
    const TToolResult missing = Run("plctool", {"-i2", "-P", m_Dir.File("none.pib"), kLocal, "-FF"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot open parameter block"), std::string::npos);
    // None of the refused writes, missing file included, may touch the state file.
    EXPECT_EQ(plctest::ReadFile(m_State), before);
}

TEST_F(RunToolTest, SilentWithoutAnAdapterOfTheFamily) {
    const std::string krlnOnly = m_Dir.File("krln.json");
    // This adapter has no "family" field, and such an adapter counts as KRLN, like the krln
    // adapter of kNetwork.
    WriteText(krlnOnly, R"({"adapters": [{"mac": "02:00:00:00:00:01", "device_password": "x", "local": true}]})");
    // A KRLN adapter behind the Ethernet adapter does not answer the tools.
    const std::string krlnLocal = m_Dir.File("krln-local.json");
    WriteText(krlnLocal, R"({"adapters": [
        {"name": "k", "mac": "02:00:00:00:00:01", "device_password": "x", "local": true},
        {"name": "q", "mac": "02:00:00:00:00:02", "device_password": "y", "family": "qca",
         "qca": {"chip": "QCA7420", "firmware": "f", "pib": {"octets": 10890}}}],
      "links": [{"between": ["k", "q"], "mbps": [1, 2]}]})");
    struct Row {
        const char* name;
        const char* state;
        const char* tool;
        std::vector<std::string> arguments;
    };
    const Row rows[] = {
        {"variable unset", nullptr, "int6k", {"-ri2"}},
        {"variable empty", "", "plctool", {"-ri2", "all"}},
        {"another Ethernet adapter", m_State.c_str(), "int6k", {"-ri3"}},
        {"another Ethernet adapter, rates", m_State.c_str(), "plcrate", {"-i1", kLocal}},
        {"KRLN network", krlnOnly.c_str(), "int6k", {"-ri2"}},
        {"KRLN network, key write", krlnOnly.c_str(), "int6k", {"-i2", "-MK", DakText("x")}},
        {"KRLN local adapter", krlnLocal.c_str(), "int6k", {"-ri7"}},
        {"KRLN local adapter, list", krlnLocal.c_str(), "plctool", {"-ri7", "all"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // RunTool is called directly because the state path differs per row and can be null.
        const TToolResult result = RunTool(row.tool, row.arguments, row.state);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
    }
    // Behind a KRLN local adapter a QCA remote still answers for itself.
    const TToolResult remote = RunTool("int6k", {"-i7", "-r", "02:00:00:00:00:02"}, krlnLocal.c_str());
    EXPECT_EQ(remote.exitCode, 0);
    EXPECT_EQ(BlankWords(remote.out).at(2), "QCA7420");
}

TEST_F(RunToolTest, MalformedStatesAreRefusedWithAReason) {
    const std::string good = kNetwork;
    struct Row {
        const char* name;
        std::string content;
        const char* message;
    };
    const Row rows[] = {
        {"empty file", "", "not valid JSON"},
        {"cut short", good.substr(0, good.size() / 2), "not valid JSON"},
        {"not an object", "[1, 2]", "state file"},
        {"unknown field", R"({"adapters": [{"mac": "02:00:00:00:00:01", "device_password": "x", "qcaa": 1}]})",
         "adapters[0].qcaa: unknown field"},
        {"pib byte out of the block",
         R"({"adapters": [{"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca", "local": false,)"
         R"( "qca": {"chip": "c", "firmware": "f", "pib": {"octets": 10890, "bytes": {"999999": 1}}}}]})",
         "lies beyond the block"},
        {"zero bytes inside", std::string("{\"adapters\"\0:", 14), "not valid JSON"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteText(m_State, row.content);
        for (const auto& [tool, arguments] : std::vector<std::pair<const char*, std::vector<std::string>>>{
                 {"int6k", {"-ri2"}},
                 {"plctool", {"-i2", "-MK", DakText("x")}},
             }) {
            const TToolResult result = Run(tool, arguments);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.out.empty());
            EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        }
        // Refusing a malformed state must leave the file exactly as it was written.
        EXPECT_EQ(plctest::ReadFile(m_State), row.content);
    }
    // One path that does not exist and one that is a directory. The error has to name the path,
    // and no file named path plus ".lock" may remain after the run.
    for (const std::string& path : {m_Dir.File("missing.json"), m_Dir.Path()}) {
        SCOPED_TRACE(path);
        const TToolResult result = RunTool("int6k", {"-ri2"}, path.c_str());
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(path), std::string::npos) << result.err;
        EXPECT_NE(::access((path + ".lock").c_str(), F_OK), 0) << "lock file left beside a wrong path";
    }
}

TEST_F(RunToolTest, ToolsRefuseWhatTheyDoNotDo) {
    struct Row {
        const char* tool;
        std::vector<std::string> arguments;
        const char* message;
    };
    const Row rows[] = {
        {"amptool", {"-ri2"}, "reading the local adapter's version (-ri) is not done by this tool"},
        {"plctool", {"-i2", "-r", kLocal}, "reading an adapter's version (-r) is not done"},
        {"int6k", {"-ri2", "all"}, "listing all adapters (-ri all) is not done"},
        {"int6k", {"-i2", kLocal}, "reading PHY rates is not done"},
        {"plcrate", {"-i2", "-MK", DakText("x")}, "(-MK) is not done"},
        {"amprate", {"-i2", "-p", "f", kLocal}, "(-p) is not done"},
        {"hpavkey", {"-M", "x"}, "not a simulated tool"},
        {"int6k", {"-i2", "-MK", "00112233"}, "-MK needs a 16-byte key in hexadecimal, got \"00112233\""},
        {"int6k", {"-i2", "-J", kInt6400, "-D", "zz", "-K", DakText("x")}, "-D needs a 16-byte key"},
    };
    for (const Row& row : rows) {
        // The first argument is enough to tell the rows apart in a failure trace.
        SCOPED_TRACE(std::string(row.tool) + " " + row.arguments[0]);
        const TToolResult result = Run(row.tool, row.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.out.empty());
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        const std::vector<std::string> words = Words(result.err);
        // The guard on the size keeps words[9] in range. A refused option must fail before any key
        // write is tried.
        EXPECT_TRUE(words.size() <= 9 || words[9] != "Setting");
    }
}

}  // namespace
}  // namespace qcasim
