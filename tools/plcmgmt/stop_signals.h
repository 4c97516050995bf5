// SIGINT and SIGTERM for a command that runs until it is stopped (monitor).
// They are blocked in every thread, the library's included (threads inherit
// the mask of the thread that starts them, so the object must exist before
// the library starts), and one thread of ours waits for them. Until Armed is
// called a signal ends the program at once, by the signal, as it ends any
// other command: discovery or an adapter that does not answer cannot hold it.
// Afterwards the signal only ends WaitForStop, so that the command can finish
// its work and report.
#pragma once

#include <signal.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace plccli {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    void Arm();
    // Returns the signal that came after Arm: SIGINT or SIGTERM.
    int WaitForStop();

private:
    void Watch();

    sigset_t m_Signals;
    std::mutex m_Lock;
    std::condition_variable m_Stopped;
    bool m_Armed = false;
    bool m_Closing = false;
    int m_Signal = 0;
    std::thread m_Watcher;
};

}  // namespace plccli
