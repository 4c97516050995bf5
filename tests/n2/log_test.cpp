/*
 * Tests the logging helpers. trace_to_file appends timestamped lines. The assertion and fatal
 * macros each write their location to their own log and exit with code 1. check_error names the
 * failing function. Logs are appended only to regular files, created for the owner only. Traces
 * reach a sink only while one is installed. The fixture moves every test into a fresh temporary
 * directory, and each test reads back from there the logs the code wrote.
 */
#include "n2/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

using ::testing::ExitedWithCode;
using ::testing::MatchesRegex;

// Each test runs in a fresh current directory, where the logs are written.
// The "fast" death-test style forks in place, so the child shares it.
class LogTest : public ::testing::Test {
protected:
    // The fast style forks the running process instead of re-executing the binary, so the dying
    // child still has the changed directory and writes its logs where the parent reads them
    // afterwards.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }

    plctest::TempDir m_Dir;
    // Members are built in declaration order, so m_Dir must stay above this line: its path has to
    // exist before the directory change is made from it.
    plctest::ScopedChdir m_Chdir{m_Dir.Path()};
};

// "[HH:MM:SS] [milliseconds] text\n"
const std::string kLinePrefix = R"(\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\] \[-?[0-9]+\] )";

TEST_F(LogTest, TraceToFileAppendsTimestampedLines) {
    trace_to_file("some.log", "first");
    trace_to_file("some.log", "second");
    EXPECT_THAT(plctest::ReadFile("some.log"),
                MatchesRegex(kLinePrefix + "first\n" + kLinePrefix + "second\n"));
}

TEST_F(LogTest, FailedAssertionWritesItsLocationAndExitsWithOne) {
    trace_to_file(kAssertLogFile, "earlier");
    // Plus one names the next line, where the macro expands, so the expected location matches what
    // the assertion reports; keep the two lines together.
    const long line = __LINE__ + 1;
    EXPECT_EXIT(PLCMGMT_ASSERT(1 + 1 == 3), ExitedWithCode(1), "");
    const std::string expected = "file: 'tests/n2/log_test.cpp' line: '" + std::to_string(line) + "'\n\n";
    // The earlier line survives in front of the assertion record, so the log is appended to, not
    // truncated; the location ends with a blank line.
    EXPECT_THAT(plctest::ReadFile(kAssertLogFile), MatchesRegex(kLinePrefix + "earlier\n" + kLinePrefix + expected));
    EXPECT_EQ(plctest::ReadFile(kErrorLogFile), "");
}

TEST_F(LogTest, PassingAssertionWritesNothing) {
    PLCMGMT_ASSERT(true);
    EXPECT_EQ(plctest::ReadFile(kAssertLogFile), "");
}

TEST_F(LogTest, FatalErrorWritesLocationThenMessage) {
    const long line = __LINE__ + 1;
    // The location is logged first and the formatted message after it, each with its own timestamp
    // prefix.
    EXPECT_EXIT(PLCMGMT_FATAL("%s", "bad_alloc"), ExitedWithCode(1), "");
    const std::string location = "file: 'tests/n2/log_test.cpp' line: '" + std::to_string(line) + "'\n\n";
    EXPECT_THAT(plctest::ReadFile(kErrorLogFile), MatchesRegex(kLinePrefix + location + kLinePrefix + "bad_alloc\n"));
    EXPECT_EQ(plctest::ReadFile(kAssertLogFile), "");
}

TEST_F(LogTest, CheckErrorNamesTheFailingOperation) {
    check_error(0);
    EXPECT_EQ(plctest::ReadFile(kErrorLogFile), "");
    EXPECT_EXIT(check_error(-1), ExitedWithCode(1), "");
    // TestBody is the googletest method that the TEST_F body runs in, so the entry carries the
    // file and the enclosing function.
    EXPECT_THAT(plctest::ReadFile(kErrorLogFile),
                ::testing::HasSubstr("<tests/n2/log_test.cpp::TestBody> ret: -1\n"));
}

// The logs are written into whatever directory the process runs in, which
// may be shared: a planted symbolic link must not redirect them, and a named
// pipe must not stop the process.
TEST_F(LogTest, LogsAreOnlyAppendedToRegularFiles) {
    // plant makes the log path into a special file in the current directory and reports whether
    // that worked.
    struct Row {
        const char* name;
        const char* log;
        bool (*plant)(const char* log);
    };
    const Row rows[] = {
        {"link to a file", kErrorLogFile, [](const char* log) { return symlink("victim", log) == 0; }},
        {"link to a file", kAssertLogFile, [](const char* log) { return symlink("victim", log) == 0; }},
        {"dangling link", kErrorLogFile, [](const char* log) { return symlink("absent", log) == 0; }},
        {"named pipe without reader", kErrorLogFile, [](const char* log) { return mkfifo(log, 0600) == 0; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " as " + row.log);
        { std::ofstream("victim") << "precious\n"; }
        ASSERT_TRUE(row.plant(row.log));
        // With the named pipe, this call has to return instead of blocking until a reader appears.
        trace_to_file(row.log, "secret");
        EXPECT_EQ(plctest::ReadFile("victim"), "precious\n");
        EXPECT_NE(access("absent", F_OK), 0);
        // Removing the link or pipe, not its target, leaves no log behind for the next row.
        ASSERT_EQ(unlink(row.log), 0);
    }
}

TEST_F(LogTest, FatalErrorStillEndsTheProcessWhenTheLogIsALink) {
    { std::ofstream("victim") << "precious\n"; }
    ASSERT_EQ(symlink("victim", kErrorLogFile), 0);
    EXPECT_EXIT(PLCMGMT_FATAL("%s", "bad_alloc"), ExitedWithCode(1), "");
    EXPECT_EQ(plctest::ReadFile("victim"), "precious\n");
}

TEST_F(LogTest, NewLogFilesAreForTheOwnerOnly) {
    // With the mask cleared, the resulting mode shows only what the library asked for in its open.
    const mode_t previous = umask(0);
    trace_to_file(kErrorLogFile, "first");
    umask(previous);
    struct stat status {};
    ASSERT_EQ(lstat(kErrorLogFile, &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// The sink is a plain function pointer with no context argument, so the recorded text has to live
// in a global.
std::string g_traced;
void RecordTrace(const char* text) {
    g_traced += text;
}

TEST_F(LogTest, TracesAreDiscardedUnlessASinkIsInstalled) {
    g_traced.clear();
    PLCMGMT_TRACE("dropped %d", 1);
    SetTraceSink(RecordTrace);
    PLCMGMT_TRACE("<TL2Layer::%s> mmtype: %.4x", "Handle_Receive", 0xa051);
    SetTraceSink(nullptr);
    PLCMGMT_TRACE("dropped %d", 2);
    // The sink gets only the formatted text, with no prefix or newline; %.4x of 0xa051 gives a051,
    // and both dropped traces left nothing.
    EXPECT_EQ(g_traced, "<TL2Layer::Handle_Receive> mmtype: a051");
}

}  // namespace
