// monitor: prints the channel-monitor and core-dump indications of an
// adapter as they arrive, until SIGINT or SIGTERM. The indications come on
// the library's receive thread, which only formats them and hands the lines
// to a writer thread; the main thread waits for the signal.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>

#include "adapter_link.h"
#include "commands.h"
#include "exit_codes.h"
#include "line_writer.h"
#include "plcmgmt.h"
#include "stop_signals.h"
#include "text_values.h"

namespace plccli {

namespace {

// Enough of a body to tell indications apart; the rest is counted only.
constexpr size_t kShownOctets = 16;

// After the stop signal, how long the lines still queued may take to reach
// standard output. A reader that takes none in this time (a full pipe whose
// reader has stopped) does not keep the program from ending.
constexpr std::chrono::milliseconds kLastLinesLimit(1000);

// The callbacks are plain C functions, so what they need lives here.
struct MonitorState {
    std::mutex lock;
    bool json = false;
    LineWriter* writer = nullptr;  // set while subscribed
    unsigned channelMonitor = 0;
    unsigned coreDump = 0;
};
MonitorState g_Monitor;

void PostIndication(const char* kind, const unsigned char* data, unsigned short length, const std::string& from,
                    unsigned MonitorState::*counter) {
    const std::string head = HexText(data, std::min<size_t>(length, kShownOctets));
    std::string line;
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    if (g_Monitor.json) {
        Json object{{"event", kind}};
        if (!from.empty())
            object["from"] = from;
        object["octets"] = length;
        object["head"] = head;
        line = object.dump();
    } else {
        line = std::string(kind) + (from.empty() ? "" : " from " + from) + ": " + std::to_string(length) +
               " bytes: " + head + (length > kShownOctets ? "..." : "");
    }
    ++(g_Monitor.*counter);
    if (g_Monitor.writer != nullptr)
        g_Monitor.writer->Post(std::move(line));
}

void OnChannelMonitor(unsigned char* data, unsigned short length, unsigned char* sourceMac) {
    PostIndication("channel_monitor", data, length, sourceMac != nullptr ? MacText(sourceMac) : "",
                   &MonitorState::channelMonitor);
}

void OnCoreDump(unsigned char* data, unsigned short length) {
    PostIndication("coredump", data, length, "", &MonitorState::coreDump);
}

// Subscribed for the lifetime of the object, with writer taking the lines:
// the callbacks are gone before the writer finishes and the link closes the
// library.
class Subscriptions {
public:
    explicit Subscriptions(LineWriter& writer) {
        {
            const std::lock_guard<std::mutex> guard(g_Monitor.lock);
            g_Monitor.writer = &writer;
        }
        Suscribe_Rich_APCHANNEL_MONITOR_IND(OnChannelMonitor);
        Suscribe_COREDUMP_IND(OnCoreDump);
    }
    ~Subscriptions() {
        Unsubscribe_Rich_APCHANNEL_MONITOR_IND(OnChannelMonitor);
        Unsubscribe_COREDUMP_IND(OnCoreDump);
        const std::lock_guard<std::mutex> guard(g_Monitor.lock);
        g_Monitor.writer = nullptr;
    }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
};

Json RunMonitor(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    StopSignals stopSignals;  // before the link: the library's threads inherit the blocked signals
    g_Monitor.json = options.json;
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    // Before the writer starts: afterwards only it writes to standard output.
    if (!options.json)
        std::cout << "Monitoring " << mac << "; stop with Ctrl-C" << std::endl;
    LineWriter writer(STDOUT_FILENO);
    int signal = 0;
    {
        const Subscriptions subscriptions(writer);
        tS_APCHANNEL_MONITOR_REQ request{};
        plcmgmt_ConvertMACAddress(mac.c_str(), request.mac);  // the station whose channel is measured
        tS_APCHANNEL_MONITOR_Result started{};
        Exec_APCHANNEL_MONITOR(request, &started);
        CheckStatus(started.status, started.error, mac, "channel monitor");
        if (options.coredump) {
            int32_t status = 0;
            Exec_COREDUMP(&status);  // not confirmed: the dump's indications are the answer
        }
        stopSignals.Arm();
        signal = stopSignals.WaitForStop();
    }
    const char* stoppedBy = signal == SIGINT ? "SIGINT" : "SIGTERM";
    if (!writer.Finish(kLastLinesLimit))
        throw CliFailure(ExitCode::kFailure, std::string("monitor stopped by ") + stoppedBy +
                                                 ", but standard output took no more lines within " +
                                                 std::to_string(kLastLinesLimit.count()) + " ms: " +
                                                 std::to_string(writer.NotWritten()) +
                                                 " indications were not written");
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    return Json{{"device", mac},
                {"stopped_by", stoppedBy},
                {"unwritten_indications", writer.NotWritten()},
                {"channel_monitor_indications", g_Monitor.channelMonitor},
                {"coredump_indications", g_Monitor.coreDump}};
}

void PrintMonitor(const Json& result, std::ostream& out) {
    out << "Stopped by " << result["stopped_by"].get<std::string>() << ": "
        << result["channel_monitor_indications"].get<unsigned>() << " channel-monitor and "
        << result["coredump_indications"].get<unsigned>() << " core-dump indications";
    if (const unsigned unwritten = result["unwritten_indications"].get<unsigned>(); unwritten != 0)
        out << " (" << unwritten << " not shown: standard output did not keep up)";
    out << '\n';
}

}  // namespace

std::vector<CommandRow> MonitorCommands() {
    return {
        {"monitor", 1, 1, "DEVICE", "print channel-monitor and core-dump indications until interrupted",
         "Starts the channel monitor of DEVICE and prints every channel-monitor and core-dump indication\n"
         "as it arrives: its kind, the sending adapter, its length and its first 16 bytes (with --json one\n"
         "JSON object per line). With --coredump it also asks DEVICE for its core dump. Runs until SIGINT\n"
         "(Ctrl-C) or SIGTERM, then prints how many indications came and exits with 0. A signal before the\n"
         "monitor runs (during discovery, or while DEVICE does not answer) ends the program at once. When\n"
         "standard output takes no more lines for 1 s after the signal, the waiting lines are dropped and\n"
         "the exit code is 1.",
         RunMonitor, PrintMonitor},
    };
}

}  // namespace plccli
