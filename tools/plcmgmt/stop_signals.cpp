#include "stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

namespace plccli {

namespace {

// Ends the program the way the signal's default action does, so that the
// shell sees it killed by the signal (exit status 128 + signal).
[[noreturn]] void EndBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);  // pending in this thread until unblocked
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal);
}

}  // namespace

StopSignals::StopSignals() {
    sigemptyset(&m_Signals);
    sigaddset(&m_Signals, SIGINT);
    sigaddset(&m_Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_Signals, nullptr);
    m_Watcher = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    bool waiting = false;
    {
        const std::lock_guard<std::mutex> guard(m_Lock);
        m_Closing = true;
        waiting = m_Signal == 0;
    }
    // Wakes the watcher, which then sees that it is closing.
    if (waiting)
        pthread_kill(m_Watcher.native_handle(), SIGTERM);
    m_Watcher.join();
}

void StopSignals::Arm() {
    const std::lock_guard<std::mutex> guard(m_Lock);
    m_Armed = true;
}

int StopSignals::WaitForStop() {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Stopped.wait(lock, [this] { return m_Signal != 0; });
    return m_Signal;
}

void StopSignals::Watch() {
    int signal = 0;
    sigwait(&m_Signals, &signal);
    const std::lock_guard<std::mutex> guard(m_Lock);
    if (m_Closing)
        return;
    if (!m_Armed)
        EndBySignal(signal);
    m_Signal = signal;
    m_Stopped.notify_all();
}

}  // namespace plccli
