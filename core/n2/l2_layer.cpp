#include "n2/l2_layer.h"

#include <chrono>
#include <vector>

#include "n2/crc32.h"
#include "n2/encryption_manager.h"
#include "n2/log.h"
#include "n2/singleton.h"
#include "n2/wire_reader.h"

TL2Layer* TL2Layer::m_Instance = nullptr;

namespace {

// The library's messages lie in this range; anything else is not ours.
constexpr unsigned short kLowestMmtype = 0x0014;
constexpr unsigned short kHighestMmtype = 0xA0B9;

// MMV 1 selects the body protected by length and CRC (and encrypted below us).
constexpr unsigned char kMmvProtected = 1;
constexpr unsigned short kLengthFieldOctets = 2;
constexpr unsigned short kMessageIdOctets = 1;
constexpr unsigned short kCrcOctets = 4;
constexpr unsigned short kCipherBlockOctets = 16;
// Indications with lead octets (channel monitor) start with their
// identifier and one more byte that belongs to no subscriber.
constexpr unsigned short kIndicationLeadOctets = 2;

// Set while this thread runs subscriber callbacks, so that Unsubscribe
// called from a callback does not wait for the dispatch it is part of.
thread_local bool t_IsDispatching = false;

enum class TConfirmationMatch {
    ERROR_CNF,        // the adapter refused the request in progress
    CNF,              // the confirmation of the request in progress
    LATE_CNF,         // a confirmation of the previous transaction
    OUT_OF_SEQUENCE,  // our confirmation type with an unrelated identifier
    OTHER,            // another confirmation, or an error confirmation for another request
};

// What a received confirmation means for the request in progress. The error
// confirmation answers any request type, so only its identifier counts.
// A HomePlug AV frame carries no identifier, CRC or encryption of ours:
// nothing but its type ties it to the request, so it can only be the
// standard confirmation of a standard request sent under the same type.
TConfirmationMatch MatchConfirmation(unsigned short mtype, unsigned short mmtype, unsigned char msgId,
                                     unsigned short requestMtype, unsigned short requestMmtype,
                                     unsigned char currentId) {
    if (mtype == kEtherTypeHomePlugAv && (requestMtype != kEtherTypeHomePlugAv || IsVendorMmtype(mmtype)))
        return TConfirmationMatch::OTHER;
    if (mmtype == kMmtypeErrorCnf)
        return msgId == currentId ? TConfirmationMatch::ERROR_CNF : TConfirmationMatch::OTHER;
    if (mmtype != static_cast<unsigned short>(requestMmtype + 1))
        return TConfirmationMatch::OTHER;
    if (msgId == currentId)
        return TConfirmationMatch::CNF;
    if (msgId == static_cast<unsigned char>(currentId - 1))
        return TConfirmationMatch::LATE_CNF;
    return TConfirmationMatch::OUT_OF_SEQUENCE;
}

bool IsProtectedBody(const TProtocolPacket& packet) {
    return packet.MTYPE() == kEtherTypeVendorMme && packet.MMV() == kMmvProtected;
}

// Random bytes after the CRC: the cipher needs whole blocks, and at least one
// block of padding keeps the length of short messages from showing.
unsigned short PaddingOctetsFor(unsigned int protectedOctets) {
    if (protectedOctets % kCipherBlockOctets == 0)
        return kCipherBlockOctets;
    const unsigned int wholeBlocks = protectedOctets / kCipherBlockOctets * kCipherBlockOctets;
    return static_cast<unsigned short>(wholeBlocks + 2 * kCipherBlockOctets - protectedOctets);
}

}  // namespace

bool SetErrorCNFStruct(tS_APL2C_ERROR_CNF* cnf, const TRxPacket& errorCnf) {
    PLCMGMT_ASSERT(cnf != nullptr);
    TWireReader in(errorCnf);
    cnf->error_code = in.ReadU8();
    cnf->error_subcode = in.ReadU8();
    cnf->error_argument = in.ReadU16Le();
    return in.Ok();
}

TL2Layer::TL2Layer() = default;

TL2Layer::~TL2Layer() = default;

TL2Layer* TL2Layer::GetInstance() {
    return TSingletonAccess::GetOrCreate(m_Instance);
}

void TL2Layer::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

void TL2Layer::Transmit(TTxPacket& request) {
    PLCMGMT_ASSERT(Get_Lower_Layer() != nullptr);
    const unsigned char msgId = BeginTransaction(request.MMTYPE(), request.MTYPE());
    request.Add_Header(msgId);
    if (IsProtectedBody(request))
        CRCAndPadding(request);
    else
        Padding(request);

    const unsigned int attempts = request.GetRetries() & 0xFF;
    for (unsigned int left = attempts; left > 0 && !IsAborted(); --left) {
        PLCMGMT_TRACE("<TL2Layer::%s> Sending REQ primitive: retries:%d mmtype:%.4x msg_id is '%d' ", __func__,
                      static_cast<int>(left), request.MMTYPE(), msgId);
        // The layers below add their headers (and a fresh IV) to a copy.
        TTxPacket attempt(request);
        Get_Lower_Layer()->Transmit(attempt);
        // While it polls, this thread takes the confirmation off the layers
        // below itself instead of waiting for their receive thread.
        m_ResponseSignal.wait(request.GetTIMEOUT(), [this] { return PassUpWaitingPacket(); });
        // A wake-up for a bad CRC or an unrelated identifier leaves the
        // state unsuccessful: the next attempt goes out at once.
        if (HasTransactionSucceeded())
            break;
    }
    EndTransaction();
}

void TL2Layer::AbortTransactions() {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    m_Aborted = true;
    // Ends the wait of a transaction in progress; EndTransaction takes back
    // a post that nobody waited for.
    m_ResponseSignal.wake_up();
}

bool TL2Layer::IsAborted() {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    return m_Aborted;
}

unsigned char TL2Layer::BeginTransaction(unsigned short requestMmtype, unsigned short requestMtype) {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    m_RequestMMTYPE = requestMmtype;
    m_RequestMTYPE = requestMtype;
    m_State = STATE_FAILED;
    m_AwaitingConfirmation = true;
    return m_MessageId;
}

bool TL2Layer::HasTransactionSucceeded() {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    return m_State == STATE_CNF_RECEIVED || m_State == STATE_ERROR_CNF;
}

void TL2Layer::EndTransaction() {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    // A confirmation that arrived just after the last time-out still counts;
    // the receive side has then advanced the identifier already.
    if (m_State != STATE_CNF_RECEIVED && m_State != STATE_ERROR_CNF) {
        m_State = STATE_FAILED;
        ++m_MessageId;
    }
    m_AwaitingConfirmation = false;
    // Wake-ups nobody waited for would cut the next transaction's first wait short.
    while (m_ResponseSignal.try_wait()) {
    }
}

bool TL2Layer::Get_Response_Message(TRxPacket& out) {
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    out = m_Response;
    return m_State == STATE_CNF_RECEIVED || m_State == STATE_ERROR_CNF;
}

void TL2Layer::Padding(TTxPacket& request) {
    if (request.size() < MIN_BODY_LENGTH)
        request.Add_Trailer(TOctetStream(static_cast<unsigned short>(MIN_BODY_LENGTH - request.size())));
}

void TL2Layer::CRCAndPadding(TTxPacket& request) {
    const unsigned short bodyOctets = request.size();
    const uint32_t crc = Crc32(request.ptr(0), bodyOctets);
    request.Add_Header(bodyOctets);
    request.Add_Trailer(static_cast<unsigned int>(crc));
    TOctetStream padding(PaddingOctetsFor(static_cast<unsigned int>(bodyOctets) + kLengthFieldOctets + kCrcOctets));
    plcmgmt_crypt::FillRandomBytes(padding.ptr(0), padding.size());
    request.Add_Trailer(padding);
}

void TL2Layer::Handle_Receive(TRxPacket& packet) {
    std::lock_guard<std::mutex> receiveLock(m_ReceiveMutex);
    if (!packet.HasMMTYPE()) {
        PLCMGMT_TRACE("<TL2Layer::%s> packet without MMTYPE dropped", __func__);
        return;
    }
    const unsigned short mmtype = packet.MMTYPE();
    PLCMGMT_TRACE("<TL2Layer::%s> mmtype: %.4x - mmv: %.2x", __func__, mmtype, packet.MMV());
    if (mmtype < kLowestMmtype || mmtype > kHighestMmtype) {
        PLCMGMT_TRACE("<TL2Layer::%s> MMTYPE Out of range: %.4x", __func__, mmtype);
        return;
    }

    // Indications of these two shapes carry neither length nor CRC, even
    // under MMV 1.
    switch (MessageTypeOf(mmtype).indication) {
    case TIndicationBody::AFTER_LEAD_OCTETS: {
        PLCMGMT_TRACE("<TL2Layer::%s> %s received", __func__, MessageTypeOf(mmtype).name);
        TWireReader in(packet);
        const uint8_t msgId = in.ReadU8();
        in.Skip(1);
        if (!in.Ok()) {
            PLCMGMT_TRACE("<TL2Layer::%s> indication %.4x of %d bytes dropped: it needs %d leading bytes", __func__,
                          mmtype, packet.size(), kIndicationLeadOctets);
            return;
        }
        PLCMGMT_TRACE("\t msg_id: %x", msgId);
        packet.Extract_Header(kIndicationLeadOctets);
        NotifyIndication(packet);
        return;
    }
    case TIndicationBody::WHOLE:
        PLCMGMT_TRACE("<TL2Layer::%s> %s received", __func__, MessageTypeOf(mmtype).name);
        NotifyIndication(packet);
        return;
    case TIndicationBody::AFTER_IDENTIFIER:
    case TIndicationBody::NONE:
        break;
    }

    unsigned char msgId = 0;
    if (!ReadMessageId(packet, msgId))
        return;
    if (isINDpkt(packet)) {
        PLCMGMT_TRACE("<TL2Layer::%s> IND received", __func__);
        NotifyIndication(packet);
        return;
    }
    ClassifyConfirmation(packet, msgId);
}

bool TL2Layer::ReadMessageId(TRxPacket& packet, unsigned char& msgId) {
    if (IsProtectedBody(packet))
        return Handle_EncryptedPayload(packet, msgId);
    if (packet.MTYPE() == kEtherTypeHomePlugAv) {
        // Standard HomePlug AV messages carry no identifier of ours.
        std::lock_guard<std::mutex> lock(m_TransactionMutex);
        msgId = m_MessageId;
        return true;
    }
    TWireReader in(packet);
    msgId = in.ReadU8();
    if (!in.Ok()) {
        PLCMGMT_TRACE("<TL2Layer::%s> empty body of mmtype %.4x dropped: no message identifier", __func__,
                      packet.MMTYPE());
        return false;
    }
    packet.Extract_Header(kMessageIdOctets);
    return true;
}

bool TL2Layer::Handle_EncryptedPayload(TRxPacket& packet, unsigned char& msgId) {
    // length, then `length` bytes of identifier and payload, CRC, padding.
    TWireReader in(packet);
    const uint16_t length = in.ReadU16Le();
    if (!in.Ok() || length < kMessageIdOctets || in.Remaining() < static_cast<size_t>(length) + kCrcOctets) {
        PLCMGMT_TRACE("<TSTALayer::%s> pkt_len out of range: %d", __func__, length);
        return false;
    }
    const uint32_t computedCrc = Crc32(in.Current(), length);
    msgId = in.ReadU8();
    in.Skip(length - kMessageIdOctets);
    const uint32_t receivedCrc = in.ReadU32Le();

    const unsigned short payloadOctets = static_cast<unsigned short>(length - kMessageIdOctets);
    packet.Extract_Header(kLengthFieldOctets + kMessageIdOctets);
    packet.Extract_Trailer(static_cast<unsigned short>(packet.size() - payloadOctets));

    if (computedCrc == receivedCrc)
        return true;
    // A corrupted (or forged) indication is dropped, not delivered: its
    // subscribers would take the damaged bytes for the adapter's data.
    // Nothing waits for it, so the transaction in progress is left alone.
    if (isINDpkt(packet)) {
        PLCMGMT_TRACE("<TL2Layer::%s> indication of mmtype %.4x with bad CRC dropped", __func__, packet.MMTYPE());
        return false;
    }
    PLCMGMT_TRACE("<TL2Layer::%s> BAD_CRC_NOT_IND", __func__);
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    RejectResponse(STATE_BAD_CRC);
    return false;
}

void TL2Layer::ClassifyConfirmation(TRxPacket& packet, unsigned char msgId) {
    const unsigned short mmtype = packet.MMTYPE();
    std::lock_guard<std::mutex> lock(m_TransactionMutex);
    switch (MatchConfirmation(packet.MTYPE(), mmtype, msgId, m_RequestMTYPE, m_RequestMMTYPE, m_MessageId)) {
    case TConfirmationMatch::ERROR_CNF:
        PLCMGMT_TRACE("<TL2Layer::%s> ERRORCNF_RECV", __func__);
        AcceptResponse(packet, STATE_ERROR_CNF);
        break;
    case TConfirmationMatch::CNF:
        PLCMGMT_TRACE("<TL2Layer::%s> PROPERLY_CNF_RECV: mmtype:%.4x msg_id:%d", __func__, mmtype, msgId);
        AcceptResponse(packet, STATE_CNF_RECEIVED);
        break;
    case TConfirmationMatch::LATE_CNF:
        PLCMGMT_TRACE("<TL2Layer::%s> CNF_BAD_SEQUENCE msg_id anterior: mmtype:%.4x msg_id:%d", __func__, mmtype,
                      msgId);
        break;
    case TConfirmationMatch::OUT_OF_SEQUENCE:
        PLCMGMT_TRACE("<TL2Layer::%s> CNF_BAD_SEQUENCE msg_id: mmtype:%.4x msg_id:%d", __func__, mmtype, msgId);
        RejectResponse(STATE_BAD_SEQUENCE);
        break;
    case TConfirmationMatch::OTHER:
        PLCMGMT_TRACE("<TL2Layer::%s> Other CNF received or ERROR.CNF with bad seq num", __func__);
        break;
    }
}

// Caller holds m_TransactionMutex. Once a transaction is decided, later
// packets (duplicates, stray confirmations) can no longer change its outcome.
void TL2Layer::AcceptResponse(TRxPacket& packet, int state) {
    if (!m_AwaitingConfirmation) {
        PLCMGMT_TRACE("<TL2Layer::%s> no transaction waits: mmtype:%.4x dropped", __func__, packet.MMTYPE());
        return;
    }
    m_State = state;
    m_Response = packet;
    m_Response.SetSrcMAC(packet.GetSrcMAC());
    ++m_MessageId;
    m_AwaitingConfirmation = false;
    m_ResponseSignal.wake_up();
}

// Caller holds m_TransactionMutex. Wakes the transaction for an immediate
// retransmission.
void TL2Layer::RejectResponse(int state) {
    if (!m_AwaitingConfirmation) {
        PLCMGMT_TRACE("<TL2Layer::%s> no transaction waits: state %d not taken", __func__, state);
        return;
    }
    m_State = state;
    m_Response.reset();
    m_ResponseSignal.wake_up();
}

bool TL2Layer::isINDpkt(const TRxPacket& packet) const {
    return packet.HasMMTYPE() && IsIndication(packet.MMTYPE());
}

void TL2Layer::NotifyIndication(TRxPacket& packet) {
    if (!isINDpkt(packet))
        PLCMGMT_FATAL("%d", packet.HasMMTYPE() ? packet.MMTYPE() : -1);
    const unsigned short mmtype = packet.MMTYPE();

    std::unique_lock<std::mutex> lock(m_SubscriptionMutex);
    const uint64_t ticket = m_NextDispatchTicket++;
    m_RunningDispatches.insert(ticket);
    std::vector<uint64_t> due;
    for (const TSubscriptionEntry& entry : m_Subscriptions)
        if (entry.Subscription.MMTYPE == mmtype)
            due.push_back(entry.Serial);

    const bool wasDispatching = t_IsDispatching;
    t_IsDispatching = true;
    for (const uint64_t serial : due) {
        // A callback may have unsubscribed a later one; look each up afresh.
        tS_CArray_IND_subscription subscription{};
        if (!FindSubscription(serial, subscription))
            continue;
        lock.unlock();
        if (subscription.Callback != nullptr)
            subscription.Callback(packet.ptr(0), packet.size());
        else
            subscription.RichCallback(packet.ptr(0), packet.size(), packet.GetSrcMAC());
        lock.lock();
    }
    t_IsDispatching = wasDispatching;
    m_RunningDispatches.erase(ticket);
    m_DispatchFinished.notify_all();
}

bool TL2Layer::FindSubscription(uint64_t serial, tS_CArray_IND_subscription& out) {
    for (const TSubscriptionEntry& entry : m_Subscriptions)
        if (entry.Serial == serial) {
            out = entry.Subscription;
            return true;
        }
    return false;
}

void TL2Layer::Subscribe(TIndicationCallback callback, unsigned short mmtype) {
    PLCMGMT_TRACE("<TL2Layer::%s>", "Subscribe");
    if (callback != nullptr)
        AddSubscription({mmtype, callback, nullptr});
}

void TL2Layer::SubscribeRich(TRichIndicationCallback callback) {
    PLCMGMT_TRACE("<TL2Layer::%s>", "SubscribeRich");
    if (callback != nullptr)
        AddSubscription({kMmtypeChannelMonitorInd, nullptr, callback});
}

bool TL2Layer::Unsubscribe(TIndicationCallback callback) {
    // A null callback would match every rich subscription.
    if (callback == nullptr)
        return true;
    return RemoveSubscriptions([callback](const tS_CArray_IND_subscription& s) { return s.Callback == callback; });
}

bool TL2Layer::UnsubscribeRich(TRichIndicationCallback callback) {
    if (callback == nullptr)
        return true;
    return RemoveSubscriptions(
        [callback](const tS_CArray_IND_subscription& s) { return s.RichCallback == callback; });
}

bool TL2Layer::IsDispatchingOnThisThread() {
    return t_IsDispatching;
}

void TL2Layer::AddSubscription(const tS_CArray_IND_subscription& subscription) {
    std::lock_guard<std::mutex> lock(m_SubscriptionMutex);
    m_Subscriptions.push_back({m_NextSubscriptionSerial++, subscription});
}

template <typename Predicate>
bool TL2Layer::RemoveSubscriptions(Predicate isToBeRemoved) {
    std::unique_lock<std::mutex> lock(m_SubscriptionMutex);
    m_Subscriptions.remove_if([&](const TSubscriptionEntry& entry) { return isToBeRemoved(entry.Subscription); });
    // From inside a callback the running dispatch is this thread's own; it
    // looks every entry up before calling it, so it skips the removed ones.
    if (t_IsDispatching)
        return true;
    // A dispatch that started before the removal may be inside the callback
    // right now: wait for it, but not for dispatches that start later, and
    // not for ever: the packet it delivers belongs to the dispatch, not to
    // us, so giving up leaves nothing dangling on our side.
    const uint64_t removedBefore = m_NextDispatchTicket;
    const bool finished = m_DispatchFinished.wait_for(lock, std::chrono::milliseconds(UNSUBSCRIBE_WAIT_MS), [&] {
        return m_RunningDispatches.empty() || *m_RunningDispatches.begin() >= removedBefore;
    });
    if (!finished)
        PLCMGMT_TRACE("<TL2Layer::%s> a callback still runs after %u ms: no longer waited for", __func__,
                      UNSUBSCRIBE_WAIT_MS);
    return finished;
}
