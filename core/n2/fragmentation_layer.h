#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "n2/export.h"
#include "n2/protocol_layer.h"
#include "n2/protocol_packet.h"
#include "n2/timed_wait.h"

// Whole seconds on a clock that only moves forward; the time between two
// fragments of one message is measured on it.
using SecondsClock = long long (*)();

// The layer right above the raw device. On the way out it adds the management
// header (MMV, MMTYPE, fragmentation field, OUI) and splits bodies that do not
// fit one Ethernet frame. On the way in it strips and checks the header,
// reassembles fragmented channel-monitor indications and passes the packets
// up in arrival order. Indications, and packets that arrive while others
// wait, are queued by the capture threads for the layer's own receive
// thread, so a slow subscriber never stalls a capture loop; a confirmation
// with nothing before it goes up on the capture thread at once.
class PLCMGMT_API TFragmentationLayer : public IProtocolLayer {
public:
    static constexpr unsigned char OUI_LENGTH = 3;
    // Written into every header built here; the raw device puts the packet's
    // own MMV over it.
    static constexpr unsigned char MMV_HPAV_1_1 = 1;
    // MMV, MMTYPE, fragmentation field and OUI of a single frame or first fragment.
    static constexpr unsigned short HEADER_LENGTH = 8;
    static constexpr unsigned short ETH_BODY_LENGTH = 1500;
    static constexpr unsigned short MAX_PACKET_SIZE = ETH_BODY_LENGTH - HEADER_LENGTH;
    // Seconds allowed between two fragments of one message.
    static constexpr int REASSEMBLY_TIMEOUT = 2;
    static constexpr unsigned int CORVO_OUI = 0x001F84;
    // The fragment byte numbers fragments and counts them in four bits each.
    static constexpr size_t MAX_FRAGMENTS = 16;

    // A channel-monitor indication being reassembled, kept under its
    // sender's address and FMSN.
    struct tS_FragmentData {
        unsigned char CountNibble;         // number of fragments - 1
        unsigned char LastFragmentNumber;  // of the last fragment accepted
        TRxPacket Packet;                  // the bodies received so far, in order
        long long TimeSeconds;             // when the last fragment was accepted
    };

    static TFragmentationLayer* GetInstance();
    // Stops and joins the receive thread; packets still queued are freed.
    static void Destroy();

    // Caller's thread: sends the body as one frame, or as up to MAX_FRAGMENTS
    // fragments. A body that needs more fragments than the header can number
    // is dropped here; senders ask FragmentsNeeded first and refuse it.
    void Transmit(TTxPacket& packet) override;
    // Capture threads: passes a confirmation up at once when nothing is
    // queued before it; queues a copy of any other packet for the receive
    // thread. The queue holds at most MAX_QUEUED_PACKETS; when it is full the oldest
    // queued indication makes room (or, with none queued, an arriving
    // indication is dropped), so a flood of indications never pushes out a
    // confirmation. Only when the queue holds nothing but other packets does
    // the oldest of them go. Every packet dropped is counted.
    void Handle_Receive(TRxPacket& packet) override;

    // Captured frames are at most 1518 bytes long, so the count bounds the
    // memory as well (about 1.5 MB): room for several seconds of the
    // largest channel-monitor bursts, while a receive thread held up by a
    // slow subscriber no longer lets the process grow without limit.
    static constexpr size_t MAX_QUEUED_PACKETS = 1024;

    // From now on channel-monitor and core-dump indications, which the raw
    // device takes from any station, are queued only from the stations
    // given to AddKnownStation. Until then (a layer used on its own) every
    // source is accepted.
    void RestrictIndicationSources();
    void AddKnownStation(const unsigned char* mac);

    struct TReceiveQueueCounters {
        uint64_t DroppedForRoom = 0;           // pushed out of, or refused by, the full queue
        uint64_t DroppedUnknownStation = 0;    // indications from a station nobody selected
    };
    TReceiveQueueCounters ReceiveQueueCounters() const;
    size_t QueuedPackets() const;
    // A caller's thread waiting for a confirmation takes the next queued
    // packet itself, when it is no indication and the receive thread is not
    // passing one up: one thread less between the capture and the caller.
    bool PassUpWaitingPacket() override;

    // Receive thread: strips and checks the management header of one packet
    // and passes it (or, after its last fragment, the reassembled message) up.
    // Packets too short for their header are dropped. Safe to call directly
    // from another thread as well.
    void ProcessQueuedPacket(TRxPacket& packet);

    // Prepends OUI (when first is nonzero), fmi and MMTYPE (little-endian)
    // and MMV_HPAV_1_1.
    static void Add_Header(TTxPacket& packet, unsigned short fmi, unsigned char first);
    // Body sizes of the fragments of a body of size octets.
    static void CalcFragmentsSize(unsigned short size, std::vector<unsigned short>& sizes);
    // How many frames a body of bodyOctets (as this layer gets it, below the
    // L2 and encryption layers) goes out in: 1 when it fits one frame. Bodies
    // beyond what a packet can hold count as more than MAX_FRAGMENTS.
    static size_t FragmentsNeeded(size_t bodyOctets);
    // Sends the length octets at offset of message as fragment fragmentNumber
    // of countNibble + 1 under the current FMSN, and advances fragmentNumber.
    void FragmentHandler(unsigned short length, unsigned char countNibble, unsigned char& fragmentNumber,
                         TTxPacket& message, unsigned short offset);
    // Removes the OUI from the front of the body; true when it is CORVO_OUI.
    // A body shorter than the OUI is left alone and fails the check.
    static bool CheckOUI(TRxPacket& packet);

    // Replaces the reassembly clock (null restores the monotonic clock), so
    // that late fragments can be tested without waiting.
    void SetClock(SecondsClock clock);
    // Messages whose reassembly has started and not yet ended.
    size_t PendingReassemblies() const;

private:
    TFragmentationLayer();
    ~TFragmentationLayer() override;
    friend class TSingletonAccess;

    bool start_transmitter_thread();
    static void* Thread_EntryPoint(void* layer);
    void RunReceiveLoop();
    // Takes the next queued packet and passes it up; false when there was
    // none (or, for a caller's thread, none it may take).
    bool PassUpQueuedPacket(bool isCallerThread);
    // Passes packet up on this thread if that keeps the order: nothing is
    // queued and no other thread is passing a packet up. False otherwise.
    bool PassUpUnqueued(TRxPacket& packet);
    // With m_PassUpMutex held.
    void PassUpInTurn(TRxPacket& packet);

    void AcceptSingleFrame(TRxPacket& packet, unsigned short mmtype, unsigned char mmv);
    // The fragment carries its MMTYPE, which the reassembled message gets.
    void ReassembleFragment(TRxPacket& fragment, unsigned char mmv, unsigned char fragmentByte, unsigned char fmsn);
    // With m_ReassemblyMutex held.
    void PurgeStaleReassemblies(long long now);
    void PassUp(TRxPacket& packet);
    void PassDown(TTxPacket& packet);

    std::atomic<bool> m_Stop{false};
    unsigned char m_SequenceCounter = 0;  // FMSN of the last fragmented message sent

    // Each station numbers its messages on its own: two stations may use the
    // same FMSN at the same time.
    using TReassemblyKey = std::pair<std::array<unsigned char, TRxPacket::MAC_SIZE>, unsigned char>;

    mutable std::mutex m_ReassemblyMutex;
    std::map<TReassemblyKey, tS_FragmentData> m_ReassemblyMap;
    std::atomic<SecondsClock> m_Clock;

    bool IsFromUnknownStation(const TRxPacket& packet, unsigned short mmtype) const;
    // With m_QueueMutex held: false when the packet itself is dropped.
    bool MakeRoomFor(bool isIndication);

    pthread_t m_Thread{};
    // Held while a packet goes up, from taking it off the queue (or finding
    // the queue empty) on, by the receive thread, a waiting caller or a
    // capture thread: packets go up one at a time, in arrival order.
    std::mutex m_PassUpMutex;

    // Guarded by m_QueueMutex. The semaphore is posted once for every
    // packet that makes the queue longer; a packet a caller took leaves a
    // post that finds the queue empty.
    struct TQueuedPacket {
        TRxPacket Packet;
        bool IsIndication;
    };
    std::deque<TQueuedPacket> m_Queue;
    TReceiveQueueCounters m_QueueCounters;
    mutable std::mutex m_QueueMutex;

    mutable std::mutex m_StationsMutex;
    bool m_IsIndicationSourceRestricted = false;
    std::set<std::array<unsigned char, 6>> m_KnownStations;
    TTimedWait m_QueueSignal;  // one post per packet that made the queue longer, one more to stop

    static TFragmentationLayer* m_Instance;
};
