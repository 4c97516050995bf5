/*
 * Walks the peers the asked adapter hears for the named station, confirming the request with the
 * given answer when none qualifies.
 */
#include "station_lookup.h"

namespace plcsim {

std::optional<TPeer> FindNamedStation(TRequest& request, TReply& reply, const TMac& station, EStationRole role,
                                      TBytes unknownStationAnswer) {
    for (const TPeer& peer : request.network.AudiblePeersOf(request.adapter, request.nowUs)) {
        if (peer.adapter->Mac() != station)
            continue;
        // A QCA station cannot act, so the match ends the search and the request gets the
        // unknown-station confirmation.
        if (role == EStationRole::ACTING && peer.adapter->IsQca())
            break;
        return peer;
    }
    reply.Confirm(std::move(unknownStationAnswer));
    return std::nullopt;
}

}  // namespace plcsim
