/*
 * Finds a tool by bare name, first in the configured folders and then in the absolute entries of a
 * search path, and starts it with posix_spawn. Standard input comes from /dev/null and both output
 * streams go to close-on-exec pipes. Both pipes are then polled until they end and the child is
 * reaped, or until the deadline passes. ToolCall builds the argument vector, Locate resolves the
 * path, RunCollecting drives TSpawnSetup, the pipes and CollectUntilExit, and Run picks one stream
 * from the result. After a time-out or an exception the child's process group is killed and reaped
 * and the collected text is cleared.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <utility>

// Passed to posix_spawn, so the tool gets this process's environment unchanged.
extern char** environ;

namespace tesso {

namespace {

using TClock = std::chrono::steady_clock;

// While the child's exit cannot be watched through a descriptor, its exit is
// looked for this often once both streams have ended.
constexpr int kExitPollMs = 5;

// Owns one file descriptor and closes it once. It can be moved but not copied, so no descriptor is
// closed twice; -1 means none is held.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int fd) : m_Fd(fd) {}
    ~TDescriptor() { Close(); }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    TDescriptor(TDescriptor&& other) noexcept : m_Fd(std::exchange(other.m_Fd, -1)) {}
    // The descriptor held before is closed first, so assigning a new one never leaks the old one.
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        if (this != &other) {
            Close();
            m_Fd = std::exchange(other.m_Fd, -1);
        }
        return *this;
    }

    int Get() const { return m_Fd; }
    bool IsOpen() const { return m_Fd >= 0; }
    void Close() {
        if (m_Fd >= 0)
            ::close(m_Fd);
        m_Fd = -1;
    }

private:
    int m_Fd = -1;
};

struct TPipe {
    TDescriptor readEnd;
    TDescriptor writeEnd;
};

// O_CLOEXEC on both ends keeps any spawned program from inheriting them. The child still gets its
// stdout and stderr, because the copies dup2 makes do not carry the flag.
bool OpenPipe(TPipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pipe.readEnd = TDescriptor(fds[0]);
    pipe.writeEnd = TDescriptor(fds[1]);
    return true;
}

// stat follows links, so a symbolic link to an executable regular file is accepted; X_OK is
// checked for the real user.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// "." and ".." are refused as well, because appending them to a folder would name a folder rather
// than a tool.
bool IsBareName(std::string_view tool) {
    return !tool.empty() && tool != "." && tool != ".." && tool.find('/') == std::string_view::npos;
}

// Appends what one read gives to text, keeping at most the limit; false once
// the stream has ended (or failed).
bool ReadSome(int fd, std::string& text) {
    // 64 KiB per read; bytes beyond the limit are still read and then dropped, so the pipe keeps
    // draining and a talkative tool cannot block on a full pipe.
    char buffer[65536];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // EINTR and EAGAIN leave the stream open for the next poll; any other error ends it like end
    // of file.
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    // text never grows past the limit, so this subtraction cannot wrap.
    const std::size_t room = kToolStreamLimitOctets - text.size();
    text.append(buffer, static_cast<std::size_t>(got) < room ? static_cast<std::size_t>(got) : room);
    return true;
}

int MillisecondsUntil(TClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    // A deadline already passed gives 0, which the caller takes as the time-out; large values are
    // clamped to fit poll's int.
    if (left <= 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// A descriptor that becomes readable when the child exits; not open when the
// kernel cannot give one.
TDescriptor WatchExit(pid_t pid) {
#ifdef SYS_pidfd_open
    // syscall returns -1 on failure, which leaves the TDescriptor not open, and the caller then
    // falls back to polling waitpid.
    return TDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
    (void)pid;
    return TDescriptor();
#endif
}

// Holds the posix_spawn file actions and attributes for one spawn and destroys them only when both
// were initialised.
class TSpawnSetup {
public:
    TSpawnSetup() {
        m_Ready = ::posix_spawn_file_actions_init(&m_Actions) == 0;
        // If the attributes fail to initialise, the file actions already made are destroyed here,
        // because the destructor skips both once m_Ready is false.
        if (::posix_spawnattr_init(&m_Attributes) != 0) {
            ::posix_spawn_file_actions_destroy(&m_Actions);
            m_Ready = false;
        }
    }
    ~TSpawnSetup() {
        if (m_Ready) {
            ::posix_spawn_file_actions_destroy(&m_Actions);
            ::posix_spawnattr_destroy(&m_Attributes);
        }
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // Standard input from /dev/null, the two streams into the pipes, a
    // process group of its own (so that a time-out ends everything the tool
    // started) and the usual signal dispositions whatever ours are.
    bool Prepare(int outputFd, int errorFd) {
        if (!m_Ready)
            return false;
        // The signals the child resets to their default action, for example SIGPIPE if this
        // process ignores it.
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            sigaddset(&defaults, signal);
        // An empty mask, so the tool starts with no signal blocked, whatever this thread blocks.
        sigset_t unblocked;
        sigemptyset(&unblocked);
        // The steps stop at the first failure, which makes the spawn not happen; process group 0
        // makes the child leader of a new group whose id is its own pid, which EndProcessGroup
        // relies on.
        return ::posix_spawn_file_actions_addopen(&m_Actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_adddup2(&m_Actions, outputFd, 1) == 0 &&
               ::posix_spawn_file_actions_adddup2(&m_Actions, errorFd, 2) == 0 &&
               ::posix_spawnattr_setflags(&m_Attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                             POSIX_SPAWN_SETSIGMASK) == 0 &&
               ::posix_spawnattr_setpgroup(&m_Attributes, 0) == 0 &&
               ::posix_spawnattr_setsigdefault(&m_Attributes, &defaults) == 0 &&
               ::posix_spawnattr_setsigmask(&m_Attributes, &unblocked) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_Actions; }
    const posix_spawnattr_t* Attributes() const { return &m_Attributes; }

private:
    bool m_Ready = false;
    posix_spawn_file_actions_t m_Actions{};
    posix_spawnattr_t m_Attributes{};
};

// Reads both streams until they end and the child has exited, or until the
// deadline; true when the child finished in time (it has then been reaped).
bool CollectUntilExit(pid_t pid, TPipe& output, TPipe& error, TClock::time_point deadline, ToolOutput& result) {
    // waitpid is tried only once both streams have ended. A child that exits while something it
    // started still holds a pipe open is waited for until those streams end or the deadline
    // passes.
    TDescriptor exitWatch = WatchExit(pid);
    bool reaped = false;
    while (true) {
        if (!output.readEnd.IsOpen() && !error.readEnd.IsOpen()) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            // ECHILD means there is no child left to wait for; it counts as finished, and
            // exitStatus stays -1.
            if (done == pid || (done < 0 && errno == ECHILD)) {
                // Exit by a signal leaves exitStatus at -1.
                if (done == pid && WIFEXITED(status))
                    result.exitStatus = WEXITSTATUS(status);
                reaped = true;
                break;
            }
        }
        const int waitMs = MillisecondsUntil(deadline);
        if (waitMs == 0)
            break;
        pollfd fds[3];
        nfds_t count = 0;
        TDescriptor* streams[2] = {&output.readEnd, &error.readEnd};
        std::string* texts[2] = {&result.output, &result.error};
        // Maps each poll slot back to its stream, because a closed stream leaves no slot and the
        // slots shift down.
        int streamOfSlot[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            if (streams[i]->IsOpen()) {
                streamOfSlot[count] = i;
                fds[count++] = pollfd{streams[i]->Get(), POLLIN, 0};
            }
        }
        const bool streamsOpen = count > 0;
        // The exit descriptor is watched only after both streams have ended; while they are open,
        // their end is what wakes the loop.
        if (exitWatch.IsOpen() && !streamsOpen)
            fds[count++] = pollfd{exitWatch.Get(), POLLIN, 0};
        // Without an exit descriptor, poll sleeps for at most kExitPollMs before waitpid is tried
        // again. Example: 8000 ms left with both streams closed gives a 5 ms wait.
        const int timeoutMs = (streamsOpen || exitWatch.IsOpen()) ? waitMs : std::min(waitMs, kExitPollMs);
        // With no descriptors, poll just waits for the time-out.
        const int ready = ::poll(count > 0 ? fds : nullptr, count, timeoutMs);
        // Any other poll failure leaves the loop with the child not reaped, so the caller kills it
        // like a time-out.
        if (ready < 0 && errno != EINTR)
            break;
        for (nfds_t slot = 0; ready > 0 && slot < count; ++slot) {
            // The exit-watch slot (2 or higher) and slots with no events carry nothing to read.
            if (slot >= 2 || streamOfSlot[slot] < 0 || fds[slot].revents == 0)
                continue;
            const int stream = streamOfSlot[slot];
            // POLLHUP or POLLERR also lands here; the read then returns 0 or fails, and the stream
            // is closed.
            if (!ReadSome(streams[stream]->Get(), *texts[stream]))
                streams[stream]->Close();
        }
    }
    return reaped;
}

}  // namespace

// Fixed command words only; a caller's value must go through Value, or blanks inside it would
// split it.
ToolCall& ToolCall::Words(std::string_view text) {
    for (std::string& word : SplitAtBlanks(text))
        arguments.push_back(std::move(word));
    return *this;
}

ToolCall& ToolCall::Value(std::string_view value) {
    arguments.emplace_back(value);
    return *this;
}

ToolCall& ToolCall::Reading(ToolStream which) {
    stream = which;
    return *this;
}

ToolCall& ToolCall::Within(ToolTimeout which) {
    timeout = which;
    return *this;
}

// Splits at spaces only, not tabs. Example: " 700  byte" gives "700" and "byte".
std::vector<std::string> SplitAtBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', position);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        words.emplace_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

ToolRunner::ToolRunner() {
    m_Settings.toolFolders = DefaultToolFolders();
}

ToolRunner::ToolRunner(Settings settings) : m_Settings(std::move(settings)) {}

// The configured folders are searched first, in order, then the search path; the first executable
// regular file wins.
std::string ToolRunner::Locate(std::string_view tool) const {
    if (!IsBareName(tool))
        return {};
    for (const std::string& folder : m_Settings.toolFolders) {
        // Relative folder entries are skipped, so the working directory is never searched.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::string candidate = folder + "/" + std::string(tool);
        if (IsExecutableFile(candidate))
            return candidate;
    }
    std::string searchPath;
    if (m_Settings.searchPath)
        searchPath = *m_Settings.searchPath;
    else if (const char* fromEnvironment = std::getenv("PATH"))
        searchPath = fromEnvironment;
    // An empty entry or a relative one would search the working directory.
    std::size_t start = 0;
    // Using <= covers a trailing empty entry such as "/bin:"; an empty search path gives one empty
    // entry, which is skipped.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        const std::string folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = folder + "/" + std::string(tool);
            if (IsExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

namespace {

// Kills the whole group the child leads, then blocks until the child itself is reaped; a waitpid
// cut short by a signal is retried.
void EndProcessGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

// pid stays -1 until posix_spawn succeeds, so the catch block kills only a child that was actually
// started.
ToolOutput ToolRunner::RunCollecting(const ToolCall& call) const noexcept {
    ToolOutput result;
    pid_t pid = -1;
    try {
        const std::string path = Locate(call.tool);
        if (path.empty())
            return result;
        TPipe output;
        TPipe error;
        TSpawnSetup setup;
        if (!OpenPipe(output) || !OpenPipe(error) || !setup.Prepare(output.writeEnd.Get(), error.writeEnd.Get()))
            return result;

        // posix_spawn takes non-const char pointers, so the name and the arguments are copied into
        // local strings that live until the spawn returns.
        std::vector<char*> argv;
        argv.reserve(call.arguments.size() + 2);
        std::string name = call.tool;
        std::vector<std::string> arguments = call.arguments;
        // argv[0] is the bare tool name, not the full path that was found.
        argv.push_back(name.data());
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);

        const int timeoutMs =
            call.timeout == ToolTimeout::KeyWrite ? m_Settings.keyWriteTimeoutMs : m_Settings.normalTimeoutMs;
        // The deadline is set before the spawn, so the time-out includes the time the spawn takes.
        const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
        if (::posix_spawn(&pid, path.c_str(), setup.Actions(), setup.Attributes(), argv.data(), environ) != 0)
            return result;
        result.started = true;
        // Only the child writes now: our copies would keep the streams open.
        output.writeEnd.Close();
        // Until both write ends are closed here, the pipes could never report end of file.
        error.writeEnd.Close();

        // A child that misses the deadline is killed and reaped, and its partial output is
        // dropped, so callers see the same empty text as for any other failure.
        if (!CollectUntilExit(pid, output, error, deadline, result)) {
            EndProcessGroup(pid);
            result.timedOut = true;
            result.output.clear();
            result.error.clear();
        }
    } catch (...) {
        // Out of memory while collecting: the step fails like an empty stream.
        if (pid > 0 && !result.timedOut)
            EndProcessGroup(pid);
        result.output.clear();
        result.error.clear();
    }
    return result;
}

std::string ToolRunner::Run(const ToolCall& call) const noexcept {
    ToolOutput result = RunCollecting(call);
    // Moves the chosen text out of the local result instead of copying it.
    return std::move(call.stream == ToolStream::Error ? result.error : result.output);
}

std::vector<std::string> DefaultToolFolders() {
    std::vector<std::string> folders;
    char exe[PATH_MAX];
    // readlink does not terminate the string with a zero, so the length it returns sets the end;
    // one byte is kept back from the buffer.
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        std::string path(exe, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            folders.push_back(path.substr(0, slash) + "/../libexec/tesso-utility");
    }
#ifdef TESSO_BUILD_TOOL_DIR
    // Searched after the installed folder, so an installed tool takes precedence.
    folders.emplace_back(TESSO_BUILD_TOOL_DIR);
#endif
    return folders;
}

ToolRunner& DefaultToolRunner() {
    // Built once, on first use; C++ makes that first initialisation thread-safe.
    static ToolRunner runner;
    return runner;
}

}  // namespace tesso
