/*
 * Feeds channel-monitor indication bodies of chosen sizes to the fragment layer and compares what
 * reaches the recorder above with slices of the input. Each case lists the input slices that must
 * survive, in order, so the expected body is rebuilt from the input itself. Cases also cover a
 * body that is dropped and a message type the layer must leave alone.
 */
#include "n2/channel_mon_fragment_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

const unsigned char kStationMac[6] = {0x00, 0x0B, 0x5D, 0x10, 0x20, 0x30};

// Copies a stream's octets so bodies can be compared as vectors.
Bytes BodyOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

class TRecordingLayer : public IProtocolLayer {
public:
    void Transmit(TTxPacket&) override {}
    // Stores a copy of each packet, so it can still be inspected after Handle_Receive returns.
    void Handle_Receive(TRxPacket& packet) override { received.push_back(packet); }

    std::vector<TRxPacket> received;
};

class ChannelMonFragmentLayerTest : public ::testing::Test {
protected:
    // The layer is a singleton. SetUp hooks the recorder above it, and TearDown destroys it so
    // each test starts with a new instance.
    void SetUp() override {
        m_Layer = TChannelMonFragmentLayer::GetInstance();
        m_Layer->Set_Upper_Layer(&m_Above);
    }
    void TearDown() override { TChannelMonFragmentLayer::Destroy(); }

    TRecordingLayer m_Above;
    TChannelMonFragmentLayer* m_Layer = nullptr;
};

struct Slice {
    size_t offset;
    size_t length;
};

struct CellCase {
    const char* name;
    unsigned short mmtype;
    size_t bodyOctets;
    bool gapless;                // octet 2 is the 0xFF marker
    std::vector<Slice> kept;     // the input octets expected above, in order
    // False when nothing at all may reach the layer above.
    bool delivered;
};

// A received indication body: the first cell of 490 octets, then cells of up
// to 480 octets behind gaps of 32, 13, 32, ... octets.
const CellCase kCellCases[] = {
    {"489 octets pass unchanged", kMmtypeChannelMonitorInd, 489, false, {{0, 489}}, true},
    {"490 octets are the first cell", kMmtypeChannelMonitorInd, 490, false, {{0, 490}}, true},
    {"octets ending with the first gap", kMmtypeChannelMonitorInd, 522, false, {{0, 490}}, true},
    {"1002 octets lose the 32-octet gap", kMmtypeChannelMonitorInd, 1002, false, {{0, 490}, {522, 480}}, true},
    {"a short last cell", kMmtypeChannelMonitorInd, 1200, false, {{0, 490}, {522, 480}, {1015, 185}}, true},
    {"1500 octets lose gaps of 32 and 13", kMmtypeChannelMonitorInd, 1500, false,
     {{0, 490}, {522, 480}, {1015, 485}}, true},
    {"gaps alternate 32, 13, 32", kMmtypeChannelMonitorInd, 2000, false,
     {{0, 490}, {522, 480}, {1015, 480}, {1527, 473}}, true},
    {"gapless form keeps every octet", kMmtypeChannelMonitorInd, 1500, true,
     {{0, 490}, {490, 480}, {970, 480}, {1450, 50}}, true},
    {"octets ending inside the first gap", kMmtypeChannelMonitorInd, 500, false, {}, false},
    {"other message types pass unchanged", 0xA05D, 1500, false, {{0, 1500}}, true},
};

TEST_F(ChannelMonFragmentLayerTest, CellsAreJoinedWithoutGaps) {
    for (const CellCase& row : kCellCases) {
        SCOPED_TRACE(row.name);
        m_Above.received.clear();
        // Layout for 1200 octets: the first cell is 0..489, then a gap of 32, a cell at 522..1001,
        // a gap of 13, and a short cell at 1015..1199 of 185 octets.
        Bytes body(row.bodyOctets);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>(i * 7 + i / 256 + 3);  // never 0xFF at octet 2
        if (row.gapless)
            body[2] = 0xFF;
        TRxPacket indication;
        indication.Add_Fragment(TOctetStream(body.data(), static_cast<unsigned short>(body.size())));
        indication.MMTYPE(row.mmtype);
        indication.SetSrcMAC(kStationMac);

        m_Layer->Handle_Receive(indication);

        // A body that ends inside the first gap is not passed up at all.
        if (!row.delivered) {
            EXPECT_TRUE(m_Above.received.empty());
            continue;
        }
        ASSERT_EQ(m_Above.received.size(), 1u);
        const TRxPacket& up = m_Above.received[0];
        Bytes expected;
        for (const Slice& slice : row.kept)
            expected.insert(expected.end(), body.begin() + slice.offset, body.begin() + slice.offset + slice.length);
        EXPECT_EQ(BodyOf(up), expected);
        EXPECT_EQ(up.MMTYPE(), row.mmtype);
        // Channel-monitor indications are carried in clear; others are left
        // to the layers above.
        EXPECT_EQ(up.Encrypted(), row.mmtype == kMmtypeChannelMonitorInd ? 0 : 1);
        // The source address must survive the joining of cells.
        EXPECT_EQ(std::memcmp(up.GetSrcMAC(), kStationMac, 6), 0);
    }
}

}  // namespace
