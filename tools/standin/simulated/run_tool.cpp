/*
 * Turns one tool run into its printed result. RunTool checks the tool name, the parsed command
 * line and whether that tool takes the command, then RunCommand opens the state file and
 * dispatches to one command function. The state is locked exclusively for the three writing
 * commands and shared otherwise, and it stays locked until RunCommand returns and the TStateFile
 * is destroyed. Each command function fills TRun's result. A command that finds no answering
 * adapter returns without output, so the default exit status 1 stands. A refusal adds one line to
 * standard error.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>

#include "command_line.h"
#include "qca_network.h"
#include "state_file.h"
#include "text_format.h"
#include "tool_output.h"

namespace qcasim {

namespace {

using plcsim::EFamily;
using plcsim::TAdapterConfig;
using plcsim::TBytes;

// Everything one run needs; the command functions fill `result`.
struct TRun {
    // These references point at RunTool's locals, which live until the result is copied out.
    const TToolRow& tool;
    const TCommandLine& line;
    const std::string& statePath;
    TToolResult result;

    void Refuse(const std::string& why) {
        // Appends, so a run refused twice, such as SetRemoteKey with two bad keys, prints two
        // lines.
        result.exitCode = 1;
        result.err += std::string(tool.name) + ": " + why + "\n";
    }
};

bool IsQca(const TAdapterConfig& adapter) { return adapter.family == EFamily::QCA; }

bool HasQcaAdapter(const plcsim::TScenario& scenario) {
    for (const TAdapterConfig& adapter : scenario.adapters) {
        if (IsQca(adapter))
            return true;
    }
    return false;
}

// The QCA adapter at `macText` if a message reaches it; refuses otherwise.
std::optional<size_t> FindTarget(TRun& run, const TStateFile& state, const std::string& macText) {
    // An unparsable address is refused outright; an unknown, foreign-family or unreachable adapter
    // all get the same did-not-answer line below.
    const std::optional<plcsim::TMac> mac = plcsim::ParseMac(macText);
    if (!mac) {
        run.Refuse("\"" + macText + "\" is not a MAC address");
        return std::nullopt;
    }
    const std::optional<size_t> index = FindAdapterIndex(state.Scenario(), *mac);
    if (!index || !IsQca(state.Scenario().adapters[*index]) ||
        !IsReachable(state.Scenario(), state.Scenario().adapters[*index])) {
        run.Refuse("device " + plcsim::FormatMac(*mac) + " did not answer on interface " +
                   std::to_string(run.line.nic));
        return std::nullopt;
    }
    return index;
}

std::optional<plcsim::TKey16> ParseKey(TRun& run, const char* option, const std::string& text) {
    const std::optional<TBytes> bytes = plcsim::ParseHex(text);
    // Exactly 16 bytes after hex decoding; a 15- or 17-byte key is refused with the option named,
    // such as -K.
    if (!bytes || bytes->size() != 16) {
        run.Refuse(std::string(option) + " needs a 16-byte key in hexadecimal, got \"" + text + "\"");
        return std::nullopt;
    }
    plcsim::TKey16 key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

void ReadLocalInfo(TRun& run, const TStateFile& state) {
    const TAdapterConfig* local = FindLocalAdapter(state.Scenario());
    // A local adapter of another family does not answer our messages.
    if (local == nullptr || !IsQca(*local))
        return;
    // Success only here; both early returns leave status 1 and no output.
    run.result.out = FormatDeviceLine(*local, true);
    run.result.exitCode = 0;
}

void ListAll(TRun& run, const TStateFile& state) {
    const TAdapterConfig* local = FindLocalAdapter(state.Scenario());
    if (local == nullptr || !IsQca(*local))
        return;
    run.result.out = FormatDeviceLine(*local, true);
    // Only QCA stations are listed after the local line; stations of another family are heard but
    // left out.
    for (const TStation& station : StationsOf(state.Scenario(), *local)) {
        if (IsQca(*station.adapter))
            run.result.out += FormatDeviceLine(*station.adapter, false);
    }
    run.result.exitCode = 0;
}

void ReadDeviceInfo(TRun& run, const TStateFile& state) {
    const std::optional<size_t> index = FindTarget(run, state, run.line.mac);
    if (!index)
        return;
    const TAdapterConfig& adapter = state.Scenario().adapters[*index];
    run.result.out = FormatDeviceLine(adapter, adapter.local);
    run.result.exitCode = 0;
}

void ReadRates(TRun& run, const TStateFile& state) {
    const std::optional<size_t> index = FindTarget(run, state, run.line.mac);
    if (!index)
        return;
    const TAdapterConfig& adapter = state.Scenario().adapters[*index];
    // The local adapter is passed so that, for a remote target, the station line for the local
    // adapter ends in Primary; asking for the local adapter itself marks no line.
    run.result.out = FormatRates(StationsOf(state.Scenario(), adapter), FindLocalAdapter(state.Scenario()));
    run.result.exitCode = 0;
}

void WriteNetworkKey(TRun& run, TStateFile& state, size_t index, const plcsim::TKey16& nmk) {
    // The reference stays valid across SetNetworkKey, which only changes key fields; the report
    // reads its MAC, chip and firmware.
    const TAdapterConfig& adapter = state.Scenario().adapters[index];
    std::string error;
    state.SetNetworkKey(index, nmk);
    // A failed Save leaves the file as it was; the report is written only after the new state
    // replaced the old one.
    if (!state.Save(error))
        return run.Refuse(error);
    run.result.err = FormatKeyReport(run.tool.name, run.line.nic, adapter, "");
    run.result.exitCode = 0;
}

void SetRemoteKey(TRun& run, TStateFile& state) {
    // Both keys are parsed before either is checked, so two bad keys give two refusal lines, and
    // key errors come before the target lookup.
    const std::optional<plcsim::TKey16> dak = ParseKey(run, "-D", run.line.deviceKey);
    const std::optional<plcsim::TKey16> nmk = ParseKey(run, "-K", run.line.networkKey);
    if (!dak || !nmk)
        return;
    const std::optional<size_t> index = FindTarget(run, state, run.line.mac);
    if (!index)
        return;
    const TAdapterConfig& adapter = state.Scenario().adapters[*index];
    // Only the owner, who knows the device password, moves an adapter
    // between networks.
    if (*dak != plcsim::DeriveDak(adapter.devicePassword, adapter.legacyKeys)) {
        // A wrong device access key changes nothing and skips Save, yet still reports in the
        // key-report format, with status 1.
        run.result.err = FormatKeyReport(run.tool.name, run.line.nic, adapter, "device access key does not match");
        run.result.exitCode = 1;
        return;
    }
    WriteNetworkKey(run, state, *index, *nmk);
}

void SetLocalKey(TRun& run, TStateFile& state) {
    const std::optional<plcsim::TKey16> nmk = ParseKey(run, "-MK", run.line.networkKey);
    if (!nmk)
        return;
    const TAdapterConfig* local = FindLocalAdapter(state.Scenario());
    if (local == nullptr || !IsQca(*local))
        return run.Refuse("the local device did not answer on interface " + std::to_string(run.line.nic));
    // Cannot be nullopt: local is an element of the same list, so its own address is found.
    WriteNetworkKey(run, state, *FindAdapterIndex(state.Scenario(), local->mac), *nmk);
}

void ReadBlock(TRun& run, const TStateFile& state) {
    const std::optional<size_t> index = FindTarget(run, state, run.line.mac);
    if (!index)
        return;
    const TAdapterConfig& adapter = state.Scenario().adapters[*index];
    const TBytes block = BuildParameterBlock(adapter.qca);
    // trunc replaces an existing file; the stream is checked only after close, so a failed flush
    // is refused too.
    std::ofstream out(run.line.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
    out.close();
    if (!out)
        return run.Refuse("cannot write the parameter block to " + run.line.file + ": " + std::strerror(errno));
    run.result.err = std::string(run.tool.name) + ": read parameter block of " + plcsim::FormatMac(adapter.mac) +
                     " (" + std::to_string(block.size()) + " bytes) into " + run.line.file + "\n";
    run.result.exitCode = 0;
}

// Reads a block file of exactly `octets` bytes.
std::optional<TBytes> ReadBlockFile(TRun& run, size_t octets) {
    const std::string& path = run.line.file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        run.Refuse("cannot open parameter block " + path + ": " + std::strerror(errno));
        return std::nullopt;
    }
    // One byte more than wanted tells a longer file from an exact one.
    TBytes block(octets + 1);
    in.read(reinterpret_cast<char*>(block.data()), std::streamsize(block.size()));
    // With octets 1024, a 1025-byte read reports more than 1024, a 1000-byte file reports 1000,
    // and only exactly 1024 passes.
    const size_t got = size_t(in.gcount());
    if (got != octets) {
        run.Refuse("parameter block " + path + " has " +
                   (got > octets ? "more than " + std::to_string(octets) : std::to_string(got)) +
                   " bytes, the adapter's has " + std::to_string(octets));
        return std::nullopt;
    }
    // Drops the probe byte.
    block.resize(octets);
    return block;
}

void WriteBlock(TRun& run, TStateFile& state) {
    // Compared verbatim with the tool's row: plctool wants -FF, int6k and amptool -C 2; with no
    // option given, the message leaves out the got part.
    if (run.line.commitOption != run.tool.commitOption)
        return run.Refuse("writing a parameter block needs " + std::string(run.tool.commitOption) +
                          (run.line.commitOption.empty() ? "" : ", got " + run.line.commitOption));
    const std::optional<size_t> index = FindTarget(run, state, run.line.mac);
    if (!index)
        return;
    const TAdapterConfig& adapter = state.Scenario().adapters[*index];
    // The file must match the adapter's block size exactly before anything in the state changes.
    const std::optional<TBytes> block = ReadBlockFile(run, adapter.qca.pibOctets);
    if (!block)
        return;
    std::string error;
    // SetParameterBlock keeps only the bytes that differ from the fill.
    state.SetParameterBlock(*index, *block);
    if (!state.Save(error))
        return run.Refuse(error);
    run.result.err = std::string(run.tool.name) + ": wrote parameter block of " + std::to_string(block->size()) +
                     " bytes from " + run.line.file + " to " + plcsim::FormatMac(adapter.mac) + " and committed it\n";
    run.result.exitCode = 0;
}

// These commands open the state with the exclusive lock; all others use a shared one.
bool IsWrite(ECommand command) {
    return command == ECommand::SET_REMOTE_KEY || command == ECommand::SET_LOCAL_KEY ||
           command == ECommand::WRITE_BLOCK;
}

void RunCommand(TRun& run) {
    std::string error;
    std::optional<TStateFile> state = TStateFile::Open(run.statePath, IsWrite(run.line.command), error);
    if (!state)
        return run.Refuse(error);
    // Silent cases below: no QCA adapter at all, or a qcaNic set to another interface number than
    // the command line's.
    const plcsim::TScenario& scenario = state->Scenario();
    // No adapter of our family behind this Ethernet adapter: nothing answers.
    if (!HasQcaAdapter(scenario) || (scenario.qcaNic && *scenario.qcaNic != run.line.nic))
        return;
    switch (run.line.command) {
    case ECommand::LOCAL_INFO:
        return ReadLocalInfo(run, *state);
    case ECommand::DEVICE_INFO:
        return ReadDeviceInfo(run, *state);
    case ECommand::LIST_ALL:
        return ListAll(run, *state);
    case ECommand::RATES:
        return ReadRates(run, *state);
    case ECommand::SET_REMOTE_KEY:
        return SetRemoteKey(run, *state);
    case ECommand::SET_LOCAL_KEY:
        return SetLocalKey(run, *state);
    case ECommand::READ_BLOCK:
        return ReadBlock(run, *state);
    case ECommand::WRITE_BLOCK:
        return WriteBlock(run, *state);
    }
}

}  // namespace

TToolResult RunTool(std::string_view toolName, const std::vector<std::string>& arguments, const char* statePath) {
    // Starts with status 1 and empty texts, which every early return keeps.
    TToolResult failed;
    try {
        const TToolRow* tool = FindTool(toolName);
        if (tool == nullptr) {
            failed.err = std::string(toolName) + ": not a simulated tool (int6k, plctool, amptool, plcrate, "
                                                 "int6krate, amprate)\n";
            return failed;
        }
        std::string error;
        const std::optional<TCommandLine> line = ParseCommandLine(arguments, error);
        if (!line) {
            failed.err = std::string(toolName) + ": " + error + "\n";
            return failed;
        }
        // plcrate takes only RATES (bit 3, value 8); a LOCAL_INFO request tests 8 & 1 = 0 and is
        // refused.
        if ((tool->commands & Bit(line->command)) == 0) {
            failed.err = std::string(toolName) + ": " + DescribeCommand(line->command) + " is not done by this tool\n";
            return failed;
        }
        // No state path, or an empty one, gives a silent failure, the same as a tool that finds no
        // adapter.
        if (statePath == nullptr || *statePath == '\0')
            return failed;
        const std::string path = statePath;
        TRun run{*tool, *line, path, {}};
        RunCommand(run);
        return run.result;
    } catch (const std::exception& failure) {
        // Any exception, such as an out-of-range index thrown by at() in the state edits, becomes
        // one line on standard error with status 1.
        failed.err = std::string(toolName) + ": " + failure.what() + "\n";
        return failed;
    }
}

}  // namespace qcasim
