/*
 * Starts plcsim as a child process inside the simulated network namespace, ties its lifetime to a
 * SimNetwork, and gives tests a raw socket on the host end. The constructor builds the argument
 * list and forks, then blocks in WaitUntilReady reading the child's stdout pipe until it prints
 * ready. Stop reaps the child and caches its exit status, so later calls and the destructor agree.
 * ReadLog parses plcsim's JSON-lines log, and the two ReadRequests overloads narrow it step by
 * step.
 */
#include "support/sim_network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace plctest {

namespace {

// Key derivation for a few adapters takes milliseconds; this is generous for
// a loaded machine and sanitizers.
constexpr int kReadyTimeoutMs = 20000;
// Time SIGTERM is given before Stop falls back to SIGKILL.
constexpr int kStopTimeoutMs = 10000;

// Runs in the child between fork and exec: only system calls.
[[noreturn]] void ExecInNamespace(const std::string& namespacePath, int stdoutWrite, int stderrFile,
                                  const std::vector<char*>& arguments) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
    const int target = open(namespacePath.c_str(), O_RDONLY | O_CLOEXEC);
    // Distinct exit codes let the status in the not-ready message tell a namespace failure (126)
    // from a failed execv (127).
    if (target < 0 || setns(target, CLONE_NEWNET) != 0)
        _exit(126);
    // dup2 gives the copies no close-on-exec flag, so stdout and stderr survive execv, while the
    // original pipe and file descriptors, opened with O_CLOEXEC, are closed by it.
    dup2(stdoutWrite, STDOUT_FILENO);
    dup2(stderrFile, STDERR_FILENO);
    // The test blocks no signals plcsim needs, but be explicit about it.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(arguments[0], arguments.data());
    _exit(127);
}

}  // namespace

SimNetwork::SimNetwork(const std::string& scenario, const std::vector<std::string>& extraArguments) {
    // The members are built before this body runs, so the namespaces and the temporary directory
    // already exist; a throw from here on runs their destructors and removes them.
    if (mkdir(UpgradeDir().c_str(), 0755) != 0)
        throw std::runtime_error("cannot create " + UpgradeDir() + ": " + std::strerror(errno));
    std::vector<std::string> arguments = {PLCSIM_PATH,      "--iface",       m_Network.SimInterface(),
                                          "--scenario",     scenario,        "--log",
                                          LogPath(),        "--pcap",        PcapPath(),
                                          "--upgrade-dir",  UpgradeDir()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    std::vector<char*> argv;
    // argv points into the strings of arguments, which must stay alive until the fork; the child
    // works on its own copies of both.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    const std::string stderrPath = m_Directory.File("plcsim.stderr");
    const int stderrFile = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string namespacePath = "/var/run/netns/" + m_Network.SimNamespace();
    // When the stderr file cannot be opened no child is started, and forkError below then holds
    // open's errno instead of fork's.
    m_Pid = stderrFile < 0 ? -1 : fork();
    if (m_Pid == 0)
        ExecInNamespace(namespacePath, pipeEnds[1], stderrFile, argv);
    // Saved before close() can overwrite errno.
    const int forkError = errno;
    // The parent must drop its write end; otherwise read() would never see end of file when plcsim
    // exits early, and WaitUntilReady would wait out the full timeout.
    close(pipeEnds[1]);
    if (stderrFile >= 0)
        close(stderrFile);
    m_StdoutPipe = pipeEnds[0];
    if (m_Pid < 0) {
        close(m_StdoutPipe);
        throw std::runtime_error(std::string("cannot start plcsim: ") + std::strerror(forkError));
    }
    try {
        WaitUntilReady();
    } catch (...) {
        Stop();
        close(m_StdoutPipe);
        throw;
    }
}

void SimNetwork::WaitUntilReady() {
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeoutMs);
    // Output is accumulated because "ready\n" may arrive split over two reads.
    while (output.find("ready\n") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd readable{m_StdoutPipe, POLLIN, 0};
        char chunk[256];
        // n stays -1 when the deadline has passed or poll timed out or failed; 0 means plcsim
        // closed its stdout, usually by exiting.
        const ssize_t n = left > 0 && poll(&readable, 1, static_cast<int>(left)) > 0
                              ? read(m_StdoutPipe, chunk, sizeof chunk)
                              : -1;
        if (n <= 0) {
            const int status = Stop();
            throw std::runtime_error("plcsim did not become ready (exit status " + std::to_string(status) +
                                     "): " + ReadFile(m_Directory.File("plcsim.stderr")));
        }
        output.append(chunk, static_cast<size_t>(n));
    }
}

SimNetwork::~SimNetwork() {
    Stop();
    if (m_StdoutPipe >= 0)
        close(m_StdoutPipe);
}

int SimNetwork::Stop() {
    if (m_Pid <= 0)
        return m_ExitStatus;
    kill(m_Pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopTimeoutMs);
    pid_t done = 0;
    // Polls every 5 ms instead of blocking in waitpid so that the wait can be bounded.
    while ((done = waitpid(m_Pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, &status, 0);
        m_ExitStatus = -1;
    } else {
        // A death by any signal, the SIGTERM sent here included, also reports -1.
        m_ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Marks the child as reaped, so a second Stop returns the cached status without signalling
    // again.
    m_Pid = -1;
    return m_ExitStatus;
}

std::vector<nlohmann::json> SimNetwork::ReadLog() const {
    std::vector<nlohmann::json> lines;
    const std::string content = ReadFile(LogPath());
    size_t start = 0;
    // A line without its line feed is still being written: left for later.
    for (size_t end = content.find('\n'); end != std::string::npos; end = content.find('\n', start)) {
        // With exceptions disabled a malformed line parses to a discarded value and is skipped.
        // With content {"event":"request"}, a line feed, xx, a line feed and {"ev the result has
        // one element.
        nlohmann::json line = nlohmann::json::parse(content.substr(start, end - start), nullptr, false);
        if (!line.is_discarded())
            lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::vector<nlohmann::json> SimNetwork::ReadRequests() const {
    std::vector<nlohmann::json> requests;
    for (nlohmann::json& line : ReadLog()) {
        // Lines without an event key compare as the empty string and are skipped.
        if (line.value("event", "") == "request")
            requests.push_back(std::move(line));
    }
    return requests;
}

std::vector<nlohmann::json> SimNetwork::ReadRequests(unsigned short mmtype) const {
    std::vector<nlohmann::json> matching;
    for (nlohmann::json& request : ReadRequests()) {
        // A missing mmtype defaults to -1, which no unsigned short can equal, so such lines never
        // match.
        if (request.value("mmtype", -1) == mmtype)
            matching.push_back(std::move(request));
    }
    return matching;
}

HostRawSocket::HostRawSocket(const SimNetwork& network, int receiveTimeoutMs) {
    // The socket belongs to the namespace it was created in, also after the
    // thread went back.
    ScopedNamespace inHost(network.HostNamespace());
    // With protocol 0 the socket receives nothing until bind() below names ETH_P_ALL and the
    // interface.
    m_Socket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (m_Socket < 0)
        throw std::runtime_error(std::string("socket(AF_PACKET) failed: ") + std::strerror(errno));
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = static_cast<int>(if_nametoindex(network.HostInterface().c_str()));
    // Splits milliseconds into seconds and microseconds: 2000 gives {2, 0}, 1500 gives {1,
    // 500000}.
    timeval timeout{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
    if (bind(m_Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        setsockopt(m_Socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        // errno is read before close() can change it.
        const std::string reason = std::strerror(errno);
        close(m_Socket);
        throw std::runtime_error("cannot bind a raw socket to " + network.HostInterface() + ": " + reason);
    }
}

HostRawSocket::~HostRawSocket() {
    close(m_Socket);
}

bool HostRawSocket::Send(const std::vector<uint8_t>& frame) {
    return send(m_Socket, frame.data(), frame.size(), 0) == static_cast<ssize_t>(frame.size());
}

std::vector<uint8_t> HostRawSocket::Receive() {
    for (;;) {
        uint8_t buffer[65536];
        sockaddr_ll from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_Socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0) {
            // A signal interrupting the wait is not a timeout, so the receive is retried.
            if (errno == EINTR)
                continue;
            // With SO_RCVTIMEO set, a timeout ends here as an error, giving the empty frame that
            // callers check for.
            return {};
        }
        // Frames this socket sent itself come back as PACKET_OUTGOING and are skipped, so a Send
        // is never read back by Receive.
        if (from.sll_pkttype != PACKET_OUTGOING)
            return std::vector<uint8_t>(buffer, buffer + n);
    }
}

}  // namespace plctest
