/*
 * Turns raw inbound frames into simulated adapter answers. HandleFrame parses and filters each
 * frame, reassembles fragments and decodes the body, then hands it to AnswerRequest, which runs a
 * request handler or a configured refusal and queues the reply frames. Every answer draws one
 * fault plan from m_Faults, which can drop, delay, duplicate, corrupt or add garbage; a broadcast
 * discovery draws one plan that all answering adapters share. Results go into TSimOutput as JSON
 * events and as frames with due times in microseconds. Per-adapter counters and fragment sequence
 * numbers live in each adapter's State.
 */
#include "simulator.h"

#include <algorithm>

#include "byte_writer.h"
#include "mmtypes.h"
#include "text_format.h"
#include "upgrade_images.h"

namespace plcsim {

namespace {

// The discovery request carries 0x01 and this fixed value after the OUI.
constexpr uint8_t kDiscoveryMarker = 0x01;
// Compared byte for byte with the 16 bytes after the marker in AnswerDiscovery; any difference
// drops the request.
constexpr uint8_t kDiscoveryValue[16] = {0x5C, 0x1E, 0x88, 0x07, 0xD2, 0x4B, 0x90, 0x3A,
                                         0xE6, 0x71, 0x0F, 0xC4, 0x29, 0xB8, 0x63, 0x5D};
// Length range of the random garbage body. ApplyGarbage writes two MACs and an EtherType first, 14
// bytes, so the shortest garbage frame is 46 + 14 = 60 bytes.
constexpr size_t kMinGarbageOctets = 46;
constexpr size_t kMaxGarbageOctets = 200;

// Common shape of a drop event: the request's destination is reported as the adapter and its
// source as the host.
nlohmann::json DroppedEvent(const TInboundFrame& frame, const std::string& reason) {
    return {
        {"event", "dropped"},
        {"adapter", FormatMac(frame.destination)},
        {"host", FormatMac(frame.source)},
        {"mmtype", frame.mmtype},
        {"mmv", frame.mmv},
        {"reason", reason},
    };
}

// Only vendor-EtherType frames with MMV 1 count as encrypted. The same test picks the envelope
// path in DecodeBody, EncodeBody and AnswerRequest.
bool IsEncrypted(const TInboundFrame& request) {
    return request.etherType == kEtherTypeVendor && request.mmv == 1;
}

// Names the faults that changed an answer, for its fault event. bad_crc is listed only for
// encrypted answers, since only the sealed envelope gets the corrupted CRC. A drop never reaches
// this point and is reported on its own.
std::vector<std::string> DescribeFaults(const TFaultPlan& plan, bool encrypted) {
    std::vector<std::string> kinds;
    if (plan.duplicate)
        kinds.push_back("duplicate");
    if (plan.badId == EBadId::PREVIOUS)
        kinds.push_back("previous_id");
    if (plan.badId == EBadId::UNRELATED)
        kinds.push_back("unrelated_id");
    if (plan.badCrc && encrypted)
        kinds.push_back("bad_crc");
    if (plan.garbage == EGarbage::RANDOM_FRAME)
        kinds.push_back("garbage");
    if (plan.garbage == EGarbage::TRUNCATED)
        kinds.push_back("truncated");
    return kinds;
}

// Addresses an answer from adapter from to host and splits it into frames. Bodies up to
// kMaxSingleBodyOctets keep the caller's MMV and use sequence number 0.
std::vector<TBytes> BuildAnswerFrames(TAdapter& from, const TMac& host, uint16_t etherType, uint8_t mmv,
                                      uint16_t mmtype, const TBytes& body) {
    TOutboundHeader header;
    header.destination = host;
    header.source = from.Mac();
    header.etherType = etherType;
    header.mmv = mmv;
    header.mmtype = mmtype;
    header.withOui = etherType == kEtherTypeVendor;
    uint8_t fmsn = 0;
    if (body.size() > kMaxSingleBodyOctets) {
        // Fragments travel as MMV 1 with a fresh sequence number; 0 marks
        // unfragmented messages and is skipped.
        header.mmv = 1;
        // The counter is per adapter and wraps as a uint8_t. With lastFmsn at 255 the first
        // increment gives 0, which is skipped, so the message uses 1.
        fmsn = ++from.State().lastFmsn;
        if (fmsn == 0)
            fmsn = ++from.State().lastFmsn;
    }
    return BuildMessageFrames(header, body, fmsn);
}

}  // namespace

// Both the network and the cipher random source get their seeds from faults.seed, so a given seed
// fixes them.
TSimulator::TSimulator(const TScenario& scenario, TSimSettings settings, const TFaultSettings& faults)
    : m_Network(scenario, faults.seed),
      m_Settings(std::move(settings)),
      m_Faults(faults),
      m_CipherRandom(faults.seed ^ 0x9E3779B97F4A7C15ull) {}

// Checks run in a fixed order: EtherType, parse result, broadcast, known adapter, QCA, restart
// silence, minimum size, reassembly, request MMTYPE, then body decoding. Frames of another
// EtherType, broadcasts other than discovery and incomplete fragments vanish without an event.
// Every other failure adds one dropped event.
void TSimulator::HandleFrame(const uint8_t* frame, size_t n, uint64_t nowUs, TSimOutput& out) {
    TInboundFrame request;
    const EFrameParse parsed = ParseInboundFrame(frame, n, request);
    if (parsed == EFrameParse::FOREIGN_ETHERTYPE)
        return;
    if (parsed != EFrameParse::OK) {
        out.events.push_back({{"event", "dropped"}, {"octets", n}, {"reason", DescribeFrameParse(parsed)}});
        return;
    }
    // Broadcasts are handled before the adapter lookup and the size check, so AnswerDiscovery
    // repeats the minimum-size test itself.
    if (request.destination == kBroadcastMac) {
        // Of the broadcasts only discovery asks for an answer.
        if (request.mmtype == mmtype::DISCOVERY_REQ)
            AnswerDiscovery(request, n, nowUs, out);
        return;
    }
    TAdapter* adapter = m_Network.FindAdapter(request.destination);
    if (adapter == nullptr) {
        out.events.push_back(DroppedEvent(request, "no simulated adapter has this address"));
        return;
    }
    if (adapter->IsQca()) {
        out.events.push_back(DroppedEvent(request, "QCA adapter: only the outside tools reach it"));
        return;
    }
    if (adapter->IsSilent(nowUs)) {
        out.events.push_back(DroppedEvent(request, "adapter is restarting"));
        return;
    }
    // Short frames reach this test only when addressed to a known, awake, non-QCA adapter; the
    // earlier rejections take precedence.
    if (n < kMinFrameOctets) {
        out.events.push_back(
            DroppedEvent(request, "frame of " + std::to_string(n) + " bytes is shorter than the minimum of 60"));
        return;
    }
    // Fragments are stored until the message is whole. Only then is the body replaced and the
    // fragment byte cleared, so the rest of the path treats it as one unfragmented request. The
    // request-MMTYPE test runs on the completed message.
    if (request.IsFragment()) {
        std::optional<TBytes> whole = m_Reassembler.Add(request, nowUs);
        if (!whole)
            return;
        request.body = std::move(*whole);
        request.fragmentByte = 0;
    }
    if (!mmtype::IsRequest(request.mmtype)) {
        out.events.push_back(DroppedEvent(request, "not a request MMTYPE"));
        return;
    }
    TDecoded decoded;
    if (!DecodeBody(*adapter, request, decoded, out))
        return;
    // Pushed before AnswerRequest, so the request event comes before the handler's own events and
    // any fault event in out.events.
    out.events.push_back({
        {"event", "request"},
        {"adapter", FormatMac(adapter->Mac())},
        {"host", FormatMac(request.source)},
        {"ethertype", request.etherType},
        {"mmv", request.mmv},
        {"mmtype", request.mmtype},
        {"name", RequestName(request.mmtype)},
        {"msg_id", decoded.messageId},
        {"key", decoded.keyName != nullptr ? nlohmann::json(decoded.keyName) : nlohmann::json(nullptr)},
        {"payload", FormatHex(decoded.payload)},
    });
    AnswerRequest(*adapter, request, decoded, nowUs, out);
}

// The body must be the marker byte followed by the 16 fixed bytes; a short body fails in.Ok(). One
// fault plan covers every answering adapter, so a drop silences them all and they all share the
// same delay, duplicate and garbage choices.
void TSimulator::AnswerDiscovery(const TInboundFrame& request, size_t frameOctets, uint64_t nowUs, TSimOutput& out) {
    TByteReader in(request.body);
    const uint8_t marker = in.ReadU8();
    const TBytes value = in.ReadBytes(sizeof kDiscoveryValue);
    if (frameOctets < kMinFrameOctets || !in.Ok() || marker != kDiscoveryMarker ||
        !std::equal(value.begin(), value.end(), std::begin(kDiscoveryValue))) {
        out.events.push_back(DroppedEvent(request, "discovery request without its fixed content"));
        return;
    }
    out.events.push_back({
        {"event", "request"},
        {"adapter", FormatMac(request.destination)},
        {"host", FormatMac(request.source)},
        {"ethertype", request.etherType},
        {"mmv", request.mmv},
        {"mmtype", request.mmtype},
        {"name", RequestName(request.mmtype)},
        {"msg_id", nullptr},
        {"key", nullptr},
        {"payload", FormatHex(request.body)},
    });
    const TFaultPlan plan = m_Faults.PlanNext();
    if (plan.drop) {
        out.events.push_back({{"event", "fault"}, {"kinds", {"drop"}}, {"mmtype", request.mmtype}});
        return;
    }
    const uint64_t dueUs = nowUs + uint64_t(plan.delayMs) * 1000;
    for (TAdapter& adapter : m_Network.Adapters()) {
        const TDiscoveryConfig& discovery = adapter.Config().discovery;
        // Adapters configured not to answer and adapters restarting at nowUs are skipped; each
        // other adapter sends its own confirmation.
        if (!discovery.answers || adapter.IsSilent(nowUs))
            continue;
        TBytes body;
        TByteWriter writer(body);
        writer.PutU8(marker);
        writer.PutU8(discovery.nodeType);
        // The answer echoes the marker, then the node type, a one-byte length of the info text and
        // the text itself.
        writer.PutU8(static_cast<uint8_t>(discovery.info.size()));
        writer.PutBytes(reinterpret_cast<const uint8_t*>(discovery.info.data()), discovery.info.size());
        TOutboundHeader header;
        header.destination = request.source;
        header.source = adapter.Mac();
        header.mmv = adapter.Config().mmv;
        header.mmtype = mmtype::DISCOVERY_CNF;
        std::vector<TBytes> frames{BuildFrame(header, body)};
        if (plan.duplicate)
            frames.push_back(frames.front());
        ApplyGarbage(plan, adapter, request.source, frames, dueUs, out);
        for (TBytes& frame : frames)
            out.frames.push_back({std::move(frame), dueUs});
        // Discovery does not raise requestsAnswered. The count includes a duplicate copy. A random
        // garbage frame from ApplyGarbage goes straight into out.frames and is not counted.
        adapter.State().framesSent += frames.size();
    }
}

// A plain body is a message-id byte followed by the payload, and an empty body fails. An encrypted
// body is tried under the device key and then the default key. The key that opens it is kept in
// decoded, so the answer is sealed with the same key.
bool TSimulator::DecodeBody(TAdapter& adapter, const TInboundFrame& request, TDecoded& decoded, TSimOutput& out) {
    if (!IsEncrypted(request)) {
        TByteReader in(request.body);
        decoded.messageId = in.ReadU8();
        decoded.payload = in.ReadRest();
        if (!in.Ok()) {
            out.events.push_back(DroppedEvent(request, "body without a message id"));
            return false;
        }
        return true;
    }
    struct TCandidate {
        const TKey16* key;
        const char* name;
    };
    // A network-key write to a remote adapter moves it between networks; only
    // its owner, who knows its device password, may do that.
    const bool needsOwnPassword = request.mmtype == mmtype::APCM_SET_KEY_REQ && !adapter.IsLocal();
    std::vector<TCandidate> candidates{{&adapter.DeviceMessageKey(), "device"}};
    if (!needsOwnPassword)
        candidates.push_back({&adapter.DefaultMessageKey(), "default"});

    // result holds the outcome of the last key tried, and that outcome chooses the reason below.
    EEnvelopeResult result = EEnvelopeResult::BAD_CRC;
    for (const TCandidate& candidate : candidates) {
        TOpenedEnvelope opened;
        result = m_Envelope.Open(*candidate.key, request.body.data(), request.body.size(), opened);
        if (result == EEnvelopeResult::OK) {
            decoded.messageId = opened.messageId;
            decoded.payload = std::move(opened.payload);
            decoded.key = candidate.key;
            decoded.keyName = candidate.name;
            return true;
        }
        // Size and padding faults do not depend on the key: no other key helps.
        if (result == EEnvelopeResult::BAD_SIZE || result == EEnvelopeResult::BAD_PADDING)
            break;
    }
    std::string reason = DescribeEnvelopeResult(result);
    TOpenedEnvelope probe;
    // When the default key was left out, a second open under it tells a default-password attempt
    // apart from a body that decrypts under no key.
    if (needsOwnPassword && result != EEnvelopeResult::BAD_SIZE &&
        m_Envelope.Open(adapter.DefaultMessageKey(), request.body.data(), request.body.size(), probe) ==
            EEnvelopeResult::OK)
        reason = "network-key write to a remote adapter under the default device password";
    else if (result == EEnvelopeResult::BAD_LENGTH)
        reason = "does not decrypt under any accepted key";
    out.events.push_back(DroppedEvent(request, reason));
    return false;
}

// For encrypted requests this needs decoded.key, which DecodeBody sets only on that path.
TBytes TSimulator::EncodeBody(const TInboundFrame& request, const TDecoded& decoded, uint8_t messageId,
                              const TBytes& payload, bool corruptCrc) {
    // Standard HomePlug AV answers carry neither OUI nor message id.
    if (request.etherType == kEtherTypeHomePlugAv)
        return payload;
    if (IsEncrypted(request))
        return m_Envelope.Seal(*decoded.key, messageId, payload, m_CipherRandom, corruptCrc);
    TBytes body;
    TByteWriter writer(body);
    writer.PutU8(messageId);
    writer.PutBytes(payload);
    return body;
}

// TRUNCATED cuts the first frame to a length from kEthernetHeaderOctets + 1 up to one byte less
// than it had, so some body is kept and some is lost. RANDOM_FRAME adds one separate vendor frame
// to the host with 46 to 200 random bytes. That frame is pushed before the caller pushes the real
// answers and has the same due time. The generator is seeded from plan.garbageSeed, so the same
// plan gives the same bytes.
void TSimulator::ApplyGarbage(const TFaultPlan& plan, TAdapter& from, const TMac& host, std::vector<TBytes>& frames,
                              uint64_t dueUs, TSimOutput& out) {
    if (plan.garbage == EGarbage::NONE || frames.empty())
        return;
    std::mt19937_64 random(plan.garbageSeed);
    if (plan.garbage == EGarbage::TRUNCATED) {
        TBytes& first = frames.front();
        const size_t cut = kEthernetHeaderOctets + 1 + random() % (first.size() - kEthernetHeaderOctets - 1);
        first.resize(cut);
        return;
    }
    TBytes garbage;
    TByteWriter writer(garbage);
    writer.PutMac(host);
    writer.PutMac(from.Mac());
    writer.PutU16Be(kEtherTypeVendor);
    const size_t octets = kMinGarbageOctets + random() % (kMaxGarbageOctets - kMinGarbageOctets + 1);
    for (size_t i = 0; i < octets; ++i)
        writer.PutU8(static_cast<uint8_t>(random()));
    out.frames.push_back({std::move(garbage), dueUs});
}

// The drop is decided before the handler runs, so a dropped request changes no adapter state and
// sends no indications. A configured error MMTYPE takes precedence over the handler. An MMTYPE
// without a handler is refused with kUnknownRequest.
void TSimulator::AnswerRequest(TAdapter& adapter, const TInboundFrame& request, const TDecoded& decoded,
                               uint64_t nowUs, TSimOutput& out) {
    const TFaultPlan plan = m_Faults.PlanNext();
    if (plan.drop) {
        out.events.push_back({{"event", "fault"},
                              {"kinds", {"drop"}},
                              {"adapter", FormatMac(adapter.Mac())},
                              {"mmtype", request.mmtype},
                              {"msg_id", decoded.messageId}});
        return;
    }
    TRequest context{adapter,          m_Network,       m_Settings,        request.source, request.etherType,
                     request.mmv,      request.mmtype,  decoded.messageId, decoded.payload, nowUs};
    TReply reply;
    const auto rule = adapter.Config().errorMmtypes.find(request.mmtype);
    const THandlerRow* row = FindHandler(request.mmtype);
    if (rule != adapter.Config().errorMmtypes.end())
        reply.Refuse(rule->second);
    else if (row != nullptr)
        row->handler(context, reply);
    else
        reply.Refuse(refusal::kUnknownRequest);
    for (nlohmann::json& event : reply.Events())
        out.events.push_back(std::move(event));

    uint16_t answerMmtype = mmtype::ConfirmationOf(request.mmtype);
    TBytes payload;
    // A refusal goes out as APL2C_ERROR_CNF with the payload reason, 0, then the request MMTYPE
    // little-endian. With neither a refusal nor a confirmation, the confirmation MMTYPE is sent
    // with an empty payload.
    if (reply.Refusal()) {
        answerMmtype = mmtype::APL2C_ERROR_CNF;
        TByteWriter writer(payload);
        writer.PutU8(*reply.Refusal());
        writer.PutU8(0);
        writer.PutU16Le(request.mmtype);
    } else if (reply.Confirmation()) {
        payload = *reply.Confirmation();
    }

    // Wrong-id faults wrap in 8 bits: PREVIOUS turns 0 into 255, and UNRELATED with id 0xF0 and
    // offset 0x20 gives 0x10. The fault event still reports the original id.
    uint8_t messageId = decoded.messageId;
    if (plan.badId == EBadId::PREVIOUS)
        messageId = static_cast<uint8_t>(messageId - 1);
    else if (plan.badId == EBadId::UNRELATED)
        messageId = static_cast<uint8_t>(messageId + plan.unrelatedOffset);
    const bool encrypted = IsEncrypted(request);
    const TBytes body = EncodeBody(request, decoded, messageId, payload, plan.badCrc && encrypted);
    const uint64_t dueUs = nowUs + uint64_t(plan.delayMs) * 1000;

    std::vector<TBytes> frames =
        BuildAnswerFrames(adapter, request.source, request.etherType, request.mmv, answerMmtype, body);
    // The whole frame sequence is copied, so a fragmented answer is sent twice in full, both times
    // with the same sequence number.
    if (plan.duplicate) {
        const std::vector<TBytes> copy = frames;
        frames.insert(frames.end(), copy.begin(), copy.end());
    }
    ApplyGarbage(plan, adapter, request.source, frames, dueUs, out);
    const std::vector<std::string> faults = DescribeFaults(plan, encrypted);
    if (!faults.empty())
        out.events.push_back({{"event", "fault"},
                              {"kinds", faults},
                              {"adapter", FormatMac(adapter.Mac())},
                              {"mmtype", request.mmtype},
                              {"msg_id", decoded.messageId}});
    adapter.State().requestsAnswered++;
    adapter.State().framesSent += frames.size();
    for (TBytes& frame : frames)
        out.frames.push_back({std::move(frame), dueUs});

    // Indications follow the answer frames and share the plan's delay, but no other fault.
    for (TIndication& indication : reply.Indications())
        EmitIndication(indication, request, decoded, nowUs, plan.delayMs, out);
}

void TSimulator::EmitIndication(TIndication& indication, const TInboundFrame& request, const TDecoded& decoded,
                                uint64_t nowUs, uint32_t delayMs, TSimOutput& out) {
    TAdapter& from = *indication.from;
    // Both delays add up: a plan delay of 200 ms and an indication delay of 50 ms give nowUs +
    // 250000.
    const uint64_t dueUs = nowUs + uint64_t(delayMs + indication.delayMs) * 1000;
    std::vector<TBytes> frames;
    // Frames are built for indication.from, so the sequence number and framesSent belong to the
    // sending adapter, which may not be the adapter the request was sent to.
    if (indication.isChannelMonitor) {
        // Channel-monitor indications are never encrypted and always vendor frames.
        frames = BuildAnswerFrames(from, request.source, kEtherTypeVendor, request.mmv, indication.mmtype,
                                   indication.body);
    } else {
        // Other indications reuse the request's encoding and the original message id, never the
        // faulted one.
        const TBytes body = EncodeBody(request, decoded, decoded.messageId, indication.body, false);
        frames = BuildAnswerFrames(from, request.source, request.etherType, request.mmv, indication.mmtype, body);
    }
    from.State().framesSent += frames.size();
    for (TBytes& frame : frames)
        out.frames.push_back({std::move(frame), dueUs});
}

// Passes every adapter to FinishUpgradeImage, together with the settings and the event list.
void TSimulator::Finish(TSimOutput& out) {
    for (TAdapter& adapter : m_Network.Adapters())
        FinishUpgradeImage(adapter, m_Settings, out.events);
}

}  // namespace plcsim
