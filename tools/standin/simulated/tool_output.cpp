/*
 * Builds the texts the simulated tools print: a device line, one rate line per station, and the
 * report of a network-key write. Each value fills a single word, so a reader counting words finds
 * the same field on every line.
 */
#include "tool_output.h"

#include "text_format.h"

namespace qcasim {

namespace {

// KRLN stations are named by family only: the QCA tools cannot read their version.
std::string ChipWord(const plcsim::TAdapterConfig& adapter) {
    return adapter.family == plcsim::EFamily::QCA ? adapter.qca.chip : "KRLN";
}

}  // namespace

std::string FormatDeviceLine(const plcsim::TAdapterConfig& adapter, bool isLocal) {
    return std::string(isLocal ? "local " : "remote ") + plcsim::FormatMac(adapter.mac) + " " + adapter.qca.chip +
           " " + adapter.qca.firmware + " tei " + std::to_string(adapter.tei) + "\n";
}

std::string FormatRates(const std::vector<TStation>& stations, const plcsim::TAdapterConfig* local) {
    std::string text;
    for (size_t i = 0; i < stations.size(); ++i) {
        const TStation& station = stations[i];
        const std::string mac = plcsim::FormatMac(station.adapter->mac);
        // Stations are numbered from 1 in StationsOf's order; the chip word is the only place a
        // non-QCA station shows, as KRLN.
        text += "station " + std::to_string(i + 1) + " " + mac + " TX " + std::to_string(station.txMbps) +
                " Mbit/s chip " + ChipWord(*station.adapter) + " " + mac + " RX " + std::to_string(station.rxMbps) +
                " Mbit/s";
        // Compared by MAC, so only the local adapter's own station line gets Primary.
        if (local != nullptr && station.adapter->mac == local->mac)
            text += " Primary";
        text += "\n";
    }
    return text;
}

std::string FormatKeyReport(std::string_view tool, unsigned nic, const plcsim::TAdapterConfig& adapter,
                            const std::string& refusal) {
    return std::string(tool) + ": interface " + std::to_string(nic) + " device " + plcsim::FormatMac(adapter.mac) +
           " chip " + adapter.qca.chip + " version " + adapter.qca.firmware + " Setting network membership key: " +
           (refusal.empty() ? "done" : "error, " + refusal) + "\n";
}

}  // namespace qcasim
