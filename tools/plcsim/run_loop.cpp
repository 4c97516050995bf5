/*
 * Runs the simulator on a live interface with one poll loop. The loop waits on the raw socket, on
 * a signal descriptor for SIGINT and SIGTERM, and on the due time of the earliest queued frame.
 * Each received frame is captured and handed to the simulator, its events are logged, and its
 * answers are sent at once or queued by due time. Due times run on a steady clock counted from the
 * start, while the records carry wall-clock stamps. On stop, the simulator's closing events are
 * logged and both records are flushed.
 */
#include "run_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <queue>

#include "raw_socket.h"
#include "records.h"
#include "scenario.h"
#include "simulator.h"

namespace plcsim {

namespace {

constexpr size_t kReceiveBufferOctets = 65536;

// Steady time, so a change of the system clock does not move any due time.
uint64_t SteadyClockUs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

struct TScheduled {
    uint64_t dueUs;
    uint64_t order;  // keeps frames due at the same time in their order
    TBytes bytes;
    // Used through std::greater, this makes the queue yield the earliest due time first and, on a
    // tie, the frame pushed first.
    bool operator>(const TScheduled& other) const {
        return dueUs != other.dueUs ? dueUs > other.dueUs : order > other.order;
    }
};

// Everything the loop owns: socket, simulator, records and the frames that
// wait for their time (delays, indication intervals).
class TRunner {
public:
    TRunner(TRawSocket& socket, TSimulator& simulator, TPcapWriter& pcap, TJsonLog& log, uint64_t startUs)
        : m_Socket(socket), m_Simulator(simulator), m_Pcap(pcap), m_Log(log), m_StartUs(startUs) {}

    // Microseconds since the runner was built; this is the clock the simulator sees and every due
    // time uses.
    uint64_t NowUs() const { return SteadyClockUs() - m_StartUs; }
    // Milliseconds poll may sleep before the next frame is due; -1 for none.
    int PollTimeoutMs() const;
    bool ReceiveAvailable();
    void SendDue();
    void Finish();

private:
    void Dispatch(TSimOutput& output);
    void SendNow(const TBytes& frame);

    TRawSocket& m_Socket;
    TSimulator& m_Simulator;
    TPcapWriter& m_Pcap;
    TJsonLog& m_Log;
    uint64_t m_StartUs;
    uint64_t m_Order = 0;
    std::priority_queue<TScheduled, std::vector<TScheduled>, std::greater<>> m_Pending;
    uint8_t m_Buffer[kReceiveBufferOctets];
};

int TRunner::PollTimeoutMs() const {
    if (m_Pending.empty())
        return -1;
    const uint64_t now = NowUs();
    const uint64_t due = m_Pending.top().dueUs;
    if (due <= now)
        return 0;
    // Rounded up so that poll does not wake before the frame is due: 1500 µs left gives 2 ms, not
    // 1.
    return static_cast<int>((due - now + 999) / 1000);
}

void TRunner::SendNow(const TBytes& frame) {
    std::string error;
    if (!m_Socket.Send(frame.data(), frame.size(), error))
        std::fprintf(stderr, "plcsim: %s\n", error.c_str());
    // The frame goes to the capture whether or not the send succeeded.
    m_Pcap.Write(frame.data(), frame.size(), WallClockUs());
}

void TRunner::Dispatch(TSimOutput& output) {
    const uint64_t now = NowUs();
    for (TOutgoingFrame& frame : output.frames) {
        // A due time that has already passed goes out now. Later frames are queued with a rising
        // order number, so frames due together keep the simulator's order.
        if (frame.dueUs <= now)
            SendNow(frame.bytes);
        else
            m_Pending.push(TScheduled{frame.dueUs, m_Order++, std::move(frame.bytes)});
    }
}

bool TRunner::ReceiveAvailable() {
    // Drains the non-blocking socket until no frame waits and then returns true; it returns false
    // only when receiving fails.
    for (;;) {
        std::string error;
        const long n = m_Socket.Receive(m_Buffer, sizeof m_Buffer, error);
        if (n < 0) {
            std::fprintf(stderr, "plcsim: %s\n", error.c_str());
            return false;
        }
        if (n == 0)
            return true;
        const uint64_t receivedWallUs = WallClockUs();
        // The log reaches the file before the answer leaves, so a host that
        // holds its answer finds the request in the log. The capture is
        // flushed afterwards: it is not needed that early.
        m_Pcap.Write(m_Buffer, static_cast<size_t>(n), receivedWallUs);
        TSimOutput output;
        m_Simulator.HandleFrame(m_Buffer, static_cast<size_t>(n), NowUs(), output);
        // Every event of one frame carries the time that frame arrived, not the time the event is
        // written.
        for (nlohmann::json& event : output.events)
            m_Log.Write(std::move(event), receivedWallUs);
        m_Log.Flush();
        Dispatch(output);
        m_Pcap.Flush();
    }
}

void TRunner::SendDue() {
    const uint64_t now = NowUs();
    bool sent = false;
    // Sends each frame whose time has come, earliest first, and flushes the capture only when
    // something was sent.
    while (!m_Pending.empty() && m_Pending.top().dueUs <= now) {
        SendNow(m_Pending.top().bytes);
        m_Pending.pop();
        sent = true;
    }
    if (sent)
        m_Pcap.Flush();
}

void TRunner::Finish() {
    TSimOutput output;
    m_Simulator.Finish(output);
    for (nlohmann::json& event : output.events)
        m_Log.Write(std::move(event), WallClockUs());
    m_Pcap.Flush();
    m_Log.Flush();
}

}  // namespace

int RunSimulator(const TOptions& options) {
    TScenario scenario;
    try {
        scenario = LoadScenarioFile(options.scenarioPath);
    } catch (const TScenarioError& error) {
        std::fprintf(stderr, "plcsim: bad scenario: %s\n", error.what());
        return kExitBadInput;
    }
    std::string error;
    struct stat directory{};
    // An empty --upgrade-dir skips this check; otherwise the path must exist and be a directory.
    if (!options.upgradeDir.empty() && (stat(options.upgradeDir.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode))) {
        std::fprintf(stderr, "plcsim: --upgrade-dir %s is not a directory\n", options.upgradeDir.c_str());
        return kExitBadInput;
    }
    TRawSocket socket;
    if (!socket.Open(options.interfaceName, error)) {
        std::fprintf(stderr, "plcsim: %s\n", error.c_str());
        return kExitBadInput;
    }
    TPcapWriter pcap;
    TJsonLog log;
    // An empty path leaves that record closed, so its writes do nothing.
    if ((!options.pcapPath.empty() && !pcap.Open(options.pcapPath, error)) ||
        (!options.logPath.empty() && !log.Open(options.logPath, error))) {
        std::fprintf(stderr, "plcsim: %s\n", error.c_str());
        return kExitBadInput;
    }

    // Signals arrive as readable data on a descriptor, next to the socket.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocking the signals first keeps their default action from ending the process; signalfd then
    // reports them as readable data.
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int signalDescriptor = signalfd(-1, &stopSignals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (signalDescriptor < 0) {
        std::perror("plcsim: signalfd");
        return kExitFailure;
    }

    TSimulator simulator(scenario, TSimSettings{options.upgradeDir}, options.faults);
    TRunner runner(socket, simulator, pcap, log, SteadyClockUs());
    // Printed only after the scenario, interface and records are ready, so whoever waits for this
    // line can start sending.
    std::printf("ready\n");
    std::fflush(stdout);

    int status = kExitOk;
    for (;;) {
        pollfd watched[2] = {{socket.Descriptor(), POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
        const int ready = poll(watched, 2, runner.PollTimeoutMs());
        if (ready < 0 && errno != EINTR) {
            std::perror("plcsim: poll");
            status = kExitFailure;
            break;
        }
        // The stop signal is checked before the socket, so frames waiting at that moment are not
        // answered.
        if (watched[1].revents & POLLIN)
            break;
        if ((watched[0].revents & POLLIN) && !runner.ReceiveAvailable()) {
            status = kExitFailure;
            break;
        }
        if (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            std::fprintf(stderr, "plcsim: interface %s went away\n", options.interfaceName.c_str());
            status = kExitFailure;
            break;
        }
        // Runs on every wake-up, whether poll returned for a frame or for the timeout.
        runner.SendDue();
    }
    // Reached on every exit from the loop, failures included, so the closing events are still
    // logged.
    runner.Finish();
    close(signalDescriptor);
    return status;
}

}  // namespace plcsim
