// Key and authorization commands: the network key an adapter uses and the
// admission of other stations.
#include <algorithm>
#include <optional>

#include "handler.h"
#include "mmtypes.h"
#include "station_lookup.h"

namespace plcsim {

namespace {

// Mode byte of set-key: 0 derives the NID from the key and one following byte, while 1 reads the
// NID itself from the payload.
constexpr uint8_t kKeyModeDefaultNid = 0x00;
constexpr uint8_t kKeyModeExplicitNid = 0x01;

constexpr uint8_t kAuthorizeCurrentInfo = 0x00;
constexpr uint8_t kAuthorizeUserInfo = 0x01;
constexpr uint8_t kAuthorizeUserNmk = 0x02;

// One-byte results of the key and authorization confirmations.
constexpr uint8_t kResultDone = 0;
constexpr uint8_t kResultWrongKey = 1;  // 2 is kResultUnknownStation
constexpr uint8_t kResultUnknownMode = 3;

// Reads key.size() bytes into the key. On a short read the copy is skipped and the reader's
// failure is left for the caller's Ok check to refuse.
TKey16 ReadKey(TByteReader& in) {
    TKey16 key{};
    const TBytes bytes = in.ReadBytes(key.size());
    if (in.Ok())
        std::copy(bytes.begin(), bytes.end(), key.begin());
    return key;
}

TNid ReadNid(TByteReader& in) {
    TNid nid{};
    const TBytes bytes = in.ReadBytes(nid.size());
    if (in.Ok())
        std::copy(bytes.begin(), bytes.end(), nid.begin());
    return nid;
}

void ConfirmSetKey(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const TKey16 nmk = ReadKey(in);
    // The mode is read after the key. A payload too short for either is refused before any NID
    // byte is read.
    const uint8_t mode = in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    TNid nid{};
    if (mode == kKeyModeDefaultNid) {
        // The byte after the mode feeds the derivation; if it is missing, the Ok check below
        // catches it.
        nid = DeriveNid(nmk, in.ReadU8());
    } else if (mode == kKeyModeExplicitNid) {
        nid = ReadNid(in);
    } else {
        // An unknown mode is confirmed with a result code, not refused, and the adapter's key
        // stays unchanged.
        return reply.Confirm({kResultUnknownMode});
    }
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    // This is reached only when every needed byte was present, so the key and the NID change
    // together.
    request.adapter.SetNetworkKey(nmk, nid);
    reply.Confirm({kResultDone});
}

// Admits another station, named by its address and proven by its device
// access key, into a network: this adapter's own (current information) or one
// the host gives.
void ConfirmAuthorize(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const TKey16 dak = ReadKey(in);
    const TMac mac = in.ReadMac();
    const uint8_t mode = in.ReadU8();
    // Starts from this adapter's own key and NID, which current-information mode keeps as they
    // are.
    TKey16 nmk = request.adapter.State().nmk;
    TNid nid = request.adapter.State().nid;
    if (mode == kAuthorizeCurrentInfo) {
        in.ReadU8();  // option
    } else if (mode == kAuthorizeUserInfo) {
        nmk = ReadKey(in);
        nid = ReadNid(in);
    } else if (mode == kAuthorizeUserNmk) {
        nmk = ReadKey(in);
        in.ReadU8();  // option
        // With a host-given key alone, the NID is derived with 0 as the second argument.
        nid = DeriveNid(nmk, 0);
    } else if (in.Ok()) {
        return reply.Confirm({kResultUnknownMode});
    }
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    const std::optional<TPeer> station =
        FindNamedStation(request, reply, mac, EStationRole::ACTING, {kResultUnknownStation});
    if (!station)
        return;
    // The supplied device access key must match the named station's own key; on a mismatch, its
    // network key stays as it was.
    if (station->adapter->DeviceAccessKey() != dak)
        return reply.Confirm({kResultWrongKey});
    // The key is set on the named station, not on the adapter that received the request.
    station->adapter->SetNetworkKey(nmk, nid);
    reply.Confirm({kResultDone});
}

void ConfirmUkeCommand(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    // Only the presence of one byte is checked.
    in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    reply.Confirm({kResultDone});
}

void ConfirmL2Authentication(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    // Two addresses are required but never used.
    in.ReadMac();
    in.ReadMac();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    reply.Confirm({kResultDone});
}

}  // namespace

std::vector<THandlerRow> KeyHandlers() {
    return {
        {mmtype::APCM_SET_KEY_REQ, "APCM_SET_KEY", ConfirmSetKey},
        {mmtype::APCM_AUTHORIZE_REQ, "APCM_AUTHORIZE", ConfirmAuthorize},
        {mmtype::APCM_UKE_CMD_REQ, "APCM_UKE_CMD", ConfirmUkeCommand},
        {mmtype::APL2C_AUTH_REQ, "APL2C_AUTH", ConfirmL2Authentication},
    };
}

}  // namespace plcsim
