// The library's result records turned into plain values, for the adapter
// the last AdapterLink::Open addressed. Each throws CliFailure when the
// status is not success (see CheckStatus); device names it in messages.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace plccli {

struct StationInfo {
    uint32_t chipWord = 0;
    uint32_t firmwareWord = 0;
    std::string text;
    std::vector<uint32_t> infoWords;  // info words 1 to 8
    std::vector<std::pair<unsigned, uint32_t>> entries;
    uint8_t infoBytes[2] = {0, 0};
};

struct StationRate {
    std::string mac;
    unsigned txMbps = 0;
    unsigned rxMbps = 0;
};

struct ParameterValues {
    unsigned width = 0;  // 0 for a parameter the adapter does not know
    std::vector<uint32_t> values;
};

StationInfo ReadStationInfo(const std::string& device);
nlohmann::ordered_json StationInfoJson(const StationInfo& info);
// The chip identifier of the addressed adapter ("KRLN321", ...).
std::string ReadChipIdentifier(const std::string& device);

std::vector<StationRate> ReadRates(const std::string& device);

ParameterValues ReadParameter(const std::string& device, uint16_t parameterId);
// Throws CliFailure(kRefused) when the adapter refuses the values, and
// CliFailure(kUsage) when they are too many for one request (nothing is sent).
void WriteParameter(const std::string& device, uint16_t parameterId, unsigned width,
                    const std::vector<uint32_t>& values);

// Confirmed restart; the adapter then leaves the network for a while.
void RestartAdapter(const std::string& device);

}  // namespace plccli
