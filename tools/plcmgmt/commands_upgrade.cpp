// upgrade: loads a firmware or configuration image, or a package of them,
// into an adapter, showing the progress on standard error (a bar on a
// terminal, a line per tenth otherwise, so logs stay short).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "adapter_link.h"
#include "commands.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "text_values.h"

namespace plccli {

namespace {

// Maps the image kind names accepted by --kind to the library's upgrade types.
struct KindRow {
    const char* name;  // as the adapter names the kind
    tE_UpgradeType kind;
};

constexpr KindRow kKinds[] = {
    {"binimage", PLCMGMT_UPGRADE_BINIMAGE},
    {"paramconfig00", PLCMGMT_UPGRADE_PARAMCONFIG},
    {"headerinfo00", PLCMGMT_UPGRADE_HEADERINFO},
    {"microcode", PLCMGMT_UPGRADE_MICROCODE},
    {"ralinkcfg", PLCMGMT_UPGRADE_RALINKCFG},
    {"ralinkbin", PLCMGMT_UPGRADE_RALINKBIN},
    {"smallbinimage", PLCMGMT_UPGRADE_SMALLBINIMAGE},
    {"tr069_binimage", PLCMGMT_UPGRADE_TR069_BINIMAGE},
    {"tr069_cfgimage", PLCMGMT_UPGRADE_TR069_CFGIMAGE},
    {"tr069_sslcfg", PLCMGMT_UPGRADE_TR069_SSLCFG},
    {"tr069b_cfgimage", PLCMGMT_UPGRADE_TR069B_CFGIMAGE},
    {"tr069_sslcpecert", PLCMGMT_UPGRADE_TR069_SSLCPECERT},
    {"raw", PLCMGMT_UPGRADE_RAW},
    {"nullbinimage", PLCMGMT_UPGRADE_NULLBINIMAGE},
};

// A linear search. On a miss, the message lists every name in table order, so a row added to
// kKinds also appears in the message.
const KindRow& FindKind(const std::string& name) {
    for (const KindRow& row : kKinds)
        if (name == row.name)
            return row;
    std::string known;
    for (const KindRow& row : kKinds)
        known += std::string(known.empty() ? "" : ", ") + row.name;
    throw CliFailure(ExitCode::kUsage, "unknown image kind '" + name + "'; the kinds are " + known);
}

// The library's failure codes that mean the file, not the adapter.
constexpr int32_t kFileNotUsable = 1;
// kLinkDown becomes a time-out, and kErrorConfirmation and kUndefinedError become device errors.
// ThrowUpgradeFailure reports any other code as a refusal.
constexpr int32_t kPackageNotUsable = -4;
constexpr int32_t kLinkDown = -1;
constexpr int32_t kErrorConfirmation = -2;
constexpr int32_t kUndefinedError = -3;

// Always throws. The exit code separates an unusable file from a time-out, a device failure and a
// refusal, and every adapter-side message says the upgrade is incomplete.
[[noreturn]] void ThrowUpgradeFailure(const tS_UpgradeErrorInfo& error, const std::string& device,
                                      const std::string& file) {
    const std::string text = error.text;
    switch (error.code) {
    case kFileNotUsable:
    case kPackageNotUsable:
        throw CliFailure(ExitCode::kUsage, file + " cannot be loaded: " + text);
    case kLinkDown:
        throw CliFailure(ExitCode::kTimeout, "time-out: " + device + " did not answer the upgrade request (" +
                                                 text + "); the upgrade is incomplete");
    case kErrorConfirmation:
    case kUndefinedError:
        throw CliFailure(ExitCode::kDeviceError,
                         device + " failed the upgrade (" + text + "); the upgrade is incomplete");
    default:
        throw CliFailure(ExitCode::kRefused, device + " refused the upgrade (code " + std::to_string(error.code) +
                                                 (text.empty() ? "" : ": " + text) + "); the upgrade is incomplete");
    }
}

// Progress reaches us through a plain C callback, so its state is here.
struct ProgressState {
    bool terminal = false;
    std::string file;
    // 101 is above every percentage from 0 to 100 and every tenth, so the first report after a
    // reset is printed.
    unsigned lastShown = 101;  // the percentage or tenth last printed
};
ProgressState g_Progress;

constexpr unsigned kBarWidth = 40;

void ShowProgress(const char* fileName, uint32_t blocksSent, uint32_t blocksTotal) {
    // A total of zero counts as complete. The 64-bit product keeps blocksSent * 100 from
    // overflowing 32 bits. Example: 37 of 200 blocks gives 3700 / 200 = 18.
    const unsigned percent = blocksTotal == 0 ? 100 : static_cast<unsigned>(uint64_t{blocksSent} * 100 / blocksTotal);
    const std::string file = fileName != nullptr ? fileName : "";
    // A new file name closes the previous bar's line on a terminal and resets lastShown, so the
    // new file's first report is printed.
    if (file != g_Progress.file) {
        if (g_Progress.terminal && !g_Progress.file.empty())
            std::cerr << '\n';
        g_Progress.file = file;
        g_Progress.lastShown = 101;
    }
    if (g_Progress.terminal) {
        // On a terminal the bar is redrawn only when the whole percentage changes.
        if (percent == g_Progress.lastShown)
            return;
        g_Progress.lastShown = percent;
        // Example: 45 percent fills 45 × 40 / 100 = 18 of the 40 cells.
        const unsigned filled = percent * kBarWidth / 100;
        // The carriage return puts the bar back at the start of the line, so each redraw
        // overwrites the previous one.
        std::cerr << '\r' << file << " [" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
                  << percent << "% " << blocksSent << '/' << blocksTotal << std::flush;
        return;
    }
    // Off a terminal, lastShown holds a tenth instead of a percentage, so 18 and 19 percent share
    // tenth 1 and only the first of them prints.
    const unsigned tenth = percent / 10;
    if (tenth == g_Progress.lastShown)
        return;
    g_Progress.lastShown = tenth;
    std::cerr << "upgrade: " << file << ": " << blocksSent << " of " << blocksTotal << " blocks (" << percent
              << "%)\n";
}

// Registers the progress display for one upgrade and ends its bar.
class ProgressDisplay {
public:
    ProgressDisplay() {
        // Resets the shared state before registering, so a file name or lastShown left by an
        // earlier upgrade cannot suppress the first report.
        g_Progress = ProgressState{};
        g_Progress.terminal = isatty(STDERR_FILENO) == 1;
        plcmgmt_set_upgrade_progress_callback(ShowProgress);
    }
    // Unregisters the callback and, on a terminal, ends the line of the last bar that was drawn.
    ~ProgressDisplay() {
        plcmgmt_set_upgrade_progress_callback(nullptr);
        if (g_Progress.terminal && !g_Progress.file.empty())
            std::cerr << '\n';
    }
    // Copying is deleted because each copy's destructor would unregister the one shared callback.
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
};

Json RunUpgrade(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const std::string& file = words[1];
    // An unknown kind name throws a usage error here, before the file check and before discovery.
    const KindRow* kind = options.kind ? &FindKind(*options.kind) : nullptr;
    // Checked before the network is touched: a typing error must not cost a
    // discovery, nor start an upgrade that cannot finish.
    std::error_code error;
    // The file must be a regular file that also opens for reading. The error_code overload keeps
    // is_regular_file from throwing.
    if (!std::filesystem::is_regular_file(file, error) || !std::ifstream(file, std::ios::binary))
        throw CliFailure(ExitCode::kUsage, "cannot read the file '" + file + "'");
    // The size is used only in the result.
    const uintmax_t octets = std::filesystem::file_size(file, error);

    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    tS_UpgradeErrorInfo failure{};
    unsigned char loaded = 0;
    {
        // The inner scope ends the progress display, removing the callback and closing the bar
        // line, before a failure is thrown or the result is returned.
        const ProgressDisplay progress;
        if (kind != nullptr) {
            loaded = plcmgmt_upgrade(file.c_str(), kind->kind, &failure);
        } else {
            // The library names each package member on standard output;
            // that belongs to the progress, not to the result.
            std::fflush(stdout);
            const int savedOut = dup(STDOUT_FILENO);
            if (savedOut >= 0)
                dup2(STDERR_FILENO, STDOUT_FILENO);
            loaded = plcmgmt_upgrade_crv(file.c_str(), &failure);
            std::fflush(stdout);
            if (savedOut >= 0) {
                dup2(savedOut, STDOUT_FILENO);
                close(savedOut);
            }
        }
    }
    // Any return other than 1 is passed to ThrowUpgradeFailure together with the error record the
    // library filled.
    if (loaded != 1)
        ThrowUpgradeFailure(failure, mac, file);
    // The kind is reported as "package" when --kind was not given.
    return Json{{"device", mac},
                {"file", file},
                {"kind", kind != nullptr ? kind->name : "package"},
                {"octets", octets}};
}

void PrintUpgrade(const Json& result, std::ostream& out) {
    out << "Loaded " << result["file"].get<std::string>() << " (" << result["kind"].get<std::string>() << ", "
        << result["octets"].get<uintmax_t>() << " bytes) into " << result["device"].get<std::string>() << '\n';
}

}  // namespace

std::vector<CommandRow> UpgradeCommands() {
    return {
        {"upgrade", 2, 2, "DEVICE FILE", "load a firmware or configuration image, or a package of them",
         "Loads FILE into DEVICE. With --kind KIND, FILE is one image of that kind: binimage,\n"
         "paramconfig00, headerinfo00, microcode, ralinkcfg, ralinkbin, smallbinimage, tr069_binimage,\n"
         "tr069_cfgimage, tr069_sslcfg, tr069b_cfgimage, tr069_sslcpecert, raw or nullbinimage.\n"
         "Without it, FILE is a package: a tar archive of images recognised by their names (paramconfig,\n"
         "fw_upgrade, ...); every other image is loaded first, the firmware image last. The progress goes to standard error: a bar on a\n"
         "terminal, a line per tenth of each file otherwise. An upgrade that fails half-way is not undone.\n"
         "A file that cannot be read gives exit code 2.",
         RunUpgrade, PrintUpgrade},
    };
}

}  // namespace plccli
