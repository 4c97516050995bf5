// Starting an outside command-line tool and collecting what it prints.
//
// A tool is started by its bare file name with an argument vector, never
// through a shell: a password, MAC or network name is always exactly one
// argument, whatever characters it holds. The tool is looked for in the
// utility's private tool folders first, then along PATH (absolute entries
// only); never in the working directory. Both output streams are read at the
// same time, so neither can stall the tool; at most kToolStreamLimitOctets of
// each are kept. A tool that runs longer than its time-out is ended with its
// process group. A tool that is not found, cannot be started or was ended
// gives empty output: callers only ever test the text for emptiness.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tesso {

// The stream whose text a call takes.
enum class ToolStream { Output, Error };

// How long a tool may run: network-key writes wait for the adapter to take
// the key, everything else answers quickly.
enum class ToolTimeout { Normal, KeyWrite };

inline constexpr int kNormalToolTimeoutMs = 10'000;
inline constexpr int kKeyWriteToolTimeoutMs = 30'000;
inline constexpr std::size_t kToolStreamLimitOctets = 1024 * 1024;

// One start of a tool. Words() adds fixed command words split at blanks
// ("-C 2" gives two arguments, " 700 byte" two, "-i2" one); Value() adds a
// caller's value as exactly one argument, blanks and all.
struct ToolCall {
    explicit ToolCall(std::string toolName) : tool(std::move(toolName)) {}

    std::string tool;
    std::vector<std::string> arguments;
    ToolStream stream = ToolStream::Output;
    ToolTimeout timeout = ToolTimeout::Normal;

    ToolCall& Words(std::string_view text);
    ToolCall& Value(std::string_view value);
    ToolCall& Reading(ToolStream which);
    ToolCall& Within(ToolTimeout which);
};

// Splits text at blanks; runs of blanks count as one, no empty words.
std::vector<std::string> SplitAtBlanks(std::string_view text);

// What a finished tool left behind.
struct ToolOutput {
    std::string output;     // standard output, at most kToolStreamLimitOctets
    std::string error;      // standard error, the same
    bool started = false;   // false: not found or could not be started
    bool timedOut = false;  // ended at the time-out; both texts are then empty
    int exitStatus = -1;    // the tool's exit status; -1 when it did not exit by itself
};

class ToolRunner {
public:
    struct Settings {
        // Searched in order before PATH.
        std::vector<std::string> toolFolders;
        // The search path; nullopt takes PATH from the environment.
        std::optional<std::string> searchPath;
        int normalTimeoutMs = kNormalToolTimeoutMs;
        int keyWriteTimeoutMs = kKeyWriteToolTimeoutMs;
    };

    // The installed folder next to the running program
    // (<exe dir>/../libexec/tesso-utility), then the build tree's.
    ToolRunner();
    explicit ToolRunner(Settings settings);

    Settings& Configuration() { return m_Settings; }

    // The text of the call's stream; empty on any failure. Never throws.
    std::string Run(const ToolCall& call) const noexcept;
    // Both streams and how the run went. Never throws.
    ToolOutput RunCollecting(const ToolCall& call) const noexcept;

    // Full path of the program a tool name stands for; empty when there is
    // none. Names holding '/' are refused: only bare names are looked up.
    std::string Locate(std::string_view tool) const;

private:
    Settings m_Settings;
};

// The runner every chip operation uses; tests may reconfigure it.
ToolRunner& DefaultToolRunner();

// The private tool folders of an installed or built utility.
std::vector<std::string> DefaultToolFolders();

}  // namespace tesso
