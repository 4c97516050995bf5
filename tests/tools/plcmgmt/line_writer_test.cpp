// Lines to standard output behind a reader that may stall or go away.
#include "line_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using namespace plccli;

// The read end's bytes so far, without waiting for more.
std::string ReadWaiting(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

class LineWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A write to a pipe without reader must fail, not end the test program.
        m_OldPipeAction = signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(pipe2(m_Pipe, O_NONBLOCK), 0);
        fcntl(m_Pipe[1], F_SETFL, 0);  // the writer blocks as on a real standard output
        ASSERT_GT(fcntl(m_Pipe[0], F_SETPIPE_SZ, 4096), 0);
    }
    void TearDown() override {
        for (int& end : m_Pipe)
            if (end >= 0)
                close(end);
        signal(SIGPIPE, m_OldPipeAction);
    }
    int m_Pipe[2] = {-1, -1};
    sighandler_t m_OldPipeAction = SIG_DFL;
};

TEST_F(LineWriterTest, LinesArriveInOrder) {
    LineWriter writer(m_Pipe[1]);
    writer.Post("first");
    writer.Post("");
    writer.Post("third");
    EXPECT_TRUE(writer.Finish(std::chrono::seconds(5)));
    EXPECT_EQ(writer.NotWritten(), 0u);
    EXPECT_EQ(ReadWaiting(m_Pipe[0]), "first\n\nthird\n");
}

// Nobody reads: posting still returns at once, and Finish gives up after its
// limit, counting every line that did not get through.
TEST_F(LineWriterTest, AStalledReaderHoldsNeitherPostNorFinish) {
    const std::string line(99, 'x');  // 100 octets with the line feed
    constexpr size_t kPosted = LineWriter::kMaxWaitingLines + 100;
    constexpr size_t kFitting = 4096 / 100 + 1;  // in the pipe, and the one in the blocked write
    {
        LineWriter writer(m_Pipe[1]);
        for (size_t i = 0; i < kPosted; ++i)
            writer.Post(line);
        EXPECT_FALSE(writer.Finish(std::chrono::milliseconds(100)));
        writer.Post(line);  // after Finish: counted only
        EXPECT_GE(writer.NotWritten(), kPosted + 1 - kFitting);
        EXPECT_LE(writer.NotWritten(), kPosted + 1);
    }
    // With room again, the writer left behind completes the line it was
    // writing and nothing more: the lines it had dropped stay dropped.
    std::string read = ReadWaiting(m_Pipe[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read += ReadWaiting(m_Pipe[0]);
    EXPECT_LE(read.size(), kFitting * 100);
}

TEST_F(LineWriterTest, AFailedWriteCountsTheLinesNotWritten) {
    close(m_Pipe[0]);
    m_Pipe[0] = -1;
    LineWriter writer(m_Pipe[1]);
    writer.Post("lost");
    writer.Post("lost too");
    EXPECT_FALSE(writer.Finish(std::chrono::seconds(5)));
    EXPECT_EQ(writer.NotWritten(), 2u);
}

}  // namespace
