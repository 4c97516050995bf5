#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "adapter.h"
#include "byte_reader.h"
#include "network.h"

namespace plcsim {

// Reason byte of the error confirmation (0xA069). Its body is: reason,
// a zero byte, the refused request's MMTYPE (2 bytes, little-endian).
namespace refusal {
inline constexpr uint8_t kScenario = 0x01;  // the scenario lists this MMTYPE
inline constexpr uint8_t kMalformed = 0x02;  // the payload is too short for its fields
inline constexpr uint8_t kUnknownRequest = 0x03;  // no such request
}  // namespace refusal

// Where upgrade images are written; empty keeps them in memory only.
struct TSimSettings {
    std::string upgradeDir;
};

// One decoded request as a handler sees it.
struct TRequest {
    TAdapter& adapter;
    TNetwork& network;
    const TSimSettings& settings;
    TMac host{};
    uint16_t etherType = 0;
    uint8_t mmv = 0;
    uint16_t mmtype = 0;
    uint8_t messageId = 0;
    // Under MMV 1 exactly the payload; otherwise the payload followed by the
    // zero padding the host added.
    const TBytes& payload;
    uint64_t nowUs = 0;
};

// A message the adapter sends on its own after the confirmation.
struct TIndication {
    TAdapter* from = nullptr;
    uint16_t mmtype = 0;
    // Channel-monitor body as sent (message id first), or the payload of a
    // core-dump indication that is framed like a confirmation.
    TBytes body;
    bool isChannelMonitor = false;
    uint32_t delayMs = 0;
};

// What a handler decides: a confirmation payload (sent as MMTYPE + 1), an
// error confirmation, indications, and events for the JSON log.
class TReply {
public:
    void Confirm(TBytes payload) { m_Confirmation = std::move(payload); }
    void Refuse(uint8_t reason) { m_Refusal = reason; }
    void Indicate(TIndication indication) { m_Indications.push_back(std::move(indication)); }
    void Record(nlohmann::json event) { m_Events.push_back(std::move(event)); }

    const std::optional<TBytes>& Confirmation() const { return m_Confirmation; }
    const std::optional<uint8_t>& Refusal() const { return m_Refusal; }
    std::vector<TIndication>& Indications() { return m_Indications; }
    std::vector<nlohmann::json>& Events() { return m_Events; }

private:
    std::optional<TBytes> m_Confirmation;
    std::optional<uint8_t> m_Refusal;
    std::vector<TIndication> m_Indications;
    std::vector<nlohmann::json> m_Events;
};

using THandler = void (*)(TRequest& request, TReply& reply);

struct THandlerRow {
    uint16_t requestMmtype;
    const char* name;
    THandler handler;
};

// The row for a request MMTYPE, or null when no adapter knows the request.
const THandlerRow* FindHandler(uint16_t requestMmtype);
// Name of a request MMTYPE for the log; "UNKNOWN" when there is none.
const char* RequestName(uint16_t requestMmtype);

// The rows of each command family, joined by FindHandler.
std::vector<THandlerRow> InformationHandlers();
std::vector<THandlerRow> KeyHandlers();
std::vector<THandlerRow> ParameterHandlers();
std::vector<THandlerRow> ControlHandlers();
std::vector<THandlerRow> UpgradeHandlers();
std::vector<THandlerRow> DiagnosticHandlers();

}  // namespace plcsim
