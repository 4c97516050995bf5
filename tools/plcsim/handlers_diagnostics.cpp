// Diagnostic and monitoring commands: channel monitoring, core dumps, debug
// queries, header configuration, events and TR-069 statistics.
#include <algorithm>
#include <optional>

#include "byte_writer.h"
#include "handler.h"
#include "mmtypes.h"
#include "station_lookup.h"

namespace plcsim {

namespace {

constexpr uint8_t kResultDone = 0;
constexpr uint8_t kDebugPacketBuffers = 0x07;
// The sniffer form of the monitor request has zeros where the address of the
// plain form is, then this byte.
constexpr uint8_t kSnifferMarker = 0x0F;
constexpr size_t kSnifferMacOffset = 13;
// HomePlug AV uses 1155 carriers; tone data has one byte per carrier.
constexpr uint16_t kCarriers = 1155;
constexpr uint8_t kMaxBitsPerCarrier = 10;
// Octets of the twenty TR-069 counters, in payload order.
constexpr uint8_t kTr069CounterOctets[20] = {8, 8, 8, 8, 4, 4, 8, 8, 4, 4, 8, 8, 8, 8, 4, 8, 8, 8, 8, 8};

// Cell layout of a channel-monitor body: a first cell of 490 bytes, then
// cells of 480 separated by gaps of 32 and 13 bytes in turn (no gaps in the
// gapless form, marked by 0xFF in body byte 2). Gap bytes are 0xEE, cell
// bytes count up modulo 200 and so never equal a gap byte.
constexpr size_t kFirstCellOctets = 490;
constexpr size_t kCellOctets = 480;
constexpr uint8_t kGapFill = 0xEE;
constexpr uint8_t kGaplessMarker = 0xFF;

TBytes BuildChannelMonitorBody(const TChannelMonitorConfig& config, uint8_t messageId, uint8_t sequence) {
    TBytes body;
    body.reserve(config.octets);
    size_t cellByte = 0;
    auto putCellByte = [&body, &cellByte]() { body.push_back(static_cast<uint8_t>(cellByte++ % 200)); };
    body.push_back(messageId);
    body.push_back(sequence);
    body.push_back(config.gapless ? kGaplessMarker : 0x00);
    while (body.size() < std::min(config.octets, kFirstCellOctets))
        putCellByte();
    size_t gap = config.gapless ? 0 : 32;
    while (body.size() < config.octets) {
        for (size_t i = 0; i < gap && body.size() < config.octets; ++i)
            body.push_back(kGapFill);
        for (size_t i = 0; i < kCellOctets && body.size() < config.octets; ++i)
            putCellByte();
        if (!config.gapless)
            gap = gap == 32 ? 13 : 32;
    }
    return body;
}

// Result, the request's monitor byte, the monitored station, two zero bytes.
TBytes BuildMonitorAnswer(uint8_t result, uint8_t monitorByte, const TMac& station) {
    TBytes answer;
    answer.reserve(10);
    TByteWriter out(answer);
    out.PutU8(result);
    out.PutU8(monitorByte);
    out.PutMac(station);
    out.PutU8(0);
    out.PutU8(0);
    return answer;
}

void ConfirmChannelMonitor(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint8_t mode = in.ReadU8();
    const uint8_t monitorByte = in.ReadU8();
    TMac mac = in.ReadMac();
    const uint8_t option1 = in.ReadU8();
    in.Skip(3);
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    if (mode == 0 && mac == TMac{} && option1 == kSnifferMarker) {
        TByteReader sniffer(request.payload);
        sniffer.Skip(kSnifferMacOffset);
        mac = sniffer.ReadMac();
        sniffer.ReadU8();
        if (!sniffer.Ok())
            return reply.Refuse(refusal::kMalformed);
    }
    // Named itself, the adapter reports its own channel; any other station
    // sends the indications of the channel towards it.
    TAdapter* monitored = &request.adapter;
    if (mac != request.adapter.Mac()) {
        const std::optional<TPeer> station = FindNamedStation(
            request, reply, mac, EStationRole::ACTING, BuildMonitorAnswer(kResultUnknownStation, monitorByte, mac));
        if (!station)
            return;
        monitored = station->adapter;
    }
    reply.Confirm(BuildMonitorAnswer(kResultDone, monitorByte, monitored->Mac()));

    const TChannelMonitorConfig& config = monitored->Config().channelMonitor;
    for (unsigned i = 0; i < config.count; ++i) {
        TIndication indication;
        indication.from = monitored;
        indication.mmtype = mmtype::APCHANNEL_MONITOR_IND;
        indication.body =
            BuildChannelMonitorBody(config, request.messageId, monitored->State().channelMonitorSequence++);
        indication.isChannelMonitor = true;
        indication.delayMs = config.intervalMs * (i + 1);
        reply.Indicate(std::move(indication));
    }
}

void ConfirmStationCoreDump(TRequest&, TReply& reply) {
    reply.Confirm({kResultDone});
}

// The dump itself follows as core-dump indications, each starting with its
// sequence number (2 bytes, little-endian).
void ConfirmCoreDump(TRequest& request, TReply& reply) {
    reply.Confirm({kResultDone});
    const TCoreDumpConfig& config = request.adapter.Config().coreDump;
    for (unsigned i = 0; i < config.count; ++i) {
        TIndication indication;
        indication.from = &request.adapter;
        indication.mmtype = mmtype::APFW_COREDUMP_IND;
        TByteWriter out(indication.body);
        out.PutU16Le(static_cast<uint16_t>(i));
        while (indication.body.size() < config.octets)
            out.PutU8(static_cast<uint8_t>(indication.body.size()));
        indication.body.resize(config.octets);
        reply.Indicate(std::move(indication));
    }
}

TBytes BuildPacketBufferStatistics(TRequest& request) {
    const std::vector<TPeer> peers = request.network.PeersOf(request.adapter, request.nowUs);
    const size_t links = std::min<size_t>(peers.size(), 32);
    TBytes payload;
    TByteWriter out(payload);
    out.PutU16Le(1024);  // total cells
    for (uint8_t ratio : {25, 25, 25, 25})
        out.PutU8(ratio);
    for (uint16_t cells : {512, 256, 64, 256, 128, 128})
        out.PutU16Le(cells);
    for (uint16_t current : {3, 1, 0, 5, 2})
        out.PutU16Le(current);
    out.PutU8(static_cast<uint8_t>(links));
    for (size_t i = 0; i < links; ++i) {
        out.PutU8(peers[i].adapter->Config().tei);
        out.PutU8(1);  // priority
        out.PutU8(0);  // management link
        out.PutU8(0);  // broadcast
        out.PutU16Le(64);
    }
    out.PutU8(0);  // TCP detected
    out.PutU8(0);  // bidirectional TCP detected
    out.PutU8(static_cast<uint8_t>(links));
    for (size_t i = 0; i < links; ++i) {
        out.PutU8(peers[i].adapter->Config().tei);
        out.PutU8(1);
        out.PutU8(0);
        out.PutU8(0);
        out.PutU16Le(32);
        out.PutU32Le(uint32_t(peers[i].txMbps) * 10);  // in units of 100 kbit/s
    }
    return payload;
}

void ConfirmDebug(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint8_t id = in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    if (id == kDebugPacketBuffers)
        return reply.Confirm(BuildPacketBufferStatistics(request));
    const auto& scenarioData = request.adapter.Config().debugData;
    const auto found = scenarioData.find(id);
    TBytes data;
    if (found != scenarioData.end()) {
        data = found->second;
    } else {
        data = {id, 1, 2, 3, 4, 5, 6, 7};
    }
    TBytes payload;
    TByteWriter out(payload);
    out.PutU16Le(static_cast<uint16_t>(data.size()));
    out.PutBytes(data);
    reply.Confirm(std::move(payload));
}

void ConfirmHeaderParameterGet(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint32_t id = in.ReadU32Le();
    in.ReadU32Le();  // argument
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    const auto& parameters = request.adapter.State().headerParameters;
    const auto found = parameters.find(id);
    TBytes payload;
    TByteWriter(payload).PutU32Le(found != parameters.end() ? found->second : 0);
    reply.Confirm(std::move(payload));
}

// The value follows as 4 bytes or as `count` bytes; the first four (or fewer)
// little-endian bytes are kept.
void ConfirmHeaderParameterSet(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint32_t id = in.ReadU32Le();
    in.ReadU32Le();  // count
    if (!in.Ok() || in.Remaining() == 0)
        return reply.Refuse(refusal::kMalformed);
    const TBytes bytes = in.ReadBytes(std::min<size_t>(4, in.Remaining()));
    uint32_t value = 0;
    for (size_t i = bytes.size(); i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    request.adapter.State().headerParameters[id] = value;
    reply.Confirm({kResultDone});
}

void ConfirmSetEvent(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    in.ReadU8();  // event
    const uint8_t count = in.ReadU8();
    in.Skip(count);
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    reply.Confirm({kResultDone});
}

void ConfirmTr069EnablePlc(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    in.ReadU8();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    reply.Confirm({kResultDone});
}

void ConfirmTr069Statistics(TRequest& request, TReply& reply) {
    const uint64_t answered = request.adapter.State().requestsAnswered;
    TBytes payload;
    TByteWriter out(payload);
    for (size_t i = 0; i < std::size(kTr069CounterOctets); ++i)
        out.PutUintLe((i + 1) * 1000 + answered, kTr069CounterOctets[i]);
    reply.Confirm(std::move(payload));
}

// Tone count, then one byte per carrier: the bits it carries towards the
// station, after the PHY rate of the link (at least one on a live link). A
// map of no tones says the adapter has none for that station.
TBytes BuildToneMap(uint16_t toneCount, uint16_t mbps) {
    const int base = std::min<int>(kMaxBitsPerCarrier, mbps / 150);
    TBytes payload;
    TByteWriter out(payload);
    out.PutU16Le(toneCount);
    for (uint16_t carrier = 0; carrier < kCarriers; ++carrier) {
        const int bits = mbps == 0 ? 0 : std::clamp(base - int(carrier % 3), 1, int(kMaxBitsPerCarrier));
        out.PutU8(static_cast<uint8_t>(bits));
    }
    return payload;
}

void ConfirmTr069ToneInfo(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const TMac station = in.ReadMac();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    const std::optional<TPeer> peer =
        FindNamedStation(request, reply, station, EStationRole::DESCRIBED, BuildToneMap(0, 0));
    if (!peer)
        return;
    reply.Confirm(BuildToneMap(kCarriers, peer->txMbps));
}

}  // namespace

std::vector<THandlerRow> DiagnosticHandlers() {
    return {
        {mmtype::APCHANNEL_MONITOR_REQ, "APCHANNEL_MONITOR", ConfirmChannelMonitor},
        {mmtype::APCM_STA_COREDUMP_REQ, "APCM_STA_COREDUMP", ConfirmStationCoreDump},
        {mmtype::COREDUMP_REQ, "COREDUMP", ConfirmCoreDump},
        {mmtype::APFW_GET_DEBUG_REQ, "APFW_GET_DEBUG", ConfirmDebug},
        {mmtype::APFW_HDR_CFG_PARAM_GET_REQ, "APFW_HDR_CFG_PARAM_GET", ConfirmHeaderParameterGet},
        {mmtype::APFW_HDR_CFG_PARAM_SET_REQ, "APFW_HDR_CFG_PARAM_SET", ConfirmHeaderParameterSet},
        {mmtype::APFW_SET_EVENT_REQ, "APFW_SET_EVENT", ConfirmSetEvent},
        {mmtype::APFW_TR069_ENABLE_PLC_REQ, "APFW_TR069_ENABLE_PLC", ConfirmTr069EnablePlc},
        {mmtype::APFW_TR069_GET_STATS_REQ, "APFW_TR069_GET_STATS", ConfirmTr069Statistics},
        {mmtype::APFW_TR069_GET_TONE_INFO_REQ, "APFW_TR069_GET_TONE_INFO", ConfirmTr069ToneInfo},
    };
}

}  // namespace plcsim
