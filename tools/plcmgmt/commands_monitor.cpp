// monitor: prints the channel-monitor and core-dump indications of an
// adapter as they arrive, until SIGINT or SIGTERM. The indications come on
// the library's receive thread; the main thread only waits for the signal.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <iostream>
#include <mutex>

#include "adapter_link.h"
#include "commands.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "text_values.h"

namespace plccli {

namespace {

// Enough of a body to tell indications apart; the rest is counted only.
constexpr size_t kShownOctets = 16;

// The callbacks are plain C functions, so what they need lives here.
struct MonitorState {
    std::mutex lock;
    bool json = false;
    unsigned channelMonitor = 0;
    unsigned coreDump = 0;
};
MonitorState g_Monitor;

void PrintIndication(const char* kind, const unsigned char* data, unsigned short length, const std::string& from) {
    const std::string head = HexText(data, std::min<size_t>(length, kShownOctets));
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    if (g_Monitor.json) {
        Json line{{"event", kind}};
        if (!from.empty())
            line["from"] = from;
        line["octets"] = length;
        line["head"] = head;
        std::cout << line.dump() << std::endl;
    } else {
        std::cout << kind << (from.empty() ? "" : " from " + from) << ": " << length << " bytes: " << head
                  << (length > kShownOctets ? "..." : "") << std::endl;
    }
}

void OnChannelMonitor(unsigned char* data, unsigned short length, unsigned char* sourceMac) {
    PrintIndication("channel_monitor", data, length, sourceMac != nullptr ? MacText(sourceMac) : "");
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    ++g_Monitor.channelMonitor;
}

void OnCoreDump(unsigned char* data, unsigned short length) {
    PrintIndication("coredump", data, length, "");
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    ++g_Monitor.coreDump;
}

// Blocks SIGINT and SIGTERM in this thread and in every thread started
// after it (the library's), so that only the wait below takes them.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

// Subscribed for the lifetime of the object: the callbacks are gone before
// the link closes the library.
class Subscriptions {
public:
    Subscriptions() {
        Suscribe_Rich_APCHANNEL_MONITOR_IND(OnChannelMonitor);
        Suscribe_COREDUMP_IND(OnCoreDump);
    }
    ~Subscriptions() {
        Unsubscribe_Rich_APCHANNEL_MONITOR_IND(OnChannelMonitor);
        Unsubscribe_COREDUMP_IND(OnCoreDump);
    }
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
};

Json RunMonitor(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const sigset_t stopSignals = BlockStopSignals();
    g_Monitor.json = options.json;
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    int signal = 0;
    {
        // Before the subscriptions: afterwards the receive thread writes too.
        if (!options.json)
            std::cout << "Monitoring " << mac << "; stop with Ctrl-C" << std::endl;
        const Subscriptions subscriptions;
        tS_APCHANNEL_MONITOR_REQ request{};
        plcmgmt_ConvertMACAddress(mac.c_str(), request.mac);  // the station whose channel is measured
        tS_APCHANNEL_MONITOR_Result started{};
        Exec_APCHANNEL_MONITOR(request, &started);
        CheckStatus(started.status, started.error, mac, "channel monitor");
        if (options.coredump) {
            int32_t status = 0;
            Exec_COREDUMP(&status);  // not confirmed: the dump's indications are the answer
        }
        sigwait(&stopSignals, &signal);
    }
    const std::lock_guard<std::mutex> guard(g_Monitor.lock);
    return Json{{"device", mac},
                {"stopped_by", signal == SIGINT ? "SIGINT" : "SIGTERM"},
                {"channel_monitor_indications", g_Monitor.channelMonitor},
                {"coredump_indications", g_Monitor.coreDump}};
}

void PrintMonitor(const Json& result, std::ostream& out) {
    out << "Stopped by " << result["stopped_by"].get<std::string>() << ": "
        << result["channel_monitor_indications"].get<unsigned>() << " channel-monitor and "
        << result["coredump_indications"].get<unsigned>() << " core-dump indications\n";
}

}  // namespace

std::vector<CommandRow> MonitorCommands() {
    return {
        {"monitor", 1, 1, "DEVICE", "print channel-monitor and core-dump indications until interrupted",
         "Starts the channel monitor of DEVICE and prints every channel-monitor and core-dump indication\n"
         "as it arrives: its kind, the sending adapter, its length and its first 16 bytes (with --json one\n"
         "JSON object per line). With --coredump it also asks DEVICE for its core dump. Runs until SIGINT\n"
         "(Ctrl-C) or SIGTERM, then prints how many indications came and exits with 0.",
         RunMonitor, PrintMonitor},
    };
}

}  // namespace plccli
