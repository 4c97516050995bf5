// Commands that read: the host adapters, discovery, station information,
// rates and the whole network.
#include <iostream>

#include "adapter_link.h"
#include "chip_text.h"
#include "commands.h"
#include "exit_codes.h"
#include "station_reads.h"
#include "table_printer.h"
#include "text_values.h"

namespace plccli {

namespace {

// Holds only the name and MAC, which is what PrintHostLine reads for both discover and topology.
Json HostJson(const HostAdapter& host) {
    return Json{{"name", host.name}, {"mac", host.mac}};
}

// Reads ListHostAdapters without creating an AdapterLink, so nothing is sent and the words and
// options are ignored.
Json RunAdapters(const CliOptions&, const Words&) {
    Json adapters = Json::array();
    for (const HostAdapter& host : ListHostAdapters())
        adapters.push_back(Json{{"index", host.index},
                                {"name", host.name},
                                {"mac", host.mac},
                                {"description", host.description},
                                {"ipv4", host.ipv4}});
    return Json{{"adapters", adapters}};
}

void PrintAdapters(const Json& result, std::ostream& out) {
    std::vector<TableRow> rows;
    for (const Json& adapter : result["adapters"]) {
        std::string addresses;
        // The IPv4 addresses are joined with single spaces into one cell, so an adapter without
        // any gets an empty cell.
        for (const Json& address : adapter["ipv4"])
            addresses += (addresses.empty() ? "" : " ") + address.get<std::string>();
        rows.push_back({std::to_string(adapter["index"].get<unsigned>()), adapter["name"], adapter["mac"],
                        adapter["description"], addresses});
    }
    PrintTable(out, {"INDEX", "NAME", "MAC", "DESCRIPTION", "IPV4"}, rows);
}

// The adapters come from the AdapterLink built with these options, in the order Discovered()
// gives, and each is marked by IsLocal.
Json RunDiscover(const CliOptions& options, const Words&) {
    AdapterLink link(options);
    Json adapters = Json::array();
    for (const DiscoveredAdapter& adapter : link.Discovered())
        adapters.push_back(Json{{"mac", adapter.mac},
                                {"node_type", adapter.nodeType},
                                {"mmv", adapter.mmv},
                                {"info", adapter.info},
                                {"local", link.IsLocal(adapter.mac)}});
    return Json{{"host", HostJson(link.Host())}, {"adapters", adapters}};
}

void PrintHostLine(const Json& host, std::ostream& out) {
    out << "Host adapter " << host["name"].get<std::string>() << " (" << host["mac"].get<std::string>() << ")\n";
}

void PrintDiscover(const Json& result, std::ostream& out) {
    PrintHostLine(result["host"], out);
    std::vector<TableRow> rows;
    for (const Json& adapter : result["adapters"])
        rows.push_back({adapter["mac"], std::to_string(adapter["node_type"].get<unsigned>()),
                        std::to_string(adapter["mmv"].get<unsigned>()), adapter["local"].get<bool>() ? "yes" : "",
                        adapter["info"]});
    PrintTable(out, {"MAC", "NODE TYPE", "MMV", "LOCAL", "INFO"}, rows);
}

// DEVICE is resolved to a MAC through the link. The adapter is opened with the optional device
// password before its station information is read.
Json RunInfo(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    Json info{{"device", mac}};
    // update() appends the station fields after "device", and the ordered JSON keeps "device"
    // first in the output.
    info.update(StationInfoJson(ReadStationInfo(mac)));
    return info;
}

// Relies on the keys StationInfoJson produces, including an info_bytes array of at least two
// elements, which are indexed directly below.
void PrintInfo(const Json& result, std::ostream& out) {
    std::string words;
    for (const Json& word : result["info_words"])
        words += (words.empty() ? "" : " ") + word.get<std::string>();
    std::string entries;
    // Each entry is shown as "id=value", with the value as HexWord text, all space-separated. An
    // empty list prints as "none".
    for (const Json& entry : result["entries"])
        entries += (entries.empty() ? "" : " ") + std::to_string(entry["id"].get<unsigned>()) + "=" +
                   HexWord(entry["value"].get<uint32_t>());
    std::string bytes = std::to_string(result["info_bytes"][0].get<unsigned>()) + " " +
                        std::to_string(result["info_bytes"][1].get<unsigned>());
    PrintFields(out, {{"Device", result["device"]},
                      {"Chip", result["chip"].get<std::string>() + " (" + result["chip_id"].get<std::string>() + ")"},
                      {"Firmware", result["firmware"]},
                      {"Text", result["text"]},
                      {"Info words", words},
                      {"Entries", entries.empty() ? "none" : entries},
                      {"Info bytes", bytes}});
}

// Shared by stats and topology, so both emit the same mac, tx_mbps and rx_mbps fields.
Json RatesJson(const std::vector<StationRate>& rates) {
    Json stations = Json::array();
    for (const StationRate& rate : rates)
        stations.push_back(Json{{"mac", rate.mac}, {"tx_mbps", rate.txMbps}, {"rx_mbps", rate.rxMbps}});
    return stations;
}

Json RunStats(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    return Json{{"device", mac}, {"stations", RatesJson(ReadRates(mac))}};
}

// The cells are always STATION, TX, RX in that order. PrintTopology depends on this when it reads
// rate[0] to rate[2].
std::vector<TableRow> RateRows(const Json& stations) {
    std::vector<TableRow> rows;
    for (const Json& station : stations)
        rows.push_back({station["mac"], std::to_string(station["tx_mbps"].get<unsigned>()),
                        std::to_string(station["rx_mbps"].get<unsigned>())});
    return rows;
}

void PrintStats(const Json& result, std::ostream& out) {
    out << "PHY rates of " << result["device"].get<std::string>() << " in Mbit/s (TX: to the station, RX: back)\n";
    // An empty station list prints a sentence instead of a table with only headers.
    if (result["stations"].empty())
        out << "no station in its network\n";
    else
        PrintTable(out, {"STATION", "TX", "RX"}, RateRows(result["stations"]));
}

// Every adapter that answered discovery, then every station the local
// adapter reports that did not: remote adapters answer only through it.
std::vector<std::string> TopologyMembers(const AdapterLink& link, const std::vector<StationRate>& localRates) {
    // Seeding with the local MAC puts it first and stops addOnce from adding it again.
    std::vector<std::string> members{link.LocalMac()};
    // A linear scan keeps the first appearance of each MAC. For example, discovered [L, A] and
    // rates [A, B] give [L, A, B].
    auto addOnce = [&members](const std::string& mac) {
        for (const std::string& known : members)
            if (known == mac)
                return;
        members.push_back(mac);
    };
    for (const DiscoveredAdapter& adapter : link.Discovered())
        addOnce(adapter.mac);
    for (const StationRate& rate : localRates)
        addOnce(rate.mac);
    return members;
}

// One adapter's part of the topology; a failure is recorded in it and the
// walk goes on to the next adapter.
Json TopologyEntry(AdapterLink& link, const std::string& mac, const std::optional<std::string>& devicePassword,
                   std::vector<StationRate>* knownRates) {
    Json entry{{"mac", mac}, {"role", mac == link.LocalMac() ? "local" : "remote"}};
    try {
        // Opening happens inside the try, so an adapter that cannot be opened yields an error
        // entry and the walk continues.
        link.Open(mac, devicePassword);
        const Json info = StationInfoJson(ReadStationInfo(mac));
        entry["chip"] = info["chip"];
        entry["firmware"] = info["firmware"];
        entry["text"] = info["text"];
        // For the local adapter the rates RunTopology already read are reused. Every other adapter
        // has its own rates read here.
        entry["rates"] = RatesJson(knownRates ? *knownRates : ReadRates(mac));
    } catch (const CliFailure& failure) {
        // Only CliFailure is caught; any other exception ends the whole command. If ReadRates
        // fails, the chip, firmware and text already set stay in the entry next to the error.
        entry["error"] = failure.what();
    }
    return entry;
}

Json RunTopology(const CliOptions& options, const Words&) {
    AdapterLink link(options);
    // The local adapter is opened and its rates read outside any try, so a failure here aborts the
    // whole topology. TopologyMembers needs these rates to find stations that did not answer
    // discovery.
    link.Open(link.LocalMac(), options.devicePassword);
    std::vector<StationRate> localRates = ReadRates(link.LocalMac());
    Json adapters = Json::array();
    for (const std::string& mac : TopologyMembers(link, localRates))
        adapters.push_back(
            TopologyEntry(link, mac, options.devicePassword, mac == link.LocalMac() ? &localRates : nullptr));
    return Json{{"host", HostJson(link.Host())}, {"local", link.LocalMac()}, {"adapters", adapters}};
}

void PrintTopology(const Json& result, std::ostream& out) {
    PrintHostLine(result["host"], out);
    out << '\n';
    std::vector<TableRow> adapters;
    std::vector<TableRow> links;
    for (const Json& adapter : result["adapters"]) {
        // Once an entry has an error, its chip and firmware print as "?" and any rates it holds
        // are left out of the links table.
        if (adapter.contains("error")) {
            adapters.push_back({adapter["mac"], adapter["role"], "?", "?", adapter["error"]});
            continue;
        }
        adapters.push_back({adapter["mac"], adapter["role"], adapter["chip"], adapter["firmware"], adapter["text"]});
        // Each station row of an adapter becomes one link row, prefixed with that adapter's MAC.
        for (const TableRow& rate : RateRows(adapter["rates"]))
            links.push_back({adapter["mac"], rate[0], rate[1], rate[2]});
    }
    PrintTable(out, {"ADAPTER", "ROLE", "CHIP", "FIRMWARE", "TEXT"}, adapters);
    out << "\nPHY rates in Mbit/s (TX: from the adapter to the station, RX: back)\n";
    if (links.empty())
        out << "no links\n";
    else
        PrintTable(out, {"ADAPTER", "STATION", "TX", "RX"}, links);
}

}  // namespace

// The rows give each command's name, the minimum and maximum count of words after it, and its run
// and print functions; the help lists them in this order.
std::vector<CommandRow> NetworkCommands() {
    return {
        {"adapters", 0, 0, "", "list this host's Ethernet adapters",
         "Lists the Ethernet adapters the library can use: index, name, MAC address, description and IPv4\n"
         "addresses. Needs no permission and sends nothing.",
         RunAdapters, PrintAdapters},
        {"discover", 0, 0, "", "list the power-line adapters answering on the host adapter",
         "Broadcasts discovery for --timeout milliseconds on the host adapter and lists the adapters that\n"
         "answered: MAC address, node type, message version (MMV) and their info text. The local adapter is\n"
         "the first of node type 0 or 1, otherwise the last that answered.",
         RunDiscover, PrintDiscover},
        {"info", 1, 1, "DEVICE", "chip, firmware and station information of an adapter",
         "Reads the station information of DEVICE and shows the chip (KRLN605, KRLN603, KRLN321 or KRLN),\n"
         "the firmware version, the adapter's text and the remaining information words and entries.",
         RunInfo, PrintInfo},
        {"stats", 1, 1, "DEVICE", "PHY rates from an adapter to every station it knows",
         "Reads the PHY rates DEVICE reports for its links, in Mbit/s: TX from DEVICE to the station, RX\n"
         "from the station to DEVICE. Only stations of DEVICE's own network are listed.",
         RunStats, PrintStats},
        {"topology", 0, 0, "", "the whole network: every adapter's chip, firmware and rates",
         "Discovery, then the station information and the rates of the local adapter and of every adapter\n"
         "it reports or that answered discovery. An adapter that does not answer is listed with its error.",
         RunTopology, PrintTopology},
    };
}

}  // namespace plccli
