#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>

#include "n2/export.h"
#include "n2/protocol_layer.h"
#include "n2/timed_wait.h"
#include "plcmgmt/types.h"

// Fills cnf from the body of an error confirmation. Returns false, with the
// fields that did not fit left at zero, when the body is shorter than the
// four bytes of the record. cnf must not be null.
PLCMGMT_API bool SetErrorCNFStruct(tS_APL2C_ERROR_CNF* cnf, const TRxPacket& errorCnf);

// The top layer of the stack. It turns the exchange of frames into
// request/confirmation transactions: every request carries a one-byte
// message identifier, is padded (and, with MMV 1, protected by a length and
// a CRC), sent, and sent again when no matching confirmation arrives within
// the request's time-out. Indications are handed to subscribed callbacks.
//
// Threads: Transmit and Get_Response_Message run on the caller's thread, one
// transaction at a time. Handle_Receive runs on the receive thread of the
// layer below (serialised by the receive mutex) and so do the callbacks; a
// confirmation may instead come up on the caller's thread while Transmit
// waits for it, never an indication.
// Subscribe and Unsubscribe may be called from any thread, also from inside
// a callback. AbortTransactions may be called from any thread while a
// transaction runs.
class PLCMGMT_API TL2Layer : public IProtocolLayer {
public:
    using TIndicationCallback = void (*)(unsigned char* data, unsigned short len);
    using TRichIndicationCallback = void (*)(unsigned char* data, unsigned short len, unsigned char* srcMac);

    // Exactly one of the two callbacks is set.
    struct tS_CArray_IND_subscription {
        unsigned short MMTYPE;
        TIndicationCallback Callback;
        TRichIndicationCallback RichCallback;
    };

    // Transaction states.
    static const int STATE_BAD_CRC = 0;        // an encrypted confirmation failed its CRC
    static const int STATE_CNF_RECEIVED = 1;   // the matching confirmation arrived
    static const int STATE_BAD_SEQUENCE = 2;   // a confirmation with an unrelated identifier
    static const int STATE_ERROR_CNF = 3;      // the adapter's error confirmation arrived
    static const int STATE_FAILED = 4;         // no valid confirmation (yet, or after all attempts)

    // Bodies shorter than this are zero-padded: a frame has at least 60 bytes.
    static const unsigned short MIN_BODY_LENGTH = 38;

    static TL2Layer* GetInstance();
    static void Destroy();

    // Runs one transaction: returns when a confirmation or error confirmation
    // matched, or after the request's last attempt. The request is modified
    // (identifier, padding); each attempt sends a copy of it.
    void Transmit(TTxPacket& request) override;
    void Handle_Receive(TRxPacket& packet) override;

    // Ends the transaction in progress at once, and every later one before
    // it sends anything, as failed (no confirmation): the layer is about to
    // be destroyed and no caller may stay inside it. Irreversible.
    void AbortTransactions();

    // The outcome of the last transaction: true with the confirmation or the
    // error confirmation in out; false when none arrived (out then holds
    // nothing the caller may read).
    bool Get_Response_Message(TRxPacket& out);

    // Zero bytes up to MIN_BODY_LENGTH.
    void Padding(TTxPacket& request);
    // length (16 bits LE), body, CRC-32 (LE), then 16 to 31 random bytes so
    // that the whole is a multiple of 16 and at least 16 bytes longer than
    // the length, CRC and body. The cipher below needs whole blocks.
    void CRCAndPadding(TTxPacket& request);
    // Checks and strips the length, identifier, CRC and padding of a
    // decrypted body. Returns false when the packet is to be dropped; on
    // true msgId holds the identifier and the body exactly the payload.
    bool Handle_EncryptedPayload(TRxPacket& packet, unsigned char& msgId);
    // True for the indication types of the message table, which this layer
    // dispatches.
    bool isINDpkt(const TRxPacket& packet) const;
    // Calls every subscription for the packet's type, in the order they were
    // added. The body is valid only during the call (data may be null when
    // len is 0). A packet of a type that is not an indication is a fatal
    // error.
    void NotifyIndication(TRxPacket& packet);

    // A null callback is not recorded.
    void Subscribe(TIndicationCallback callback, unsigned short mmtype);
    // Rich subscriptions exist for channel-monitor indications only.
    void SubscribeRich(TRichIndicationCallback callback);
    // Remove every subscription of the callback; it is not called again for
    // indications that arrive later. A call of it that is running on
    // another thread is waited for, but at most UNSUBSCRIBE_WAIT_MS: a
    // callback that blocks (on a full pipe, say) must not hang the caller.
    // True when every dispatch that was under way at the removal has ended;
    // false when one still runs after the limit (it may be inside this very
    // callback: whatever the callback uses must then stay valid until it
    // returns). Called from inside a callback they do not wait for it and
    // return true.
    bool Unsubscribe(TIndicationCallback callback);
    bool UnsubscribeRich(TRichIndicationCallback callback);
    static constexpr unsigned int UNSUBSCRIBE_WAIT_MS = 1000;

    // True on the thread that is running subscriber callbacks right now.
    static bool IsDispatchingOnThisThread();

private:
    TL2Layer();
    ~TL2Layer() override;
    friend class TSingletonAccess;

    struct TSubscriptionEntry {
        uint64_t Serial;
        tS_CArray_IND_subscription Subscription;
    };

    unsigned char BeginTransaction(unsigned short requestMmtype, unsigned short requestMtype);
    bool HasTransactionSucceeded();
    bool IsAborted();
    void EndTransaction();
    bool ReadMessageId(TRxPacket& packet, unsigned char& msgId);
    void ClassifyConfirmation(TRxPacket& packet, unsigned char msgId);
    void AcceptResponse(TRxPacket& packet, int state);
    void RejectResponse(int state);
    void AddSubscription(const tS_CArray_IND_subscription& subscription);
    template <typename Predicate>
    bool RemoveSubscriptions(Predicate isToBeRemoved);
    bool FindSubscription(uint64_t serial, tS_CArray_IND_subscription& out);

    TTimedWait m_ResponseSignal;

    // Guarded by m_TransactionMutex: shared between the caller's thread and
    // the receive thread. Held only for short moments, never while sending,
    // waiting or running callbacks.
    std::mutex m_TransactionMutex;
    int m_State = STATE_FAILED;
    unsigned char m_MessageId = 1;
    unsigned short m_RequestMMTYPE = 0;
    unsigned short m_RequestMTYPE = kEtherTypeVendorMme;
    TRxPacket m_Response;
    // True while a transaction waits and no confirmation has decided it:
    // only then may a received packet change its state.
    bool m_AwaitingConfirmation = false;
    // Set by AbortTransactions: no transaction sends or waits any more.
    bool m_Aborted = false;

    // Held for the whole of Handle_Receive, callbacks included.
    std::mutex m_ReceiveMutex;

    // Guarded by m_SubscriptionMutex, which is never held while a callback runs.
    std::mutex m_SubscriptionMutex;
    std::condition_variable m_DispatchFinished;
    std::list<TSubscriptionEntry> m_Subscriptions;
    uint64_t m_NextSubscriptionSerial = 0;
    uint64_t m_NextDispatchTicket = 0;
    std::set<uint64_t> m_RunningDispatches;

    static TL2Layer* m_Instance;
};
