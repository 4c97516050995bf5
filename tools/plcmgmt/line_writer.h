// Lines for a file descriptor (standard output), written by a thread of
// their own so that whoever hands them over never waits for the reader. The
// monitor's callbacks run on the library's receive thread: a stopped reader
// of our output (a full pipe) must neither hold that thread nor keep the
// program from ending.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

namespace plccli {

class LineWriter {
public:
    // Lines waiting beyond this are counted as not written instead of kept:
    // memory stays bounded however long the reader stalls.
    static constexpr size_t kMaxWaitingLines = 4096;

    explicit LineWriter(int fd);
    // Finishes with no time to wait, if Finish was not called.
    ~LineWriter();
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    // Queues line (with its line feed) and returns at once; after Finish, or
    // with the queue full or the descriptor failed, the line is only counted.
    void Post(std::string line);

    // Waits until every queued line is written, for at most limit, and ends
    // the writing thread. False when the descriptor took no more within the
    // limit or a write failed: the thread is then left behind, blocked in its
    // write, and the lines still queued count as not written.
    bool Finish(std::chrono::milliseconds limit);

    // Lines posted but not written (so far; final after Finish).
    size_t NotWritten() const;

private:
    struct State;
    static void WriteLines(const std::shared_ptr<State>& state, int fd);

    std::shared_ptr<State> m_State;
    std::thread m_Thread;
};

}  // namespace plccli
