#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "key_derivation.h"

namespace plcsim {

// One numbered configuration parameter: `width` bytes per value (1 to 4).
struct TParameter {
    uint8_t width = 1;
    std::vector<uint32_t> values;
    bool operator==(const TParameter&) const = default;
};
using TParameterStore = std::map<uint16_t, TParameter>;

// Device-key parameters: the access key as four 32-bit words, first key byte
// most significant.
inline constexpr uint16_t kFirstDeviceKeyParameter = 9;
inline constexpr uint16_t kDeviceKeyParameterCount = 4;

struct TStationInfoConfig {
    uint32_t chipId = 0;
    // info_word1 .. info_word8 of the station information, in order.
    std::array<uint32_t, 8> infoWords{};
    std::vector<std::pair<uint8_t, uint32_t>> entries;
    std::string text;
    uint32_t firmwareVersion = 0;
    std::array<uint8_t, 2> infoBytes{};
};

struct TDiscoveryConfig {
    bool answers = false;
    uint8_t nodeType = 0;
    std::string info;
};

// Station capabilities; band 0 is HomePlug AV, 1 the second band, 2 both.
// The two band blocks carry the same values.
struct TCapabilityConfig {
    uint8_t band = 0;
    uint8_t hpavVersion = 1;
    uint8_t mxVersion = 0;
    uint8_t autoConnect = 1;
    uint8_t smoothing = 0;
    uint8_t ccoCapability = 1;
    uint8_t proxyCapable = 0;
    uint8_t backupCco = 0;
    uint8_t softHandover = 0;
    uint8_t twoSymbolFrameControl = 1;
    uint16_t maxFrameLength = 0x0F3C;
    uint8_t homePlug11 = 1;
    uint8_t homePlug10Interop = 1;
    uint8_t regulatory = 0;
    uint8_t bidirectionalBursting = 0;
    uint16_t implementationVersion = 1;
};

struct TBridgeConfig {
    bool bridging = false;
    uint8_t tei = 0;
    std::vector<TMac> stations;
};

struct TNewStationConfig {
    TMac mac{};
    uint8_t byte6 = 0;
    uint8_t byte7 = 0;
    std::string text1;
    std::string text2;
    uint8_t lastByte = 0;
};

struct TStatusEntryConfig {
    uint8_t id = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
};

struct TChannelMonitorConfig {
    // Body octets of each indication (message id and marker byte included).
    size_t octets = 1000;
    unsigned count = 1;
    unsigned intervalMs = 10;
    // Cells one after another instead of separated by gaps of 32 and 13 bytes.
    bool gapless = false;
};

struct TCoreDumpConfig {
    unsigned count = 1;
    size_t octets = 128;
};

// Chip family of an adapter. plcsim answers for the KRLN family only; QCA
// adapters are reached through the simulated outside tools, which read the
// same scenario file, and plcsim just lists them as stations.
enum class EFamily { KRLN, QCA };

// What the simulated outside tools know of a QCA adapter. The parameter block
// is `pibOctets` bytes of `pibFill` with the bytes of `pibBytes` (offset ->
// value) laid over it, so that a block that differs in a few bytes stays short
// in the file.
struct TQcaConfig {
    std::string chip;
    std::string firmware;
    size_t pibOctets = 0;
    uint8_t pibFill = 0;
    std::map<uint32_t, uint8_t> pibBytes;
};

struct TAdapterConfig {
    std::string name;
    EFamily family = EFamily::KRLN;
    TQcaConfig qca;
    TMac mac{};
    bool local = false;
    TDiscoveryConfig discovery;
    uint8_t mmv = 2;
    std::string devicePassword;
    bool legacyKeys = false;
    TKey16 nmk{};
    uint8_t securityLevel = 0;
    uint8_t snid = 1;
    uint8_t tei = 1;
    TStationInfoConfig stationInfo;
    TParameterStore parameters;
    // Request MMTYPE -> reason byte of the error confirmation sent instead.
    std::map<uint16_t, uint8_t> errorMmtypes;
    // Single-parameter writes (counted from 1 over the run) refused with
    // result 1 whatever they carry: a write that fails after others passed.
    std::set<unsigned> refusedWrites;
    uint32_t restartMs = 2000;
    TCapabilityConfig capabilities;
    TBridgeConfig bridge;
    std::vector<TNewStationConfig> newStations;
    std::vector<TStatusEntryConfig> statusEntries;
    TChannelMonitorConfig channelMonitor;
    TCoreDumpConfig coreDump;
    std::map<uint8_t, TBytes> debugData;
    std::map<uint32_t, uint32_t> headerParameters;
};

struct TRateWalkConfig {
    uint16_t stepMbps = 10;
    uint32_t intervalMs = 1000;
    uint16_t minMbps = 0;
    uint16_t maxMbps = 2047;
};

// PHY rates between two adapters, in Mbit/s, each direction on its own.
struct TLinkConfig {
    TMac a{};
    TMac b{};
    uint16_t aToBMbps = 0;
    uint16_t bToAMbps = 0;
    std::optional<TRateWalkConfig> walk;
};

struct TScenario {
    std::string description;
    // Number of the computer's Ethernet adapter (as the adapter lister counts
    // them, from 1) that the QCA adapters are reached through; none: any.
    std::optional<unsigned> qcaNic;
    std::vector<TAdapterConfig> adapters;
    std::vector<TLinkConfig> links;
};

// What was wrong with a scenario file, with the JSON path of the field.
class TScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks a scenario; throws TScenarioError.
TScenario LoadScenarioFile(const std::string& path);
TScenario ParseScenario(const std::string& jsonText);

}  // namespace plcsim
