#pragma once

// The simulated network the end-to-end tests of the information commands
// run against (data/info_commands.json): a local adapter with both bands
// that bridges two stations and knows one new station, a remote adapter and
// a refusing adapter in its network, and a neighbour in a network of its
// own.

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/sim_session.h"

namespace infotest {

inline constexpr const char* kInfoScenario = "tests/n3/data/info_commands.json";

inline constexpr const char* kLocalAdapter = "02:00:00:00:10:01";
inline constexpr const char* kRemoteAdapter = "02:00:00:00:10:02";
// Answers every information request with the error confirmation.
inline constexpr const char* kRefusingAdapter = "02:00:00:00:10:03";
inline constexpr const char* kNeighbourAdapter = "02:00:00:00:10:04";
// No adapter has this address: nothing ever answers.
inline constexpr const char* kAbsentAdapter = "02:00:00:00:10:99";

inline constexpr unsigned char kProtectedMmv = 1;
inline constexpr unsigned char kClearMmv = 2;

// The 6 bytes of a record as text: "02:00:00:00:10:01".
inline std::string MacText(const uint8_t* mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace infotest
