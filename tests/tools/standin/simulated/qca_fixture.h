#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace qcasim::testing {

// A QCA network behind Ethernet adapter 2: the local QCA7420, one remote of
// every other QCA chip, a KRLN remote, a QCA adapter of another network and
// one without a link. Parameter blocks are the shortest allowed (0x2A8A).
inline const char* const kNetwork = R"({
  "qca_nic": 2,
  "adapters": [
    {"name": "local", "mac": "00:B0:52:00:00:01", "local": true, "family": "qca", "device_password": "L-DPW",
     "qca": {"chip": "QCA7420", "firmware": "fw-7420-local", "pib": {"octets": 10890, "bytes": {"0x0700": 1}}}},
    {"name": "r6400", "mac": "00:B0:52:00:00:02", "family": "qca", "device_password": "INT-DPW",
     "qca": {"chip": "INT6400", "firmware": "fw-6400", "pib": {"octets": 10890, "fill": 255}}},
    {"name": "r-ar6400", "mac": "00:B0:52:00:00:03", "family": "qca", "device_password": "AR6-DPW",
     "qca": {"chip": "AR6400", "firmware": "fw-ar6400", "pib": {"octets": 10890}}},
    {"name": "r-ar7400", "mac": "00:B0:52:00:00:04", "family": "qca", "device_password": "AR7-DPW",
     "qca": {"chip": "AR7400", "firmware": "fw-ar7400", "pib": {"octets": 10890, "fill": 255, "bytes": {"0x2A89": 0}}}},
    {"name": "r6410", "mac": "00:B0:52:00:00:05", "family": "qca", "device_password": "6410-DPW",
     "qca": {"chip": "QCA6410", "firmware": "fw-6410", "pib": {"octets": 10890}}},
    {"name": "r7450", "mac": "00:B0:52:00:00:06", "family": "qca", "device_password": "7450-DPW",
     "qca": {"chip": "QCA7450", "firmware": "fw-7450", "pib": {"octets": 10890}}},
    {"name": "r7500", "mac": "00:B0:52:00:00:07", "family": "qca", "device_password": "7500-DPW",
     "qca": {"chip": "QCA7500", "firmware": "fw-7500", "pib": {"octets": 10890}}},
    {"name": "krln", "mac": "00:1F:84:00:00:08", "device_password": "K-DPW"},
    {"name": "elsewhere", "mac": "00:B0:52:00:00:09", "family": "qca", "device_password": "E-DPW",
     "network_password": "another network",
     "qca": {"chip": "QCA7420", "firmware": "fw-else", "pib": {"octets": 10890}}},
    {"name": "unlinked", "mac": "00:B0:52:00:00:0A", "family": "qca", "device_password": "U-DPW",
     "qca": {"chip": "QCA7420", "firmware": "fw-unlinked", "pib": {"octets": 10890}}}
  ],
  "links": [
    {"between": ["local", "r6400"], "mbps": [111, 121]},
    {"between": ["local", "r-ar6400"], "mbps": [112, 122]},
    {"between": ["r-ar7400", "local"], "mbps": [123, 113]},
    {"between": ["local", "r6410"], "mbps": [114, 124]},
    {"between": ["local", "r7450"], "mbps": [115, 125]},
    {"between": ["local", "r7500"], "mbps": [16, 9]},
    {"between": ["local", "krln"], "mbps": [117, 127]},
    {"between": ["local", "elsewhere"], "mbps": [118, 128]},
    {"between": ["r6400", "r7500"], "mbps": [201, 202]}
  ]
})";

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Words as the utility takes them: split at blanks, tabs and line ends.
inline std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// Words split at blanks only: a line end stays part of the word before it,
// as the utility splits the version read of one adapter.
inline std::vector<std::string> BlankWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// The rate text read as the utility reads it: "Pri..." words do not count;
// of every twelve counted words the third is the address, the fifth the
// transmit rate and the eleventh the receive rate.
inline std::map<std::string, std::pair<int, int>> ReadRatesLikeTheUtility(const std::string& text) {
    std::map<std::string, std::pair<int, int>> rates;
    std::string mac;
    int k = 0;
    for (const std::string& word : Words(text)) {
        if (word.compare(0, 3, "Primary", 3) == 0)
            continue;
        if (k % 12 == 2)
            mac = word;
        else if (k % 12 == 4)
            rates[mac].first = std::atoi(word.c_str());
        else if (k % 12 == 10)
            rates[mac].second = std::atoi(word.c_str());
        ++k;
    }
    return rates;
}

// The device-to-device read: the (at most three) characters four after the
// first occurrence of `mac`, then the same after the next occurrence.
inline std::optional<std::pair<int, int>> ReadPairRateLikeTheUtility(const std::string& text, const std::string& mac) {
    const size_t first = text.find(mac);
    if (first == std::string::npos || first + mac.size() + 4 > text.size())
        return std::nullopt;
    const size_t txAt = first + mac.size() + 4;
    const int tx = std::atoi(text.substr(txAt, 3).c_str());
    const size_t second = text.find(mac, txAt);
    if (second == std::string::npos || second + mac.size() + 4 > text.size())
        return std::nullopt;
    return std::make_pair(tx, std::atoi(text.substr(second + mac.size() + 4, 3).c_str()));
}

}  // namespace qcasim::testing
