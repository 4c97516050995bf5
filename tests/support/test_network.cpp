/*
 * Creates and removes the per-test namespaces by running the netns-up and netns-down scripts from
 * the source tree, and reads the names netns-up prints as key=value lines. ScopedNamespace
 * switches only the calling thread's network namespace with setns and keeps a descriptor of the
 * old one to return to.
 */
#include "support/test_network.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace plctest {

namespace {

std::string RunAndCapture(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char chunk[256];
    while (fgets(chunk, sizeof chunk, pipe) != nullptr)
        output += chunk;
    // A nonzero status from the shell or the script throws, with the captured output in the
    // message, including stderr when the command redirects it.
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed: " + output);
    return output;
}

std::map<std::string, std::string> ParseKeyValueLines(const std::string& text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        // Only the first '=' splits: "a=b=c" gives key "a" and value "b=c". Lines without '=' are
        // ignored, and a repeated key keeps its last value.
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
        start = end + 1;
    }
    return values;
}

std::string UniqueName() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart and the counter keeps objects in one
    // process apart: "plct-4242-0", then "plct-4242-1".
    return "plct-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

std::string SourcePath(const std::string& relative) {
    return std::string(PLCMGMT_SOURCE_DIR) + "/" + relative;
}

TestNetwork::TestNetwork() : m_Name(UniqueName()) {
    const std::string up = SourcePath("tools/plcsim/netns-up");
    try {
        auto values = ParseKeyValueLines(RunAndCapture(up + " " + m_Name + " 2>&1"));
        // at() throws std::out_of_range when the script did not print a key; the catch below then
        // removes whatever the script set up.
        m_HostNamespace = values.at("host_ns");
        m_SimNamespace = values.at("sim_ns");
        m_HostInterface = values.at("host_if");
        m_SimInterface = values.at("sim_if");
        m_HostMac = values.at("host_mac");
    } catch (...) {
        // The destructor will not run for a failed constructor, so teardown happens here before
        // rethrowing.
        std::system((SourcePath("tools/plcsim/netns-down") + " " + m_Name).c_str());
        throw;
    }
}

TestNetwork::~TestNetwork() {
    const std::string down = SourcePath("tools/plcsim/netns-down") + " " + m_Name;
    // Failure is only reported: a destructor must not throw.
    if (std::system(down.c_str()) != 0)
        std::fprintf(stderr, "could not remove test network %s\n", m_Name.c_str());
}

ScopedNamespace::ScopedNamespace(const std::string& name) {
    // thread-self rather than self: setns changes only the calling thread, and it is that thread's
    // namespace that must be restored.
    m_Original = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Original < 0 || target < 0 || setns(target, CLONE_NEWNET) != 0) {
        // errno is saved before close() can overwrite it.
        const std::string reason = std::strerror(errno);
        if (target >= 0)
            close(target);
        if (m_Original >= 0)
            close(m_Original);
        throw std::runtime_error("cannot enter network namespace " + name + ": " + reason);
    }
    // The namespace stays joined after its descriptor is closed.
    close(target);
}

ScopedNamespace::~ScopedNamespace() {
    if (setns(m_Original, CLONE_NEWNET) != 0)
        std::fprintf(stderr, "cannot return to the original network namespace: %s\n", std::strerror(errno));
    close(m_Original);
}

}  // namespace plctest
