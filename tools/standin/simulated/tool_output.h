#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qca_network.h"

namespace qcasim {

// The texts the tools print. Readers take words by position, so every word
// below keeps its place whatever the values (chip and firmware are single
// words by the scenario's rules).

// "<local|remote> <MAC> <CHIP> <FIRMWARE> tei <TEI>": chip third, firmware
// fourth, and a word after the firmware so that the line end never sticks to it.
std::string FormatDeviceLine(const plcsim::TAdapterConfig& adapter, bool isLocal);

// Twelve words per station: "station <n> <MAC> TX <tx> Mbit/s chip <CHIP>
// <MAC> RX <rx> Mbit/s", and the uncounted word "Primary" after the local
// adapter's line. Each rate stands four characters after an occurrence of
// the station's address.
std::string FormatRates(const std::vector<TStation>& stations, const plcsim::TAdapterConfig* local);

// Report of a network-key write: word 9 "Setting", word 13 "done" or
// "error," followed by the reason.
std::string FormatKeyReport(std::string_view tool, unsigned nic, const plcsim::TAdapterConfig& adapter,
                            const std::string& refusal);

}  // namespace qcasim
