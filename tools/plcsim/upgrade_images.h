#pragma once

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

#include "adapter.h"
#include "handler.h"

namespace plcsim {

// Whether a start request names one of the image kinds adapters accept.
bool IsKnownImageKind(std::string_view kind);

// Ends the adapter's upgrade session, if any: joins its blocks in block-number
// order and writes them to <upgradeDir>/<kind> (replacing an older file of
// that kind). Without an upgrade directory the image is only logged. Appends
// one "upgrade_image" event to events.
void FinishUpgradeImage(TAdapter& adapter, const TSimSettings& settings, std::vector<nlohmann::json>& events);

}  // namespace plcsim
