#pragma once

#include <map>
#include <set>
#include <vector>

#include "json_fields.h"
#include "scenario.h"

namespace plcsim {

// Loaders of the optional sections of one adapter object. Each returns the
// defaults when its section is absent and throws TScenarioError naming the
// field otherwise.
TStationInfoConfig LoadStationInfo(TJsonObject& adapter);
TParameterStore LoadParameters(TJsonObject& adapter);
std::map<uint16_t, uint8_t> LoadErrorMmtypes(TJsonObject& adapter);
std::set<unsigned> LoadRefusedWrites(TJsonObject& adapter);
TCapabilityConfig LoadCapabilities(TJsonObject& adapter);
TBridgeConfig LoadBridge(TJsonObject& adapter);
std::vector<TNewStationConfig> LoadNewStations(TJsonObject& adapter);
std::vector<TStatusEntryConfig> LoadStatusEntries(TJsonObject& adapter);
TChannelMonitorConfig LoadChannelMonitor(TJsonObject& adapter);
TCoreDumpConfig LoadCoreDump(TJsonObject& adapter);
std::map<uint8_t, TBytes> LoadDebugData(TJsonObject& adapter);
std::map<uint32_t, uint32_t> LoadHeaderParameters(TJsonObject& adapter);
TQcaConfig LoadQca(TJsonObject& adapter);

}  // namespace plcsim
