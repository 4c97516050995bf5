/*
 * Tests for TFragmentationLayer: how it splits outgoing bodies into numbered fragments, strips
 * headers from received frames and reassembles fragments by FMSN and source station, and how it
 * times out stale reassemblies against a settable clock. They also cover its receive queue and
 * thread, which packets the queue drops when full, and the restriction of indications to known
 * stations. Each fixture test takes the singleton from GetInstance, puts recording layers below
 * and above it and installs FakeNow; TearDown destroys the singleton so the next test starts
 * empty. Frames fed through ProcessQueuedPacket are handled on the test thread, while frames given
 * to Handle_Receive may go through the queue, so those tests wait on condition variables before
 * checking.
 */
#include "n2/fragmentation_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Source of most received packets; the source-restriction test registers it as the one known
// station.
const unsigned char kStationMac[6] = {0x00, 0x0B, 0x5D, 0x10, 0x20, 0x30};
// A second sender, used to show that reassembly keeps messages of different stations apart and
// that restricted indications from unknown stations are dropped.
const unsigned char kOtherStationMac[6] = {0x00, 0x0B, 0x5D, 0x40, 0x50, 0x60};

// Seconds seen by the layer through SetClock. It is atomic because the receive thread reads it
// while the test thread moves it. SetUp resets it to 1000, so step times such as atSecond are
// offsets from that.
std::atomic<long long> g_nowSeconds{1000};
long long FakeNow() {
    return g_nowSeconds.load();
}

// Copies the octets of a stream from offset 0 up to its size, so frames and bodies compare as
// plain vectors.
Bytes BodyOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

// Octets that differ from their neighbours and do not repeat every 256.
Bytes Pattern(size_t n, unsigned seed) {
    // Octet i is i * 7 + i / 256 + seed, modulo 256. With seed 0: octet 1 is 7, octet 256 is 1793
    // mod 256 = 1, not 0 as at octet 0. A fragment copied to an offset that is wrong by a multiple
    // of 256 therefore still shows.
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + i / 256 + seed);
    return bytes;
}

// Concatenates the parts in the order given; the tests build expected reassembled bodies with it.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A packet as the raw device builds it: the frame from its Ethernet type on.
TRxPacket Received(const Bytes& fromEtherType, const unsigned char* sourceMac = kStationMac) {
    // The source MAC defaults to kStationMac, so only the tests about other stations pass one.
    return TRxPacket(fromEtherType.data(), static_cast<unsigned short>(fromEtherType.size()), sourceMac);
}

// A received vendor frame with fragment byte and FMSN in the order in which
// adapters send them; the OUI goes into fragment 0 only.
Bytes ReceivedFragment(unsigned char fragmentByte, unsigned char fmsn, const Bytes& body,
                       unsigned short mmtype = kMmtypeChannelMonitorInd) {
    // Ethernet type 0x8912, MMV 1, then MMTYPE low octet first: 0xA042 becomes 0x42, 0xA0. The
    // fragment byte and the FMSN follow in that order.
    const Bytes header = {0x89, 0x12, 0x01, static_cast<unsigned char>(mmtype),
                          static_cast<unsigned char>(mmtype >> 8), fragmentByte, fmsn};
    // The low nibble of the fragment byte is the fragment index and the high nibble is the
    // fragment count less one. Take 0x21: fragment 1 of 3, which gets no OUI. Take 0x20: fragment
    // 0, which gets 00 1F 84.
    const bool isFirst = (fragmentByte & 0x0F) == 0;
    return Join({header, isFirst ? Bytes{0x00, 0x1F, 0x84} : Bytes{}, body});
}

// Stands below or above the layer and keeps what reaches it. The receive
// thread delivers, the test thread reads.
class TRecordingLayer : public IProtocolLayer {
public:
    // Keeps a copy of each transmitted packet under the mutex, so Sent can be read while other
    // threads transmit.
    void Transmit(TTxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Sent.push_back(packet);
    }
    // Notifies after each packet so a waiting WaitForReceived rechecks its count.
    void Handle_Receive(TRxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Received.push_back(packet);
        m_Arrived.notify_all();
    }

    // Returns a copy, so a later Transmit cannot change a vector the test is checking.
    std::vector<TTxPacket> Sent() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Sent;
    }
    std::vector<TRxPacket> Received() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }
    // Gives up after 5 s and returns false, so a packet that never arrives fails the assertion
    // instead of hanging the test.
    bool WaitForReceived(size_t count) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Arrived.wait_for(lock, 5s, [&] { return m_Received.size() >= count; });
    }
    // Forgets both directions, so one test can check several steps in turn.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Sent.clear();
        m_Received.clear();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Arrived;
    std::vector<TTxPacket> m_Sent;
    std::vector<TRxPacket> m_Received;
};

class FragmentationLayerTest : public ::testing::Test {
protected:
    // Resets the clock before wiring, because the singleton may start timing reassemblies as soon
    // as packets arrive. ReassemblyKeepsOrderAndTime calls this again after Destroy to get a fresh
    // instance.
    void SetUp() override {
        g_nowSeconds = 1000;
        m_Layer = TFragmentationLayer::GetInstance();
        m_Layer->Set_Lower_Layer(&m_Wire);
        m_Layer->Set_Upper_Layer(&m_Above);
        // From here on, every reassembly timeout is measured in g_nowSeconds rather than real
        // time.
        m_Layer->SetClock(&FakeNow);
    }
    // Destroys the singleton while m_Wire and m_Above, which it points to, still exist as fixture
    // members.
    void TearDown() override { TFragmentationLayer::Destroy(); }

    void Send(unsigned short mmtype, const Bytes& body) {
        // A vendor MME with the given body; each resulting frame reaches m_Wire as its own
        // Transmit call.
        TTxPacket packet(mmtype, kEtherTypeVendorMme, TOctetStream(body.data(), static_cast<unsigned short>(body.size())));
        m_Layer->Transmit(packet);
    }

    TRecordingLayer m_Wire;
    TRecordingLayer m_Above;
    TFragmentationLayer* m_Layer = nullptr;
};

// Body length and the body octets each expected frame carries, in sending order.
struct SizeCase {
    unsigned short bodyOctets;
    std::vector<unsigned short> fragments;
};

// The first fragment holds up to 1492 octets and later ones up to 1495, since only the first
// carries the 3 OUI octets. When the remainder would be short, an earlier fragment gives octets to
// the last one. For 1493 octets, 1492 + 1 would leave 1, so the split is 1452 + 41. For 3000
// octets, 1492 + 1495 would leave 13, so the split is 1492 + 1467 + 41.
const SizeCase kSizeCases[] = {
    {1492, {1492}},              // fits one frame
    {1493, {1452, 41}},          // the last fragment keeps the minimum payload
    {1533, {1492, 41}},
    {1534, {1492, 42}},
    {3000, {1492, 1467, 41}},
    {3028, {1492, 1495, 41}},
    {3029, {1492, 1495, 42}},
};

TEST(FragmentSizesTest, FollowTheFrameLimits) {
    for (const SizeCase& row : kSizeCases) {
        SCOPED_TRACE(row.bodyOctets);
        // Starts with a stale 7 to show that CalcFragmentsSize replaces the vector's contents
        // instead of appending.
        std::vector<unsigned short> sizes = {7};  // stale content is replaced
        TFragmentationLayer::CalcFragmentsSize(row.bodyOctets, sizes);
        EXPECT_EQ(sizes, row.fragments);
    }
}

// An empty body still counts as one frame; 17 is the answer for any body that sixteen fragments
// cannot hold.
TEST(FragmentSizesTest, CountOfFragmentsSendersAskBeforeSending) {
    const struct {
        size_t bodyOctets;
        size_t fragments;
    } rows[] = {
        {0, 1},
        {1492, 1},
        {1493, 2},
        {3029, 3},
        {23917, 16},  // 1492 + 15 * 1495: the most sixteen fragments hold
        {23918, 17},
        {65536, 17},  // more than a packet holds: counted as just beyond the limit
    };
    // FragmentsNeeded is static, so no instance or wiring is needed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bodyOctets);
        EXPECT_EQ(TFragmentationLayer::FragmentsNeeded(row.bodyOctets), row.fragments);
    }
}

// m_Wire sees each frame from MMV on; the Ethernet type travels separately as MTYPE.
TEST_F(FragmentationLayerTest, HeaderOctetsOnTheWire) {
    Send(0xA05C, {0xAA, 0xBB, 0xCC});
    const Bytes singleFrame = {
        0x01,              // MMV
        0x5C, 0xA0,        // MMTYPE, little-endian
        0x00, 0x00,        // not fragmented
        0x00, 0x1F, 0x84,  // OUI
        0xAA, 0xBB, 0xCC,  // body
    };

    Send(0xA050, Pattern(3000, 1));
    // In sent frames the FMSN comes before the fragment byte, the reverse of the received order in
    // ReceivedFragment. The FMSN is 1 because this is the first fragmented message of a fresh
    // instance; the single frame above used 0 and took no number.
    const Bytes firstFragment = {
        0x01, 0x50, 0xA0,  // MMV, MMTYPE
        0x01, 0x20,        // FMSN 1, then fragment 0 of 3
        0x00, 0x1F, 0x84,  // OUI in the first fragment only
    };
    const Bytes secondFragment = {0x01, 0x50, 0xA0, 0x01, 0x21};
    const Bytes thirdFragment = {0x01, 0x50, 0xA0, 0x01, 0x22};

    const std::vector<TTxPacket> sent = m_Wire.Sent();
    // One single frame plus the three fragments of the 3000-octet body.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(BodyOf(sent[0]), singleFrame);
    const Bytes expectedStarts[] = {firstFragment, secondFragment, thirdFragment};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Bytes frame = BodyOf(sent[i + 1]);
        ASSERT_GE(frame.size(), expectedStarts[i].size());
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + expectedStarts[i].size()), expectedStarts[i]);
    }
}

TEST_F(FragmentationLayerTest, FragmentsCarryTheBodyInOrder) {
    // The singleton lives through all rows, so sequence numbers run on across them. Single-frame
    // rows leave the number alone, so the 1493 row is the first to get FMSN 1.
    unsigned char expectedFmsn = 0;
    for (const SizeCase& row : kSizeCases) {
        SCOPED_TRACE(row.bodyOctets);
        m_Wire.Clear();
        const Bytes body = Pattern(row.bodyOctets, row.bodyOctets);
        Send(0xA0B8, body);

        const std::vector<TTxPacket> sent = m_Wire.Sent();
        ASSERT_EQ(sent.size(), row.fragments.size());
        const bool fragmented = sent.size() > 1;
        if (fragmented)
            ++expectedFmsn;  // one sequence number per fragmented message
        // Fragment count less one, placed in the high nibble of the fragment byte: with 3
        // fragments, fragment 1 carries 0x21.
        const unsigned char countNibble = static_cast<unsigned char>(sent.size() - 1);
        size_t offset = 0;
        for (size_t i = 0; i < sent.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes frame = BodyOf(sent[i]);
            // 8 header octets in the first fragment (MMV, two MMTYPE octets, FMSN, fragment byte
            // and three OUI octets), 5 in the others.
            const size_t headerOctets = i == 0 ? 8 : 5;
            ASSERT_EQ(frame.size(), headerOctets + row.fragments[i]);
            EXPECT_EQ(sent[i].MMTYPE(), 0xA0B8);
            EXPECT_EQ(sent[i].MTYPE(), kEtherTypeVendorMme);
            EXPECT_EQ(frame[3], fragmented ? expectedFmsn : 0);
            EXPECT_EQ(frame[4], fragmented ? countNibble << 4 | i : 0);
            EXPECT_TRUE(std::equal(frame.begin() + headerOctets, frame.end(), body.begin() + offset));
            offset += row.fragments[i];
        }
        // Checks that the fragments together cover the whole body with no octet left out.
        EXPECT_EQ(offset, body.size());
    }
}

TEST_F(FragmentationLayerTest, SixteenFragmentsAtMost) {
    // 1492 + 15 * 1495 octets fill sixteen fragments, the most the fragment
    // byte can number; one more octet would need seventeen.
    Send(0xA050, Pattern(23917, 0));
    const std::vector<TTxPacket> sent = m_Wire.Sent();
    ASSERT_EQ(sent.size(), 16u);
    // Count nibble 15 and index 15: the last of sixteen fragments.
    EXPECT_EQ(sent.back()[4], 0xFF);

    m_Wire.Clear();
    Send(0xA050, Pattern(23918, 0));
    // A body that would need seventeen fragments is not sent at all, not even in part.
    EXPECT_TRUE(m_Wire.Sent().empty());
}

// Everything before the body is removed: Ethernet type, MMV, MMTYPE, both fragmentation octets and
// the OUI. Only MMTYPE, MMV and the source remain, as packet fields.
TEST_F(FragmentationLayerTest, SingleFrameLosesItsHeader) {
    TRxPacket packet = Received({
        0x89, 0x12,        // Ethernet type
        0x02,              // MMV
        0x5D, 0xA0,        // MMTYPE 0xA05D
        0x00, 0x00,        // fragment byte, FMSN: not fragmented
        0x00, 0x1F, 0x84,  // OUI
        0x07, 0xAA, 0xBB,  // body
    });
    m_Layer->ProcessQueuedPacket(packet);

    const std::vector<TRxPacket> up = m_Above.Received();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(BodyOf(up[0]), (Bytes{0x07, 0xAA, 0xBB}));
    EXPECT_EQ(up[0].MMTYPE(), 0xA05D);
    EXPECT_EQ(up[0].MMV(), 2);
    EXPECT_EQ(up[0].Encrypted(), 1);  // the layers above decide
    EXPECT_EQ(std::memcmp(up[0].GetSrcMAC(), kStationMac, 6), 0);
}

// The 0x88E1 frame has no OUI, so the body starts right after the fragmentation field and
// Encrypted is 0, unlike the vendor frame above.
TEST_F(FragmentationLayerTest, HomePlugAvMessageCarriesNoOui) {
    TRxPacket packet = Received({
        0x88, 0xE1,  // Ethernet type
        0x01,        // MMV
        0x00, 0x60,  // MMTYPE 0x6000
        0x00, 0x00,  // fragmentation field
        0xAA, 0xBB,  // body
    });
    m_Layer->ProcessQueuedPacket(packet);

    const std::vector<TRxPacket> up = m_Above.Received();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(BodyOf(up[0]), (Bytes{0xAA, 0xBB}));
    EXPECT_EQ(up[0].MMTYPE(), 0x6000);
    EXPECT_EQ(up[0].MTYPE(), kEtherTypeHomePlugAv);
    EXPECT_EQ(up[0].Encrypted(), 0);
}

struct MalformedCase {
    const char* name;
    Bytes fromEtherType;
};

TEST_F(FragmentationLayerTest, MalformedPacketsAreDropped) {
    // Cut-short frames and wrong OUIs are dropped, and so is a fragment whose MMTYPE 0xA05D is not
    // among the types this layer reassembles.
    const MalformedCase cases[] = {
        {"empty", {}},
        {"Ethernet type only", {0x89, 0x12}},
        {"four of five header octets", {0x89, 0x12, 0x02, 0x5D, 0xA0, 0x00}},
        {"header without OUI", {0x89, 0x12, 0x02, 0x5D, 0xA0, 0x00, 0x00}},
        {"two of three OUI octets", {0x89, 0x12, 0x02, 0x5D, 0xA0, 0x00, 0x00, 0x00, 0x1F}},
        {"wrong OUI", {0x89, 0x12, 0x02, 0x5D, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x85, 0x07}},
        {"first fragment cut in its OUI", {0x89, 0x12, 0x01, 0x42, 0xA0, 0x20, 0x05, 0x00, 0x1F}},
        {"first fragment with wrong OUI", {0x89, 0x12, 0x01, 0x42, 0xA0, 0x20, 0x05, 0x00, 0x1F, 0x85, 0x11}},
        {"HomePlug AV cut in its header", {0x88, 0xE1, 0x01, 0x00, 0x60, 0x00}},
        {"fragment of another message type", ReceivedFragment(0x20, 5, {0x11}, 0xA05D)},
    };
    // The instance lives through all cases, so a case that left a partial reassembly behind would
    // also fail the pending check of every later case.
    for (const MalformedCase& row : cases) {
        SCOPED_TRACE(row.name);
        TRxPacket packet = Received(row.fromEtherType);
        m_Layer->ProcessQueuedPacket(packet);
        EXPECT_TRUE(m_Above.Received().empty());
        EXPECT_EQ(m_Layer->PendingReassemblies(), 0u);
    }
}

// All three come from kOtherStationMac with the same FMSN; no source restriction is set, so any
// station is accepted.
TEST_F(FragmentationLayerTest, ThreeFragmentIndicationIsReassembled) {
    const Bytes fragments[] = {
        {
            0x89, 0x12,        // Ethernet type
            0x01,              // MMV
            0x42, 0xA0,        // MMTYPE 0xA042
            0x20,              // fragment byte: fragment 0 of 3
            0x07,              // FMSN
            0x00, 0x1F, 0x84,  // OUI
            0x10, 0x11, 0x12,  // body
        },
        {0x89, 0x12, 0x01, 0x42, 0xA0, 0x21, 0x07, 0x20, 0x21},
        {0x89, 0x12, 0x02, 0x42, 0xA0, 0x22, 0x07, 0x30},  // MMV 2 in the last
    };
    // ProcessQueuedPacket runs on the test thread, so the result can be checked at once.
    for (size_t i = 0; i < 3; ++i) {
        TRxPacket packet = Received(fragments[i], kOtherStationMac);
        m_Layer->ProcessQueuedPacket(packet);
    }

    const std::vector<TRxPacket> up = m_Above.Received();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(BodyOf(up[0]), (Bytes{0x10, 0x11, 0x12, 0x20, 0x21, 0x30}));
    EXPECT_EQ(up[0].MMTYPE(), kMmtypeChannelMonitorInd);
    // Version is that of the last fragment; the sender is the one station
    // that sent all three.
    EXPECT_EQ(up[0].MMV(), 2);
    EXPECT_EQ(std::memcmp(up[0].GetSrcMAC(), kOtherStationMac, 6), 0);
    EXPECT_EQ(m_Layer->PendingReassemblies(), 0u);
}

// One received frame: when it arrives, in seconds after 1000, and from which station.
struct FragmentStep {
    Bytes frame;
    long long atSecond;
    const unsigned char* source = kStationMac;
};

// expectedPending is the number of unfinished reassemblies the layer still holds after the last
// step.
struct ReassemblyCase {
    const char* name;
    std::vector<FragmentStep> steps;
    std::vector<Bytes> expectedBodies;
    size_t expectedPending;
    // Sender of each message passed up; empty: not checked.
    std::vector<const unsigned char*> expectedSources = {};
};

TEST_F(FragmentationLayerTest, ReassemblyKeepsOrderAndTime) {
    const Bytes a = {0xA1, 0xA2}, b = {0xB1}, c = {0xC1, 0xC2, 0xC3}, x = {0xE1}, y = {0xF1, 0xF2};
    // Row one spans 4 s yet completes, while rows three and four fail with a 3 s gap, so in these
    // rows the limit applies to the gap since the previous fragment. "Purged" works like this: at
    // second 3, FMSN 1 (last seen at 0) is dropped, FMSN 2 (at 1) stays, and FMSN 3 starts,
    // leaving 2 pending.
    const ReassemblyCase cases[] = {
        {"in order, 2 s apart",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x21, 7, b), 2}, {ReceivedFragment(0x22, 7, c), 4}},
         {Join({a, b, c})},
         0},
        {"fragment 1 after fragment 2",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x22, 7, c), 0}, {ReceivedFragment(0x21, 7, b), 0}},
         {},
         0},
        {"second fragment 3 s late",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x21, 7, b), 3}, {ReceivedFragment(0x22, 7, c), 3}},
         {},
         0},
        {"last fragment 3 s after the second",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x21, 7, b), 2}, {ReceivedFragment(0x22, 7, c), 5}},
         {},
         0},
        {"fragment count changes",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x11, 7, b), 0}, {ReceivedFragment(0x22, 7, c), 0}},
         {},
         0},
        {"fragment repeated",
         {{ReceivedFragment(0x20, 7, a), 0},
          {ReceivedFragment(0x21, 7, b), 0},
          {ReceivedFragment(0x21, 7, b), 0},
          {ReceivedFragment(0x22, 7, c), 0}},
         {},
         0},
        {"first fragment missing", {{ReceivedFragment(0x21, 7, b), 0}, {ReceivedFragment(0x22, 7, c), 0}}, {}, 0},
        {"two messages interleaved",
         {{ReceivedFragment(0x20, 1, a), 0},
          {ReceivedFragment(0x10, 2, x), 0},
          {ReceivedFragment(0x21, 1, b), 1},
          {ReceivedFragment(0x11, 2, y), 1},
          {ReceivedFragment(0x22, 1, c), 2}},
         {Join({x, y}), Join({a, b, c})},
         0},
        {"unfinished message waits", {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x21, 7, b), 1}}, {}, 1},
        {"stale message does not spoil a new one under its FMSN",
         {{ReceivedFragment(0x20, 7, a), 0}, {ReceivedFragment(0x10, 7, x), 3}, {ReceivedFragment(0x11, 7, y), 3}},
         {Join({x, y})},
         0},
        {"stale messages under other FMSNs are purged",
         {{ReceivedFragment(0x20, 1, a), 0}, {ReceivedFragment(0x20, 2, a), 1}, {ReceivedFragment(0x20, 3, a), 3}},
         {},
         2},
        {"last fragment from another station under the same FMSN",
         {{ReceivedFragment(0x10, 7, x), 0}, {ReceivedFragment(0x11, 7, y), 0, kOtherStationMac}},
         {},
         1},
        {"first fragment from another station under the same FMSN",
         {{ReceivedFragment(0x10, 7, x), 0, kOtherStationMac}, {ReceivedFragment(0x11, 7, y), 0}},
         {},
         1},
        {"two stations interleave messages under the same FMSN",
         {{ReceivedFragment(0x20, 7, a), 0},
          {ReceivedFragment(0x10, 7, x), 0, kOtherStationMac},
          {ReceivedFragment(0x21, 7, b), 1},
          {ReceivedFragment(0x11, 7, y), 1, kOtherStationMac},
          {ReceivedFragment(0x22, 7, c), 2}},
         {Join({x, y}), Join({a, b, c})},
         0,
         {kOtherStationMac, kStationMac}},
    };
    for (const ReassemblyCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Destroy and SetUp give every row its own empty map and a clock reset to 1000; the
        // fixture's TearDown still destroys the last instance.
        TFragmentationLayer::Destroy();  // a fresh map for every row
        SetUp();
        for (const FragmentStep& step : row.steps) {
            // The clock is set before each frame so the layer stamps the frame with its step time.
            g_nowSeconds = 1000 + step.atSecond;
            TRxPacket packet = Received(step.frame, step.source);
            m_Layer->ProcessQueuedPacket(packet);
        }
        const std::vector<TRxPacket> up = m_Above.Received();
        ASSERT_EQ(up.size(), row.expectedBodies.size());
        for (size_t i = 0; i < up.size(); ++i) {
            EXPECT_EQ(BodyOf(up[i]), row.expectedBodies[i]);
            EXPECT_EQ(up[i].MMTYPE(), kMmtypeChannelMonitorInd);
            if (!row.expectedSources.empty()) {
                EXPECT_EQ(std::memcmp(up[i].GetSrcMAC(), row.expectedSources[i], 6), 0);
            }
        }
        EXPECT_EQ(m_Layer->PendingReassemblies(), row.expectedPending);
        // Clearing before the next row keeps the count check above from seeing earlier rows.
        m_Above.Clear();
    }
}

// The two fragments hold 70000 octets together, more than one stream holds, so the layer drops the
// reassembly instead of passing up a part.
TEST_F(FragmentationLayerTest, ReassemblyBeyondTheStreamLimitIsDropped) {
    TRxPacket first = Received(ReceivedFragment(0x10, 4, Pattern(40000, 0)));
    TRxPacket second = Received(ReceivedFragment(0x11, 4, Pattern(30000, 0)));
    m_Layer->ProcessQueuedPacket(first);
    m_Layer->ProcessQueuedPacket(second);
    EXPECT_TRUE(m_Above.Received().empty());
    EXPECT_EQ(m_Layer->PendingReassemblies(), 0u);
}

// Handle_Receive hands frames to the receive thread. The discovery reply and the cut-short frame
// never reach the layer above, while the other three arrive in the order they were received.
TEST_F(FragmentationLayerTest, ReceiveThreadPassesQueuedPacketsUpInArrivalOrder) {
    const Bytes arrivals[] = {
        {0x89, 0x12, 0x02, 0x71, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84, 0x01},  // discovery reply: not for the stack
        {0x89, 0x12, 0x02},                                                  // cut short
        {0x89, 0x12, 0x02, 0x5D, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84, 0x01},
        ReceivedFragment(0x10, 3, {0x21}),
        ReceivedFragment(0x11, 3, {0x22}),
        {0x89, 0x12, 0x02, 0x19, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84, 0x02},
    };
    for (const Bytes& frame : arrivals) {
        TRxPacket packet = Received(frame);
        m_Layer->Handle_Receive(packet);
    }

    // Delivery happens on another thread, so the test waits, up to 5 s, before reading.
    ASSERT_TRUE(m_Above.WaitForReceived(3));
    const std::vector<TRxPacket> up = m_Above.Received();
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[0].MMTYPE(), 0xA05D);
    EXPECT_EQ(BodyOf(up[1]), (Bytes{0x21, 0x22}));
    EXPECT_EQ(up[2].MMTYPE(), 0xA019);
}

// No further packet arrives after the first fragment, so only the receive thread's own idle pass
// can remove the stale reassembly.
TEST_F(FragmentationLayerTest, IdleReceiveThreadPurgesStaleReassemblies) {
    TRxPacket first = Received(ReceivedFragment(0x20, 9, {0x01}));
    m_Layer->ProcessQueuedPacket(first);
    ASSERT_EQ(m_Layer->PendingReassemblies(), 1u);

    // Moving the fake clock just past REASSEMBLY_TIMEOUT makes the fragment stale without waiting
    // in real time.
    g_nowSeconds += TFragmentationLayer::REASSEMBLY_TIMEOUT + 1;
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    // Polls in real time, for at most 5 s, for the thread to notice.
    while (m_Layer->PendingReassemblies() != 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(m_Layer->PendingReassemblies(), 0u);
}

TEST_F(FragmentationLayerTest, DestroyJoinsTheThreadAndFreesQueuedPackets) {
    // Core-dump indications: they always go through the queue.
    const Bytes frame = {0x89, 0x12, 0x02, 0x9E, 0xA0, 0x00, 0x00, 0x00, 0x1F, 0x84, 0x01};
    for (int i = 0; i < 500; ++i) {
        TRxPacket packet = Received(frame);
        m_Layer->Handle_Receive(packet);
    }
    // Destroy may stop the thread before all 500 are delivered, hence the upper bound below rather
    // than equality.
    TFragmentationLayer::Destroy();
    // The second call must find nothing left and return quietly.
    TFragmentationLayer::Destroy();  // safe twice
    const size_t delivered = m_Above.Received().size();
    EXPECT_LE(delivered, 500u);
    // If the thread were still running, the count would grow during this 50 ms wait.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_Above.Received().size(), delivered);  // nothing runs after Destroy
}

// Stands above the layer and holds the receive thread inside the first
// packet until released, as a subscriber that blocks does.
class TBlockingLayer : public IProtocolLayer {
public:
    void Transmit(TTxPacket&) override {}
    // Only the first packet blocks; the wait releases the mutex, so the test can still read
    // Received and call Release meanwhile.
    void Handle_Receive(TRxPacket& packet) override {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Received.push_back(packet);
        m_Changed.notify_all();
        if (m_Received.size() == 1)
            m_Changed.wait(lock, [&] { return m_IsReleased; });
    }
    // Gives up after 5 s and returns false, like the recording layer's wait.
    bool WaitForReceived(size_t count) {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, 5s, [&] { return m_Received.size() >= count; });
    }
    // Sets the flag under the mutex before notifying, so the wait in Handle_Receive cannot miss
    // it.
    void Release() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_IsReleased = true;
        m_Changed.notify_all();
    }
    std::vector<TRxPacket> Received() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Received;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_IsReleased = false;
    std::vector<TRxPacket> m_Received;
};

// A single-frame vendor message whose body is the number n (LE, 2 octets).
Bytes NumberedFrame(unsigned short mmtype, unsigned int n) {
    // Example: n 1005 gives body octets 0xED, 0x03.
    return {0x89, 0x12, 0x02,                                                          // MMV
            static_cast<unsigned char>(mmtype), static_cast<unsigned char>(mmtype >> 8),  // MMTYPE
            0x00, 0x00,                                                                // not fragmented
            0x00, 0x1F, 0x84,                                                          // OUI
            static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
}

unsigned int NumberIn(const TRxPacket& packet) {
    // Any body that is not exactly 2 octets reads as 0xFFFFFFFF, a value no test queues, so a
    // wrong packet shows as a mismatch.
    return packet.size() == 2 ? packet[0] | packet[1] << 8 : 0xFFFFFFFF;
}

// While the receive thread sits in the first packet, every later Handle_Receive call stays in the
// queue, so the tests can fill it and inspect it.
class FragmentationQueueTest : public FragmentationLayerTest {
protected:
    void SetUp() override {
        FragmentationLayerTest::SetUp();
        // Replaces m_Above, so everything passed up lands in m_Blocker.
        m_Layer->Set_Upper_Layer(&m_Blocker);
        // The receive thread takes the first packet and stays inside it: an
        // indication, which always goes through the queue.
        Queue(kMmtypeCoredumpInd, 0);
        EXPECT_TRUE(m_Blocker.WaitForReceived(1));
    }
    // Releases first, so the receive thread can leave Handle_Receive and Destroy can stop it.
    void TearDown() override {
        m_Blocker.Release();
        FragmentationLayerTest::TearDown();
    }
    void Queue(unsigned short mmtype, unsigned int n, const unsigned char* source = kStationMac) {
        TRxPacket packet = Received(NumberedFrame(mmtype, n), source);
        m_Layer->Handle_Receive(packet);
    }
    // What the receive thread passed up after the first packet, once it
    // has drained the queue.
    std::vector<TRxPacket> ReleaseAndDrain(size_t expected) {
        m_Blocker.Release();
        EXPECT_TRUE(m_Blocker.WaitForReceived(1 + expected));
        std::vector<TRxPacket> up = m_Blocker.Received();
        up.erase(up.begin());
        return up;
    }

    TBlockingLayer m_Blocker;
};

TEST_F(FragmentationQueueTest, AFloodOfIndicationsPushesOutOnlyTheOldestIndications) {
    const unsigned int limit = TFragmentationLayer::MAX_QUEUED_PACKETS;
    // Including the two confirmations, limit + 102 packets compete for limit places, so 102 must
    // be dropped.
    const unsigned int flood = limit + 100;
    Queue(0xA019, 1);  // a confirmation queued before the flood
    for (unsigned int i = 0; i < flood; ++i)
        Queue(kMmtypeChannelMonitorInd, 1000 + i);
    Queue(0xA01D, 2);  // and one after it
    EXPECT_EQ(m_Layer->QueuedPackets(), limit);
    // 101 indications made room for later ones, one for the confirmation.
    EXPECT_EQ(m_Layer->ReceiveQueueCounters().DroppedForRoom, 102u);

    // The confirmations sit at both ends of the queue, showing that none of them was pushed out.
    const std::vector<TRxPacket> up = ReleaseAndDrain(limit);
    ASSERT_EQ(up.size(), limit);
    EXPECT_EQ(up.front().MMTYPE(), 0xA019);
    EXPECT_EQ(up.back().MMTYPE(), 0xA01D);
    // The newest indications stay, in arrival order.
    for (size_t i = 1; i + 1 < up.size(); ++i) {
        ASSERT_EQ(up[i].MMTYPE(), kMmtypeChannelMonitorInd) << "at " << i;
        // The limit - 2 newest indications stay: with flood = limit + 100, position 1 holds 1000 +
        // 102 = 1102.
        ASSERT_EQ(NumberIn(up[i]), 1000 + flood - (limit - 2) + (i - 1)) << "at " << i;
    }
}

TEST_F(FragmentationQueueTest, AQueueFullOfOtherPacketsRefusesIndicationsAndDropsItsOldest) {
    const unsigned int limit = TFragmentationLayer::MAX_QUEUED_PACKETS;
    // Fills the queue exactly with confirmations numbered 0 to limit - 1.
    for (unsigned int i = 0; i < limit; ++i)
        Queue(0xA019, i);
    Queue(kMmtypeCoredumpInd, 0xBEEF);  // refused: no indication to push out
    Queue(0xA019, limit);               // pushes out the oldest confirmation
    // One refused indication and one pushed-out confirmation; the drained numbers then run from 1
    // to limit.
    EXPECT_EQ(m_Layer->ReceiveQueueCounters().DroppedForRoom, 2u);

    const std::vector<TRxPacket> up = ReleaseAndDrain(limit);
    ASSERT_EQ(up.size(), limit);
    for (size_t i = 0; i < up.size(); ++i) {
        ASSERT_EQ(up[i].MMTYPE(), 0xA019) << "at " << i;
        ASSERT_EQ(NumberIn(up[i]), i + 1) << "at " << i;
    }
}

// Neither the capture thread nor a caller waiting for its confirmation may
// pass it up ahead of the packet before it, whose subscribers may still be
// running.
TEST_F(FragmentationQueueTest, NoThreadOvertakesThePacketGoingUp) {
    Queue(0xA019, 1);
    // The confirmation waits in the queue because the receive thread is still inside the packet
    // before it.
    EXPECT_EQ(m_Layer->QueuedPackets(), 1u);
    // Returns false while the receive thread is busy, and the next line shows the queue was left
    // as it was.
    EXPECT_FALSE(m_Layer->PassUpWaitingPacket());
    EXPECT_EQ(m_Layer->QueuedPackets(), 1u);
    const std::vector<TRxPacket> up = ReleaseAndDrain(1);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(NumberIn(up[0]), 1u);
}

// Stands above the layer and notes each packet's number and the thread it
// came up on.
class TThreadRecordingLayer : public IProtocolLayer {
public:
    // One delivery: the message type, the number from NumberedFrame and the thread it arrived on.
    struct TArrival {
        unsigned short Mmtype;
        unsigned int Number;
        std::thread::id Thread;
    };
    void Transmit(TTxPacket&) override {}
    void Handle_Receive(TRxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // NumberIn gives 0xFFFFFFFF for a body that is not 2 octets.
        m_Arrivals.push_back({packet.MMTYPE(), NumberIn(packet), std::this_thread::get_id()});
    }
    std::vector<TArrival> Arrivals() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Arrivals;
    }

private:
    std::mutex m_Mutex;
    std::vector<TArrival> m_Arrivals;
};

// With nothing queued, a confirmation goes up before the capture thread's
// call returns, on that thread.
TEST_F(FragmentationLayerTest, ALoneConfirmationGoesUpOnTheCaptureThread) {
    // Records the thread each packet arrives on, so the test can tell which thread passed it up.
    TThreadRecordingLayer above;
    m_Layer->Set_Upper_Layer(&above);
    TRxPacket packet = Received(NumberedFrame(0xA019, 5));
    m_Layer->Handle_Receive(packet);
    const std::vector<TThreadRecordingLayer::TArrival> arrivals = above.Arrivals();
    // The singleton would otherwise keep a pointer to a local layer that is about to be destroyed.
    m_Layer->Set_Upper_Layer(&m_Above);  // before the recorder goes
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].Number, 5u);
    EXPECT_EQ(arrivals[0].Thread, std::this_thread::get_id());
}

// The test thread plays a caller that polls for its confirmation while
// another thread plays the capture: packets still go up one by one in
// arrival order, and indications only on the receive thread, where their
// subscribers expect them.
TEST_F(FragmentationLayerTest, ConfirmationsSkipTheReceiveThreadInOrderAndIndicationsDoNot) {
    TThreadRecordingLayer above;
    m_Layer->Set_Upper_Layer(&above);
    constexpr unsigned int kPackets = 3000;
    std::thread::id captureThread;
    std::thread capture([this, &captureThread] {
        captureThread = std::this_thread::get_id();
        for (unsigned int n = 0; n < kPackets; ++n) {
            // Runs of indications and of confirmations, of varying length.
            const bool isIndication = n % 7 < 3;
            TRxPacket packet = Received(NumberedFrame(isIndication ? kMmtypeChannelMonitorInd : 0xA019, n));
            m_Layer->Handle_Receive(packet);
            // Never so far ahead that the full queue drops packets.
            while (m_Layer->QueuedPackets() > 64)
                std::this_thread::yield();
        }
    });
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    // The test thread plays the caller that polls, and it keeps calling until every packet has
    // arrived or 10 s have passed.
    while (above.Arrivals().size() < kPackets && std::chrono::steady_clock::now() < giveUp)
        m_Layer->PassUpWaitingPacket();
    capture.join();
    // Restored before the recorder goes out of scope.
    m_Layer->Set_Upper_Layer(&m_Above);  // before the recorder goes

    const std::vector<TThreadRecordingLayer::TArrival> arrivals = above.Arrivals();
    ASSERT_EQ(arrivals.size(), kPackets);
    for (unsigned int n = 0; n < kPackets; ++n) {
        // Numbers must arrive in order whichever thread passed each packet up.
        ASSERT_EQ(arrivals[n].Number, n);
        if (arrivals[n].Mmtype == kMmtypeChannelMonitorInd) {
            // An indication must arrive on neither the polling thread nor the capture thread,
            // which leaves the receive thread.
            ASSERT_NE(arrivals[n].Thread, std::this_thread::get_id()) << "indication " << n;
            ASSERT_NE(arrivals[n].Thread, captureThread) << "indication " << n;
        }
    }
    EXPECT_EQ(m_Layer->ReceiveQueueCounters().DroppedForRoom, 0u);
}

TEST_F(FragmentationLayerTest, OnceRestrictedIndicationsComeOnlyFromKnownStations) {
    struct Row {
        const char* name;
        unsigned short mmtype;
        const unsigned char* source;
        bool isPassedUp;
    };
    const Row rows[] = {
        {"channel monitor from the known station", kMmtypeChannelMonitorInd, kStationMac, true},
        {"channel monitor from another station", kMmtypeChannelMonitorInd, kOtherStationMac, false},
        {"core dump from another station", kMmtypeCoredumpInd, kOtherStationMac, false},
        {"core dump from the known station", kMmtypeCoredumpInd, kStationMac, true},
        // The raw device lets other packets through from the selected station
        // only; this layer does not look at their source again.
        {"confirmation from another station", 0xA019, kOtherStationMac, true},
    };
    // Sent before the restriction, so this indication from another station still goes up.
    TRxPacket before = Received(NumberedFrame(kMmtypeChannelMonitorInd, 7), kOtherStationMac);
    m_Layer->Handle_Receive(before);  // not restricted yet: taken from anyone
    ASSERT_TRUE(m_Above.WaitForReceived(1));
    m_Above.Clear();

    // The restriction is set before the station is added; from here on, only kStationMac counts as
    // known for indications.
    m_Layer->RestrictIndicationSources();
    m_Layer->AddKnownStation(kStationMac);
    uint64_t dropped = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRxPacket packet = Received(NumberedFrame(row.mmtype, 7), row.source);
        m_Layer->Handle_Receive(packet);
        // A marker from the known station shows when the packet has been decided.
        TRxPacket marker = Received(NumberedFrame(0xA05D, 8));
        m_Layer->Handle_Receive(marker);
        // A dropped packet leaves only the marker above; a packet that goes up comes first, then
        // the marker.
        ASSERT_TRUE(m_Above.WaitForReceived(row.isPassedUp ? 2 : 1));
        const std::vector<TRxPacket> up = m_Above.Received();
        ASSERT_EQ(up.size(), row.isPassedUp ? 2u : 1u);
        if (row.isPassedUp) {
            EXPECT_EQ(up[0].MMTYPE(), row.mmtype);
        }
        // Each dropped row must add exactly one to DroppedUnknownStation.
        dropped += row.isPassedUp ? 0 : 1;
        EXPECT_EQ(m_Layer->ReceiveQueueCounters().DroppedUnknownStation, dropped);
        m_Above.Clear();
    }
}

}  // namespace
