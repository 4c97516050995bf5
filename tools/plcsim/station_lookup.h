#pragma once

#include <optional>

#include "handler.h"

namespace plcsim {

// Result byte of the confirmations that carry one (authorization, channel
// monitor): the named station is not one the adapter hears.
inline constexpr uint8_t kResultUnknownStation = 0x02;

// What a request needs of the station it names.
enum class EStationRole {
    // Only what the asked adapter knows of the station is read (its tone map).
    DESCRIBED,
    // The station itself must act: send indications, take a network key. A
    // QCA station takes none of our messages, so it cannot.
    ACTING,
};

// The station a request names, among those the asked adapter hears across the
// power line: linked to it and not restarting, in its network or another. An
// adapter knows of no other station. For any other address (no adapter, an
// adapter without a link, a restarting one, a QCA station asked to act) the
// request is still confirmed, with unknownStationAnswer: the request's own
// confirmation saying so. The result is then empty and the handler does
// nothing more, for that station or any other.
std::optional<TPeer> FindNamedStation(TRequest& request, TReply& reply, const TMac& station, EStationRole role,
                                      TBytes unknownStationAnswer);

}  // namespace plcsim
