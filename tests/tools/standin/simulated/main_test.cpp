// The built tools started by name through PATH, as the utility starts them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qca_fixture.h"
#include "scenario.h"
#include "text_format.h"

namespace qcasim {
namespace {

using namespace qcasim::testing;

// exitCode stays -1 when the shell itself fails and no result files are read.
struct TProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs `command` by the shell in `dir` with the tools' folder first on PATH
// and the state variable set to `state` (unset when empty).
TProcessResult RunByName(const plctest::TempDir& dir, const std::string& state, const std::string& command) {
    // An empty state unsets the variable, so the tools run with no state.
    const std::string variable = state.empty() ? "unset PLCSIM_QCA_STATE" : "export PLCSIM_QCA_STATE='" + state + "'";
    // The tools' output and exit code go to files in dir, so std::system reports only whether the
    // shell script ran.
    const std::string script = "cd '" + dir.Path() + "' && " + variable + " && export PATH='" QCASIM_TOOL_DIR "':\"$PATH\" && " +
                               command + " >out.txt 2>err.txt; echo $? >rc.txt";
    TProcessResult result;
    WriteText(dir.File("run.sh"), script + "\n");
    if (std::system(("/bin/sh '" + dir.File("run.sh") + "'").c_str()) != 0) {
        ADD_FAILURE() << "shell failed: " << script;
        return result;
    }
    // rc.txt holds the command's exit status as text.
    result.exitCode = std::atoi(plctest::ReadFile(dir.File("rc.txt")).c_str());
    result.out = plctest::ReadFile(dir.File("out.txt"));
    result.err = plctest::ReadFile(dir.File("err.txt"));
    return result;
}

TEST(ToolProgramTest, EachNameAnswersOnItsStream) {
    plctest::TempDir dir;
    const std::string state = dir.File("state.json");
    WriteText(state, kNetwork);
    struct Row {
        const char* command;
        bool stateSet;
        int exitCode;
        bool printsOut;
        bool printsErr;
    };
    // Reading commands print to stdout and exit 0, writes report on stderr, an unknown address
    // exits 1, and without the state variable the tools exit 1 and print nothing.
    const Row rows[] = {
        {"int6k -ri2", true, 0, true, false},
        {"int6k -i2 -r 00:B0:52:00:00:02", true, 0, true, false},
        {"plctool -ri2 all", true, 0, true, false},
        {"plcrate -i2 00:B0:52:00:00:01", true, 0, true, false},
        {"int6krate -i2 00:B0:52:00:00:01", true, 0, true, false},
        {"amprate -i2 00:B0:52:00:00:01", true, 0, true, false},
        {"amptool -i2 -MK 00112233445566778899aabbccddeeff", true, 0, false, true},
        {"plctool -i2 -p ../temp.pib 00:B0:52:00:00:01", true, 0, false, true},
        {"plctool -i2 -P ../temp.pib 00:B0:52:00:00:01 -FF", true, 0, false, true},
        {"int6k -i2 -r 00:1F:84:00:00:08", true, 1, false, true},
        {"int6k -ri2", false, 1, false, false},
        {"plctool -ri2 all", false, 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const TProcessResult result = RunByName(dir, row.stateSet ? state : "", row.command);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(!result.out.empty(), row.printsOut) << result.out;
        EXPECT_EQ(!result.err.empty(), row.printsErr) << result.err;
    }
}

TEST(ToolProgramTest, WritersAtOnceLoseNoChange) {
    plctest::TempDir dir;
    const std::string state = dir.File("state.json");
    WriteText(state, kNetwork);
    // Five adapters of zero fill get a block each, all at the same time.
    const char* const macs[] = {"00:B0:52:00:00:01", "00:B0:52:00:00:03", "00:B0:52:00:00:05", "00:B0:52:00:00:06",
                                "00:B0:52:00:00:07"};
    // Each address's position in the scenario's adapter list, used to find its entry after the
    // run.
    const size_t indices[] = {0, 2, 4, 5, 6};
    std::string command;
    for (size_t i = 0; i < std::size(macs); ++i) {
        std::string block(10890, '\0');
        // Each block has one non-zero byte, at 0x100 + i with value 0x10 + i, so every writer's
        // change can be found.
        block[0x100 + i] = char(0x10 + i);
        const std::string file = "b" + std::to_string(i) + ".pib";
        WriteText(dir.File(file), block);
        command += "int6k -i2 -P " + file + " " + macs[i] + " -C 2 & ";
    }
    // The five writers run in the background together, and wait holds the shell until all have
    // finished.
    const TProcessResult result = RunByName(dir, state, "{ " + command + "wait; }");
    EXPECT_EQ(result.err.find("error"), std::string::npos) << result.err;
    const plcsim::TScenario after = plcsim::LoadScenarioFile(state);
    for (size_t i = 0; i < std::size(macs); ++i) {
        SCOPED_TRACE(macs[i]);
        // Each adapter must hold exactly the one byte its writer set: one writer losing the
        // other's change would leave a block missing or wrong.
        EXPECT_EQ(after.adapters[indices[i]].qca.pibBytes, (std::map<uint32_t, uint8_t>{{uint32_t(0x100 + i), uint8_t(0x10 + i)}}));
    }
}

TEST(ToolProgramTest, MixedScenarioIsTheState) {
    // The shipped mixed network, copied because the tools rewrite their state.
    plctest::TempDir dir;
    const std::string state = dir.File("mixed.json");
    // The copy is made in the temporary folder so the rewritten state leaves the shipped scenario
    // unchanged.
    WriteText(state, plctest::ReadFile(PLCSIM_SCENARIO_DIR "/mixed.json"));
    const plcsim::TScenario scenario = plcsim::LoadScenarioFile(state);
    // The local adapter is a KRLN one: the chip query is silent.
    const TProcessResult local = RunByName(dir, state, "int6k -ri1");
    EXPECT_EQ(local.exitCode, 1);
    EXPECT_EQ(local.out, "");
    size_t answered = 0;
    // KRLN adapters answer nothing; the others must report their configured chip as the third word
    // and firmware as the fourth.
    for (const plcsim::TAdapterConfig& adapter : scenario.adapters) {
        const std::string mac = plcsim::FormatMac(adapter.mac);
        SCOPED_TRACE(mac);
        const TProcessResult version = RunByName(dir, state, "int6k -i1 -r " + mac);
        if (adapter.family == plcsim::EFamily::KRLN) {
            EXPECT_EQ(version.out, "");
            continue;
        }
        ++answered;
        const std::vector<std::string> words = BlankWords(version.out);
        ASSERT_GE(words.size(), 4u);
        EXPECT_EQ(words[2], adapter.qca.chip);
        EXPECT_EQ(words[3], adapter.qca.firmware);
    }
    // The shipped mixed scenario is expected to hold four adapters that are not KRLN.
    EXPECT_EQ(answered, 4u);
}

}  // namespace
}  // namespace qcasim
