#include "tool_runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

using tesso::ToolCall;
using tesso::ToolOutput;
using tesso::ToolRunner;
using tesso::ToolStream;
using tesso::ToolTimeout;

// Writes an executable shell script.
void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// True once the process is gone or a zombie; a killed process takes a
// moment to get there, so this waits up to a few seconds.
bool HasEnded(int pid) {
    for (int attempt = 0; attempt < 300; ++attempt) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidField, command, state;
        if (!(stat >> pidField >> command >> state) || state == "Z")
            return true;
        ::usleep(10'000);
    }
    return false;
}

class ToolRunnerTest : public ::testing::Test {
protected:
    // Tools only from the private folder: PATH and the working directory are
    // kept out unless a test puts them in.
    ToolRunner MakeRunner(int normalTimeoutMs = tesso::kNormalToolTimeoutMs,
                          int keyWriteTimeoutMs = tesso::kKeyWriteToolTimeoutMs) const {
        ToolRunner::Settings settings;
        settings.toolFolders = {m_Tools.Path()};
        settings.searchPath = "";
        settings.normalTimeoutMs = normalTimeoutMs;
        settings.keyWriteTimeoutMs = keyWriteTimeoutMs;
        return ToolRunner(settings);
    }

    std::string Tool(const std::string& name) const { return m_Tools.File(name); }

    plctest::TempDir m_Tools;
    plctest::TempDir m_Scratch;
};

// Prints each argument on a line of its own between < and >.
constexpr const char* kEchoArguments = "for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n";

TEST_F(ToolRunnerTest, CallerValueArrivesAsOneArgumentWhateverItHolds) {
    WriteScript(Tool("args"), kEchoArguments);
    const std::string marker = m_Scratch.File("ran");
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"blanks", "my network password"},
        {"quotes", "it's \"quoted\""},
        {"command separator", "x; touch " + marker},
        {"command substitution", "$(touch " + marker + ")"},
        {"back quotes", "`touch " + marker + "`"},
        {"wildcard", "*"},
        {"empty", ""},
        {"line end", "two\nlines"},
    };
    const ToolRunner runner = MakeRunner();
    for (const auto& [name, value] : rows) {
        SCOPED_TRACE(name);
        ToolCall call("args");
        call.Words("-J").Value(value);
        EXPECT_EQ(runner.Run(call), "<-J>\n<" + value + ">\n");
    }
    EXPECT_FALSE(Exists(marker)) << "a value was run by a shell";
}

TEST_F(ToolRunnerTest, CommandWordsSplitAtBlanks) {
    struct Row {
        const char* name;
        const char* words;
        const char* arguments;
    };
    const Row rows[] = {
        {"option and number", "-C 2", "<-C>\n<2>\n"},
        {"joined option", "-i2", "<-i2>\n"},
        {"leading blank", " 700 byte", "<700>\n<byte>\n"},
        {"runs of blanks", "-FF   -x ", "<-FF>\n<-x>\n"},
        {"only blanks", "   ", ""},
    };
    WriteScript(Tool("args"), kEchoArguments);
    const ToolRunner runner = MakeRunner();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolCall call("args");
        call.Words(row.words);
        EXPECT_EQ(runner.Run(call), row.arguments);
    }
}

TEST_F(ToolRunnerTest, ToolInTheWorkingDirectoryIsNotRun) {
    plctest::TempDir working;
    const std::string marker = m_Scratch.File("ran");
    WriteScript(working.File("lurker"), "touch " + marker + "\necho here\n");
    plctest::ScopedChdir inWorking(working.Path());
    ToolRunner runner = MakeRunner();
    // Empty and relative entries of a search path mean the working directory.
    for (const char* searchPath : {"", ":", ".", "/nonexistent::/also-not", "./", "relative"}) {
        SCOPED_TRACE(searchPath);
        runner.Configuration().searchPath = searchPath;
        EXPECT_EQ(runner.Run(ToolCall("lurker")), "");
        EXPECT_EQ(runner.Locate("lurker"), "");
    }
    // Neither is a name with a path in it looked up.
    EXPECT_EQ(runner.Run(ToolCall("./lurker")), "");
    EXPECT_EQ(runner.Run(ToolCall(working.File("lurker"))), "");
    EXPECT_FALSE(Exists(marker));
}

TEST_F(ToolRunnerTest, PrivateFolderComesBeforeThePath) {
    plctest::TempDir onPath;
    WriteScript(Tool("both"), "echo private\n");
    WriteScript(onPath.File("both"), "echo path\n");
    WriteScript(onPath.File("pathonly"), "echo path\n");
    // Not executable: not a tool.
    std::ofstream(Tool("plain")) << "#!/bin/sh\necho plain\n";
    ToolRunner runner = MakeRunner();
    runner.Configuration().searchPath = "/nonexistent:" + onPath.Path();
    EXPECT_EQ(runner.Run(ToolCall("both")), "private\n");
    EXPECT_EQ(runner.Run(ToolCall("pathonly")), "path\n");
    EXPECT_EQ(runner.Run(ToolCall("plain")), "");
}

TEST(DefaultToolFoldersTest, BuiltHelpersAreFoundWithoutPath) {
    // Not installed: the helpers come from where the build put them.
    ToolRunner runner;
    runner.Configuration().searchPath = "";
    for (const char* helper : {"pcapdevs", "hpavkey", "setpib", "getpib"}) {
        SCOPED_TRACE(helper);
        const std::string path = runner.Locate(helper);
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.substr(path.rfind('/') + 1), helper);
    }
    EXPECT_EQ(runner.Locate("int6k"), "") << "only our own helpers live in the tool folder";
}

TEST_F(ToolRunnerTest, MissingToolGivesEmptyOutput) {
    const ToolOutput result = MakeRunner().RunCollecting(ToolCall("no-such-tool"));
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, "");
}

TEST_F(ToolRunnerTest, EachCallTakesItsStream) {
    WriteScript(Tool("two"), "printf 'out'\nprintf 'err' >&2\nexit 3\n");
    const ToolRunner runner = MakeRunner();
    EXPECT_EQ(runner.Run(ToolCall("two")), "out");
    EXPECT_EQ(runner.Run(ToolCall("two").Reading(ToolStream::Error)), "err");
    EXPECT_EQ(runner.RunCollecting(ToolCall("two")).exitStatus, 3);
}

TEST_F(ToolRunnerTest, TenMebibytesOnBothStreamsDoNotStall) {
    // Standard error first: a runner that read only standard output would
    // wait for ever on a tool blocked writing the other stream.
    WriteScript(Tool("flood"),
                "head -c 10485760 /dev/zero | tr '\\0' e >&2\n"
                "head -c 10485760 /dev/zero | tr '\\0' o\n");
    const ToolOutput result = MakeRunner().RunCollecting(ToolCall("flood"));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.output, std::string(tesso::kToolStreamLimitOctets, 'o'));
    EXPECT_EQ(result.error, std::string(tesso::kToolStreamLimitOctets, 'e'));
}

TEST_F(ToolRunnerTest, HangingToolIsEndedWithEverythingItStarted) {
    const std::string childPid = m_Scratch.File("child");
    // Prints first, so that a time-out visibly discards what came.
    WriteScript(Tool("hang"), "echo partial\necho partial >&2\nsleep 120 &\necho $! > " + childPid + "\nwait\n");
    struct Row {
        const char* name;
        ToolTimeout timeout;
        int normalMs;
        int keyWriteMs;
    };
    const Row rows[] = {
        {"normal", ToolTimeout::Normal, 300, 600'000},
        {"key write", ToolTimeout::KeyWrite, 600'000, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ::unlink(childPid.c_str());
        for (ToolStream stream : {ToolStream::Output, ToolStream::Error}) {
            const ToolRunner runner = MakeRunner(row.normalMs, row.keyWriteMs);
            const ToolOutput result = runner.RunCollecting(ToolCall("hang").Within(row.timeout).Reading(stream));
            EXPECT_TRUE(result.started);
            EXPECT_TRUE(result.timedOut);
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(runner.Run(ToolCall("hang").Within(row.timeout).Reading(stream)), "");
        }
        // The tool's own child went with it (it may linger as a zombie of
        // whoever adopted it, but it no longer runs).
        std::ifstream pidFile(childPid);
        int pid = 0;
        ASSERT_TRUE(pidFile >> pid);
        EXPECT_TRUE(HasEnded(pid)) << "the sleep the tool started still runs";
    }
}

TEST_F(ToolRunnerTest, ToolThatClosesItsStreamsButGoesOnIsEnded) {
    WriteScript(Tool("quiet"), "echo said\nexec >/dev/null 2>&1\nsleep 120\n");
    const ToolOutput result = MakeRunner(300).RunCollecting(ToolCall("quiet"));
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.output, "");
}

}  // namespace
