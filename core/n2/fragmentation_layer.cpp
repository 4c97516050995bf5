#include "n2/fragmentation_layer.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "n2/log.h"
#include "n2/singleton.h"
#include "n2/wire_reader.h"

TFragmentationLayer* TFragmentationLayer::m_Instance = nullptr;

namespace {

// MMV, MMTYPE and the two octets of the fragmentation field. Later fragments
// carry no OUI, so their body starts right after these.
constexpr unsigned short kFragmentFieldHeaderLength = 5;
constexpr unsigned short kLaterFragmentMaxBody = TFragmentationLayer::ETH_BODY_LENGTH - kFragmentFieldHeaderLength;
// The minimum Ethernet payload of 46 octets less the header of a later fragment.
constexpr unsigned short kLastFragmentMinBody = 46 - kFragmentFieldHeaderLength;
// How often an idle receive thread looks for reassemblies that ran out of time.
constexpr unsigned int kIdlePurgeIntervalMs = 1000;

// Set while this thread passes a packet up: a transaction started from a
// subscriber callback must not take the next packet ahead of the one whose
// callbacks are running.
thread_local bool t_IsPassingUp = false;

// The messages adapters send on their own. Only they may be dropped to
// make room in the receive queue.
bool IsIndicationType(unsigned short mtype, unsigned short mmtype) {
    return mtype == kEtherTypeVendorMme && IsIndication(mmtype);
}

long long MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}

}  // namespace

TFragmentationLayer* TFragmentationLayer::GetInstance() {
    return TSingletonAccess::GetOrCreate(m_Instance);
}

void TFragmentationLayer::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

TFragmentationLayer::TFragmentationLayer() : m_Clock(&MonotonicSeconds) {
    if (!start_transmitter_thread())
        PLCMGMT_FATAL("starting thread");
}

TFragmentationLayer::~TFragmentationLayer() {
    m_Stop = true;
    m_QueueSignal.wake_up();
    pthread_join(m_Thread, nullptr);
}

bool TFragmentationLayer::start_transmitter_thread() {
    return pthread_create(&m_Thread, nullptr, &TFragmentationLayer::Thread_EntryPoint, this) == 0;
}

void* TFragmentationLayer::Thread_EntryPoint(void* layer) {
    static_cast<TFragmentationLayer*>(layer)->RunReceiveLoop();
    return nullptr;
}

void TFragmentationLayer::RunReceiveLoop() {
    for (;;) {
        if (!m_QueueSignal.wait(kIdlePurgeIntervalMs)) {
            // A message whose later fragments never come would otherwise
            // stay until its FMSN is used again.
            std::lock_guard<std::mutex> lock(m_ReassemblyMutex);
            PurgeStaleReassemblies(m_Clock.load()());
            continue;
        }
        if (m_Stop)
            return;
        PassUpQueuedPacket(false);
    }
}

bool TFragmentationLayer::PassUpWaitingPacket() {
    return !t_IsPassingUp && PassUpQueuedPacket(true);
}

bool TFragmentationLayer::PassUpQueuedPacket(bool isCallerThread) {
    std::unique_lock<std::mutex> passingUp(m_PassUpMutex, std::defer_lock);
    if (!isCallerThread)
        passingUp.lock();
    else if (!passingUp.try_lock())
        return false;
    std::optional<TRxPacket> packet;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        // Indications go up on the receive thread only: their subscribers'
        // callbacks run there.
        if (m_Queue.empty() || (isCallerThread && m_Queue.front().IsIndication))
            return false;
        packet.emplace(std::move(m_Queue.front().Packet));
        m_Queue.pop_front();
    }
    PassUpInTurn(*packet);
    return true;
}

bool TFragmentationLayer::PassUpUnqueued(TRxPacket& packet) {
    if (t_IsPassingUp)
        return false;
    std::unique_lock<std::mutex> passingUp(m_PassUpMutex, std::try_to_lock);
    if (!passingUp.owns_lock())
        return false;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (!m_Queue.empty())
            return false;
    }
    PassUpInTurn(packet);
    return true;
}

void TFragmentationLayer::PassUpInTurn(TRxPacket& packet) {
    t_IsPassingUp = true;
    ProcessQueuedPacket(packet);
    t_IsPassingUp = false;
}

void TFragmentationLayer::SetClock(SecondsClock clock) {
    m_Clock = clock != nullptr ? clock : &MonotonicSeconds;
}

size_t TFragmentationLayer::PendingReassemblies() const {
    std::lock_guard<std::mutex> lock(m_ReassemblyMutex);
    return m_ReassemblyMap.size();
}

void TFragmentationLayer::PassUp(TRxPacket& packet) {
    if (Get_Upper_Layer() == nullptr) {
        PLCMGMT_TRACE("<TFragmentationLayer::%s> no upper layer: packet dropped", __func__);
        return;
    }
    Get_Upper_Layer()->Handle_Receive(packet);
}

void TFragmentationLayer::PassDown(TTxPacket& packet) {
    if (Get_Lower_Layer() == nullptr) {
        PLCMGMT_TRACE("<TFragmentationLayer::%s> no lower layer: packet dropped", __func__);
        return;
    }
    Get_Lower_Layer()->Transmit(packet);
}

void TFragmentationLayer::Add_Header(TTxPacket& packet, unsigned short fmi, unsigned char first) {
    if (first != 0) {
        // The OUI travels in network order, unlike the fields before it.
        packet.Add_Header(static_cast<unsigned char>(CORVO_OUI));
        packet.Add_Header(static_cast<unsigned char>(CORVO_OUI >> 8));
        packet.Add_Header(static_cast<unsigned char>(CORVO_OUI >> 16));
    }
    packet.Add_Header(fmi);
    packet.Add_Header(packet.MMTYPE());
    packet.Add_Header(MMV_HPAV_1_1);
}

void TFragmentationLayer::CalcFragmentsSize(unsigned short size, std::vector<unsigned short>& sizes) {
    sizes.clear();
    if (size <= MAX_PACKET_SIZE) {
        sizes.push_back(size);
        return;
    }
    // The first fragment carries the OUI and holds 1492 octets, later ones
    // 1495; no last fragment may be shorter than the minimum Ethernet payload
    // allows, so a short remainder borrows from the fragment before it.
    if (size <= MAX_PACKET_SIZE + kLastFragmentMinBody) {
        sizes.push_back(size - kLastFragmentMinBody);
        sizes.push_back(kLastFragmentMinBody);
        return;
    }
    sizes.push_back(MAX_PACKET_SIZE);
    unsigned short remaining = size - MAX_PACKET_SIZE;
    while (remaining > kLaterFragmentMaxBody) {
        if (remaining - kLaterFragmentMaxBody <= kLastFragmentMinBody) {
            sizes.push_back(remaining - kLastFragmentMinBody);
            sizes.push_back(kLastFragmentMinBody);
            return;
        }
        sizes.push_back(kLaterFragmentMaxBody);
        remaining -= kLaterFragmentMaxBody;
    }
    sizes.push_back(remaining);
}

size_t TFragmentationLayer::FragmentsNeeded(size_t bodyOctets) {
    if (bodyOctets > TOctetStream::MAX_SIZE)
        return MAX_FRAGMENTS + 1;
    std::vector<unsigned short> sizes;
    CalcFragmentsSize(static_cast<unsigned short>(bodyOctets), sizes);
    return sizes.size();
}

void TFragmentationLayer::FragmentHandler(unsigned short length, unsigned char countNibble,
                                          unsigned char& fragmentNumber, TTxPacket& message,
                                          unsigned short offset) {
    PLCMGMT_ASSERT(offset + length <= message.size());
    TTxPacket fragment(message.MMTYPE(), message.MTYPE(), TOctetStream(message.ptr(offset), length));
    // Sent little-endian: the FMSN goes first, the fragment byte second.
    const unsigned short fmi =
        static_cast<unsigned short>(((countNibble * 16 + fragmentNumber) << 8) + m_SequenceCounter);
    PLCMGMT_TRACE("size: %d  n_fragments: %d  fragment_number:%d FMI:%.2x\n", length, countNibble, fragmentNumber,
                  fmi);
    Add_Header(fragment, fmi, fragmentNumber == 0);
    ++fragmentNumber;
    PassDown(fragment);
}

void TFragmentationLayer::Transmit(TTxPacket& packet) {
    if (packet.size() <= MAX_PACKET_SIZE) {
        Add_Header(packet, 0, 1);
        PassDown(packet);
        return;
    }
    PLCMGMT_TRACE("Fragmenting before transmit (pkt_size: %d)", packet.size());
    std::vector<unsigned short> sizes;
    CalcFragmentsSize(packet.size(), sizes);
    if (sizes.size() > MAX_FRAGMENTS) {
        // The count nibble would overflow into the fragment number and the
        // adapter would receive garbled fragments; send nothing instead.
        PLCMGMT_TRACE("<TFragmentationLayer::%s> a body of %d octets needs %zu fragments, at most %zu fit: dropped",
                      __func__, packet.size(), sizes.size(), MAX_FRAGMENTS);
        return;
    }
    ++m_SequenceCounter;
    const unsigned char countNibble = static_cast<unsigned char>(sizes.size() - 1);
    unsigned char fragmentNumber = 0;
    unsigned short offset = 0;
    for (const unsigned short length : sizes) {
        FragmentHandler(length, countNibble, fragmentNumber, packet, offset);
        offset += length;
    }
}

void TFragmentationLayer::Handle_Receive(TRxPacket& packet) {
    TWireReader header(packet);
    header.Skip(1);  // MMV
    const unsigned short mmtype = header.ReadU16Le();
    // Discovery replies are collected by discovery itself, not by the stack.
    // A packet too short to tell is queued and dropped by the receive thread.
    if (header.Ok() && MessageTypeOf(mmtype).isCollectedByDiscovery)
        return;
    const bool isIndication = header.Ok() && IsIndicationType(packet.MTYPE(), mmtype);
    if (isIndication && IsFromUnknownStation(packet, mmtype)) {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        ++m_QueueCounters.DroppedUnknownStation;
        return;
    }
    // A confirmation with nothing queued before it goes up at once, on this
    // thread: handing it to another thread costs more than its checks and
    // decryption. Indications always take the queue, so that their
    // callbacks run on the receive thread and never hold up a capture loop.
    if (!isIndication && PassUpUnqueued(packet))
        return;
    bool isQueueLonger = false;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        const size_t before = m_Queue.size();
        if (MakeRoomFor(isIndication))
            m_Queue.push_back({packet, isIndication});
        isQueueLonger = m_Queue.size() > before;
    }
    if (isQueueLonger)
        m_QueueSignal.wake_up();
}

bool TFragmentationLayer::MakeRoomFor(bool isIndication) {
    if (m_Queue.size() < MAX_QUEUED_PACKETS)
        return true;
    ++m_QueueCounters.DroppedForRoom;
    // Indications go first, oldest first: a confirmation that a transaction
    // waits for must not be pushed out by a flood of them.
    for (auto queued = m_Queue.begin(); queued != m_Queue.end(); ++queued)
        if (queued->IsIndication) {
            m_Queue.erase(queued);
            return true;
        }
    if (isIndication)
        return false;
    m_Queue.pop_front();
    return true;
}

bool TFragmentationLayer::IsFromUnknownStation(const TRxPacket& packet, unsigned short mmtype) const {
    // Only these are taken from any station further down; every other
    // packet has already been checked against the selected station.
    if (!MessageTypeOf(mmtype).isTakenFromAnyStation)
        return false;
    std::array<unsigned char, 6> source{};
    std::copy(packet.GetSrcMAC(), packet.GetSrcMAC() + source.size(), source.begin());
    std::lock_guard<std::mutex> lock(m_StationsMutex);
    return m_IsIndicationSourceRestricted && m_KnownStations.count(source) == 0;
}

void TFragmentationLayer::RestrictIndicationSources() {
    std::lock_guard<std::mutex> lock(m_StationsMutex);
    m_IsIndicationSourceRestricted = true;
}

void TFragmentationLayer::AddKnownStation(const unsigned char* mac) {
    std::array<unsigned char, 6> station{};
    std::copy(mac, mac + station.size(), station.begin());
    std::lock_guard<std::mutex> lock(m_StationsMutex);
    m_KnownStations.insert(station);
}

TFragmentationLayer::TReceiveQueueCounters TFragmentationLayer::ReceiveQueueCounters() const {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_QueueCounters;
}

size_t TFragmentationLayer::QueuedPackets() const {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Queue.size();
}

bool TFragmentationLayer::CheckOUI(TRxPacket& packet) {
    // The OUI is in network order: its first two octets are the high ones.
    TWireReader in(packet);
    const uint32_t high = in.ReadU16Be();
    const uint32_t low = in.ReadU8();
    const uint32_t received = high << 8 | low;
    if (!in.Ok()) {
        PLCMGMT_TRACE("<TFragmentationLayer::%s> body of %d octets holds no OUI", __func__, packet.size());
        return false;
    }
    packet.Extract_Header(OUI_LENGTH);
    return received == CORVO_OUI;
}

void TFragmentationLayer::ProcessQueuedPacket(TRxPacket& packet) {
    TWireReader header(packet);
    const unsigned char mmv = header.ReadU8();
    const unsigned short mmtype = header.ReadU16Le();
    // Received frames carry the fragment byte first and the FMSN second, the
    // other way round from the frames we send.
    const unsigned char fragmentByte = header.ReadU8();
    const unsigned char fmsn = header.ReadU8();
    if (!header.Ok()) {
        PLCMGMT_TRACE("<TFragmentationLayer::%s> packet of %d octets is shorter than its %d-octet header: dropped",
                      __func__, packet.size(), kFragmentFieldHeaderLength);
        return;
    }
    packet.Extract_Header(kFragmentFieldHeaderLength);

    if (packet.MTYPE() == kEtherTypeHomePlugAv) {
        // HomePlug AV messages carry no OUI and are never encrypted.
        PLCMGMT_TRACE("<TFragmentationLayer::%s> Process HPAV MM", __func__);
        packet.Encrypted(0);
        packet.MMTYPE(mmtype);
        packet.MMV(mmv);
        PassUp(packet);
        return;
    }
    if (fragmentByte == 0) {
        AcceptSingleFrame(packet, mmtype, mmv);
        return;
    }
    // Fragments of any other type are dropped.
    if (!MessageTypeOf(mmtype).isReassembled)
        return;
    packet.MMTYPE(mmtype);
    ReassembleFragment(packet, mmv, fragmentByte, fmsn);
}

void TFragmentationLayer::AcceptSingleFrame(TRxPacket& packet, unsigned short mmtype, unsigned char mmv) {
    PLCMGMT_TRACE("<TFragmentationLayer::%s> A single packet has arrived. MMTYPE=%x", __func__, mmtype);
    if (!CheckOUI(packet)) {
        PLCMGMT_TRACE("OUI received is not correct\n");
        return;
    }
    packet.MMTYPE(mmtype);
    packet.MMV(mmv);
    PassUp(packet);
}

void TFragmentationLayer::PurgeStaleReassemblies(long long now) {
    for (auto entry = m_ReassemblyMap.begin(); entry != m_ReassemblyMap.end();) {
        if (now - entry->second.TimeSeconds > REASSEMBLY_TIMEOUT) {
            PLCMGMT_TRACE("Reception in 'out-of-time': Discard fragment");
            PLCMGMT_TRACE("\t fmsn: %d", entry->first.second);
            entry = m_ReassemblyMap.erase(entry);
        } else {
            ++entry;
        }
    }
}

void TFragmentationLayer::ReassembleFragment(TRxPacket& fragment, unsigned char mmv, unsigned char fragmentByte,
                                             unsigned char fmsn) {
    const unsigned char countNibble = fragmentByte >> 4;
    const unsigned char fragmentNumber = fragmentByte & 0x0F;
    PLCMGMT_TRACE("A fragment has arrived");
    PLCMGMT_TRACE("FMI: %.2x", fragmentByte);
    PLCMGMT_TRACE("FMSN: %.2x", fmsn);
    PLCMGMT_TRACE("\t n_fragments: %d", countNibble);
    PLCMGMT_TRACE("\t fragment_number: %d", fragmentNumber);
    PLCMGMT_TRACE("\t fmsn: %d", fmsn);

    std::optional<TRxPacket> complete;
    {
        std::lock_guard<std::mutex> lock(m_ReassemblyMutex);
        const long long now = m_Clock.load()();
        // A message that ran out of time is gone before the lookup, so a late
        // fragment finds nothing, and a new message that reuses its FMSN
        // starts afresh instead of being discarded with it.
        PurgeStaleReassemblies(now);

        TReassemblyKey key{{}, fmsn};
        std::copy_n(fragment.GetSrcMAC(), TRxPacket::MAC_SIZE, key.first.begin());
        const auto entry = m_ReassemblyMap.find(key);
        if (entry == m_ReassemblyMap.end()) {
            if (fragmentNumber != 0) {
                PLCMGMT_TRACE("Reception in 'out-of-order': Discard fragment");
                return;
            }
            PLCMGMT_TRACE("It is the first fragment");
            if (!CheckOUI(fragment)) {
                PLCMGMT_TRACE("OUI received is not correct\n");
                return;
            }
            PLCMGMT_TRACE("Add fragment to the map [fmsn: %d]", fmsn);
            m_ReassemblyMap.emplace(key, tS_FragmentData{countNibble, 0, fragment, now});
            return;
        }

        PLCMGMT_TRACE("waiting for more fragments");
        tS_FragmentData& message = entry->second;
        if (countNibble != message.CountNibble || fragmentNumber != message.LastFragmentNumber + 1) {
            PLCMGMT_TRACE("Reception in 'out-of-order': Discard fragment");
            m_ReassemblyMap.erase(entry);
            return;
        }
        if (message.Packet.size() + fragment.size() > TOctetStream::MAX_SIZE) {
            PLCMGMT_TRACE("<TFragmentationLayer::%s> message of fmsn %d outgrows %u octets: discarded", __func__,
                          fmsn, TOctetStream::MAX_SIZE);
            m_ReassemblyMap.erase(entry);
            return;
        }
        PLCMGMT_TRACE("Fragment received properly");
        message.Packet.Add_Fragment(fragment);
        if (fragmentNumber != countNibble) {
            PLCMGMT_TRACE("update fragment number received to %d", fragmentNumber);
            message.LastFragmentNumber = fragmentNumber;
            message.TimeSeconds = now;
            return;
        }
        PLCMGMT_TRACE("It is the last fragment");
        complete.emplace(message.Packet);
        m_ReassemblyMap.erase(entry);
    }
    // Passed up outside the lock: the layers above may take their time.
    complete->MMTYPE(fragment.MMTYPE());
    complete->MMV(mmv);
    complete->SetSrcMAC(fragment.GetSrcMAC());
    PassUp(*complete);
}
