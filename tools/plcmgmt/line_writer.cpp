/*
 * Hands lines to one writing thread through a queue in State. State is held by shared_ptr, so the
 * detached thread can keep it alive after the LineWriter is gone. Post appends under the lock and
 * signals; WriteLines takes one line at a time and writes it with the lock released. Finish sets
 * closing and waits on the same condition variable for an empty queue with no write in flight, a
 * failed write, or the limit. Every line refused, dropped or lost to a failed write is added to
 * notWritten.
 */
#include "line_writer.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace plccli {

// Shared with the writing thread, which may outlive the LineWriter when it
// is stuck in a write.
struct LineWriter::State {
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<std::string> lines;
    bool writing = false;  // a line taken from the queue is being written
    bool closing = false;
    bool failed = false;
    // Holds both the lines Post refused and the queued lines that were never written; it is read
    // under the lock by NotWritten.
    size_t notWritten = 0;
};

namespace {

bool WriteAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(fd, text.data() + written, text.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        // A zero return counts as failure like an error, so the loop cannot spin without progress.
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

}  // namespace

LineWriter::LineWriter(int fd) : m_State(std::make_shared<State>()) {
    m_Thread = std::thread(WriteLines, m_State, fd);
}

LineWriter::~LineWriter() {
    if (m_Thread.joinable())
        Finish(std::chrono::milliseconds(0));
}

void LineWriter::Post(std::string line) {
    State& state = *m_State;
    const std::lock_guard<std::mutex> guard(state.lock);
    if (state.closing || state.failed || state.lines.size() >= kMaxWaitingLines) {
        ++state.notWritten;
        return;
    }
    state.lines.push_back(std::move(line) + '\n');
    state.changed.notify_all();
}

bool LineWriter::Finish(std::chrono::milliseconds limit) {
    State& state = *m_State;
    std::unique_lock<std::mutex> lock(state.lock);
    state.closing = true;
    state.changed.notify_all();
    const bool drained =
        state.changed.wait_for(lock, limit, [&state] { return state.failed || (state.lines.empty() && !state.writing); });
    if (!drained) {
        // The line in flight is counted too, since the thread may stay blocked in its write and
        // never finish it.
        state.notWritten += state.lines.size() + (state.writing ? 1 : 0);
        state.lines.clear();
    }
    const bool complete = drained && !state.failed;
    lock.unlock();
    if (drained)
        m_Thread.join();
    else
        m_Thread.detach();
    return complete;
}

size_t LineWriter::NotWritten() const {
    const std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->notWritten;
}

void LineWriter::WriteLines(const std::shared_ptr<State>& shared, int fd) {
    State& state = *shared;
    std::unique_lock<std::mutex> lock(state.lock);
    for (;;) {
        state.changed.wait(lock, [&state] { return !state.lines.empty() || state.closing; });
        // Reached only when closing is set and the queue is empty, so the thread drains every
        // queued line before it ends.
        if (state.lines.empty())
            return;
        const std::string line = std::move(state.lines.front());
        state.lines.pop_front();
        state.writing = true;
        // With the lock released during the write, Post and NotWritten never wait on a slow
        // reader.
        lock.unlock();
        const bool written = WriteAll(fd, line);
        lock.lock();
        state.writing = false;
        if (!written) {
            state.failed = true;
            state.notWritten += 1 + state.lines.size();
            state.lines.clear();
            state.changed.notify_all();
            return;
        }
        state.changed.notify_all();
    }
}

}  // namespace plccli
