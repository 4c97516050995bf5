// Network and station information: what an adapter knows about itself and the
// stations it reaches.
#include <algorithm>
#include <set>

#include "byte_writer.h"
#include "handler.h"
#include "mmtypes.h"

namespace plcsim {

namespace {

// The rate fields of the statistics words have 11 bits.
constexpr uint16_t kRateFieldMask = 0x07FF;
constexpr uint8_t kRoleStation = 0x00;
constexpr uint8_t kRoleCoordinator = 0x02;

// The selector and network identifier are only required to be present. The reply lists each
// reachable peer with its transmit and receive rates.
void ConfirmNetworkStatistics(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    in.ReadU8();     // selector
    in.Skip(7);      // network identifier
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    const std::vector<TPeer> peers = request.network.PeersOf(request.adapter, request.nowUs);
    TBytes payload;
    TByteWriter out(payload);
    // The count is capped at 255 to fit in its byte, and the loop stops at the same bound, so the
    // count and the number of entries agree.
    out.PutU8(static_cast<uint8_t>(std::min<size_t>(peers.size(), 255)));
    for (size_t i = 0; i < peers.size() && i < 255; ++i) {
        out.PutMac(peers[i].adapter->Mac());
        // Only the low 11 bits of each rate are sent; e.g. 2100 (0x834) goes out as 52 (0x034).
        out.PutU16Le(peers[i].txMbps & kRateFieldMask);
        out.PutU16Le(peers[i].rxMbps & kRateFieldMask);
    }
    reply.Confirm(std::move(payload));
}

// Writes the configured station information in a fixed order: the chip id, info words 0 to 4, the
// counted entries, word 5, a length-prefixed text, the firmware version, words 6 and 7, then two
// single bytes.
void ConfirmStationInfo(TRequest& request, TReply& reply) {
    const TStationInfoConfig& info = request.adapter.Config().stationInfo;
    TBytes payload;
    TByteWriter out(payload);
    out.PutU32Le(info.chipId);
    for (size_t i = 0; i < 5; ++i)
        out.PutU32Le(info.infoWords[i]);
    out.PutU8(static_cast<uint8_t>(info.entries.size()));
    for (const auto& [id, value] : info.entries) {
        out.PutU8(id);
        out.PutU32Le(value);
    }
    out.PutU32Le(info.infoWords[5]);
    // The length takes one byte, and the text follows raw, with no terminator.
    out.PutU8(static_cast<uint8_t>(info.text.size()));
    out.PutBytes(reinterpret_cast<const uint8_t*>(info.text.data()), info.text.size());
    out.PutU32Le(info.firmwareVersion);
    out.PutU32Le(info.infoWords[6]);
    out.PutU32Le(info.infoWords[7]);
    out.PutU8(info.infoBytes[0]);
    out.PutU8(info.infoBytes[1]);
    reply.Confirm(std::move(payload));
}

// The coordinator is the first adapter of the scenario in the network.
const TAdapter& FindCoordinator(TRequest& request, const std::vector<TPeer>& peers) {
    // Walks the adapters in scenario order and returns the first one that is either this adapter
    // or one of its peers; e.g. with adapters A, B, C, where B asks and reaches C, A is skipped
    // and B is returned.
    for (const TAdapter& candidate : request.network.Adapters()) {
        if (&candidate == &request.adapter)
            return candidate;
        for (const TPeer& peer : peers) {
            if (peer.adapter == &candidate)
                return candidate;
        }
    }
    // Reached only when no adapter in the list is this adapter or one of its peers; the adapter
    // then stands as its own coordinator.
    return request.adapter;
}

void ConfirmNetworkInfo(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    // The two request bytes are required but never read.
    in.Skip(2);
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    const TAdapter& self = request.adapter;
    const std::vector<TPeer> peers = request.network.PeersOf(self, request.nowUs);
    const TAdapter& coordinator = FindCoordinator(request, peers);
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(1);
    out.PutBytes(self.State().nid.data(), self.State().nid.size());
    out.PutU8(self.Config().snid);
    out.PutU8(self.Config().tei);
    // The adapters are compared by address, so the role is coordinator only when FindCoordinator
    // returned this very object.
    out.PutU8(&coordinator == &self ? kRoleCoordinator : kRoleStation);
    out.PutMac(coordinator.Mac());
    out.PutU8(0);  // access
    out.PutU8(0);  // coordinated networks
    out.PutU8(0);
    out.PutMac(self.Mac());
    reply.Confirm(std::move(payload));
}

void PutBandBlock(TByteWriter& out, const TCapabilityConfig& caps, bool homePlugAv) {
    out.PutU8(caps.autoConnect);
    out.PutU8(caps.smoothing);
    out.PutU8(caps.ccoCapability);
    out.PutU8(caps.proxyCapable);
    out.PutU8(caps.backupCco);
    out.PutU8(caps.softHandover);
    out.PutU8(caps.twoSymbolFrameControl);
    out.PutU16Le(caps.maxFrameLength);
    // The two HomePlug 1.x bytes are written only in the HomePlug AV block, which makes that block
    // two bytes longer than the second-band block.
    if (homePlugAv) {
        out.PutU8(caps.homePlug11);
        out.PutU8(caps.homePlug10Interop);
    }
    out.PutU8(caps.regulatory);
    out.PutU8(caps.bidirectionalBursting);
    out.PutU16Le(caps.implementationVersion);
}

void ConfirmCapabilities(TRequest& request, TReply& reply) {
    const TCapabilityConfig& caps = request.adapter.Config().capabilities;
    // Band 0 carries only the HomePlug AV version byte and block, band 1 only the second-band
    // ones, and band 2 both. Any other value carries neither.
    const bool homePlugAv = caps.band == 0 || caps.band == 2;
    const bool secondBand = caps.band == 1 || caps.band == 2;
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(caps.band);
    if (homePlugAv)
        out.PutU8(caps.hpavVersion);
    if (secondBand)
        out.PutU8(caps.mxVersion);
    out.PutMac(request.adapter.Mac());
    // The 24-bit OUI, little-endian like every number of the payload.
    out.PutUintLe(0x001F84, 3);
    if (homePlugAv)
        PutBandBlock(out, caps, true);
    if (secondBand)
        PutBandBlock(out, caps, false);
    reply.Confirm(std::move(payload));
}

void ConfirmBridgeInfo(TRequest& request, TReply& reply) {
    const TBridgeConfig& bridge = request.adapter.Config().bridge;
    TBytes payload;
    TByteWriter out(payload);
    // When bridging is off, the reply is the single zero byte.
    out.PutU8(bridge.bridging ? 1 : 0);
    if (bridge.bridging) {
        out.PutU8(bridge.tei);
        out.PutU8(static_cast<uint8_t>(bridge.stations.size()));
        for (const TMac& mac : bridge.stations)
            out.PutMac(mac);
    }
    reply.Confirm(std::move(payload));
}

void ConfirmNewStations(TRequest& request, TReply& reply) {
    const std::vector<TNewStationConfig>& stations = request.adapter.Config().newStations;
    TBytes payload;
    TByteWriter out(payload);
    // A one-byte station count, then for each station its address, two bytes, two length-prefixed
    // texts and a final byte.
    out.PutU8(static_cast<uint8_t>(stations.size()));
    for (const TNewStationConfig& station : stations) {
        out.PutMac(station.mac);
        out.PutU8(station.byte6);
        out.PutU8(station.byte7);
        out.PutU8(static_cast<uint8_t>(station.text1.size()));
        out.PutBytes(reinterpret_cast<const uint8_t*>(station.text1.data()), station.text1.size());
        out.PutU8(static_cast<uint8_t>(station.text2.size()));
        out.PutBytes(reinterpret_cast<const uint8_t*>(station.text2.data()), station.text2.size());
        out.PutU8(station.lastByte);
    }
    reply.Confirm(std::move(payload));
}

// Signal level 1 (weak) to 15 (strong) after the PHY rate.
uint8_t SignalLevelOf(uint16_t mbps) {
    // Each 100 Mbit/s raises the level by one, clamped to 1..15: 0 gives 1, 250 gives 3, and 1400
    // or more gives 15.
    return static_cast<uint8_t>(std::clamp(mbps / 100 + 1, 1, 15));
}

void ConfirmDiscoverList(TRequest& request, TReply& reply) {
    const TAdapter& self = request.adapter;
    // Audible peers are listed here rather than PeersOf. Comparing each peer's key with this
    // adapter's key decides whether it is reported as being in the same network.
    const std::vector<TPeer> peers = request.network.AudiblePeersOf(self, request.nowUs);
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(static_cast<uint8_t>(std::min<size_t>(peers.size(), 255)));
    std::set<TNid> otherNetworks;
    for (size_t i = 0; i < peers.size() && i < 255; ++i) {
        const TAdapter& peer = *peers[i].adapter;
        // Same network means the same network membership key. A peer with another key adds its NID
        // to a set, so each foreign network is listed once, however many peers share it.
        const bool sameNetwork = peer.State().nmk == self.State().nmk;
        if (!sameNetwork)
            otherNetworks.insert(peer.State().nid);
        out.PutMac(peer.Mac());
        out.PutU8(peer.Config().tei);
        out.PutU8(sameNetwork ? 1 : 0);
        out.PutU8(peer.Config().snid);
        out.PutU8(peer.Config().capabilities.ccoCapability);
        out.PutU8(SignalLevelOf(peers[i].rxMbps));
        // The last byte is the receive rate divided by 4 and capped at 255; e.g. 600 gives 150,
        // and 1100 gives 255.
        out.PutU8(static_cast<uint8_t>(std::min<uint16_t>(peers[i].rxMbps / 4, 255)));
    }
    out.PutU8(static_cast<uint8_t>(std::min<size_t>(otherNetworks.size(), 255)));
    size_t written = 0;
    for (const TNid& nid : otherNetworks) {
        // Stops after 255 networks, so the list matches the capped count written just before it.
        if (written++ == 255)
            break;
        out.PutBytes(nid.data(), nid.size());
        out.PutU8(0);   // SNID
        out.PutU8(0);   // hybrid mode
        out.PutU8(1);   // beacon slots
        out.PutU8(0);   // coordinator status
        out.PutU16Le(0);  // beacon offset
    }
    reply.Confirm(std::move(payload));
}

void ConfirmAverageRates(TRequest& request, TReply& reply) {
    const std::vector<TPeer> peers = request.network.PeersOf(request.adapter, request.nowUs);
    TBytes payload;
    TByteWriter out(payload);
    out.PutU8(static_cast<uint8_t>(std::min<size_t>(peers.size(), 255)));
    for (size_t i = 0; i < peers.size() && i < 255; ++i) {
        out.PutMac(peers[i].adapter->Mac());
        // One byte per direction: rates above 255 Mbit/s read as 255.
        out.PutU8(static_cast<uint8_t>(std::min<uint16_t>(peers[i].txMbps, 255)));
        out.PutU8(static_cast<uint8_t>(std::min<uint16_t>(peers[i].rxMbps, 255)));
    }
    reply.Confirm(std::move(payload));
}

}  // namespace

std::vector<THandlerRow> InformationHandlers() {
    return {
        {mmtype::APCM_NW_STATS_REQ, "APCM_NW_STATS", ConfirmNetworkStatistics},
        {mmtype::APSTA_INFO_REQ, "APSTA_INFO", ConfirmStationInfo},
        {mmtype::APCM_NW_INFO_REQ, "APCM_NW_INFO", ConfirmNetworkInfo},
        {mmtype::APCM_STA_CAP_REQ, "APCM_STA_CAP", ConfirmCapabilities},
        {mmtype::APCM_BRG_INFO_REQ, "APCM_BRG_INFO", ConfirmBridgeInfo},
        {mmtype::APCM_GET_NEWSTA_REQ, "APCM_GET_NEWSTA", ConfirmNewStations},
        {mmtype::CC_DISCOVER_LIST_REQ, "CC_DISCOVER_LIST", ConfirmDiscoverList},
        {mmtype::CM_NW_STATS_REQ, "CM_NW_STATS", ConfirmAverageRates},
    };
}

}  // namespace plcsim
