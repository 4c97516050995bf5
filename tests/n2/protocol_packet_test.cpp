/*
 * Checks how packets are parsed and built. In received bytes the Ethernet type comes first and the
 * rest becomes the body. Transmit packets take their timeout and attempt count from the MMTYPE,
 * and grow by header, body and trailer in little-endian order. Received packets keep their source
 * address and encrypted flag through a copy but not through an assignment, and reading the unset
 * MMTYPE of a received packet ends the process.
 */
#include "n2/protocol_packet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProtocolPacketTest, EtherTypeOfReceivedBytes) {
    const unsigned char homePlug[] = {0x88, 0xE1, 0x01, 0x02};
    const unsigned char vendor[] = {0x89, 0x12, 0x01, 0x02};
    const unsigned char other[] = {0x08, 0x00, 0x01};
    const unsigned char halfMatch[] = {0x88, 0x12, 0x01};

    // Only the exact bytes 88 E1 give HomePlug AV; IPv4's 08 00 and the half match 88 12 both fall
    // back to the vendor type.
    EXPECT_EQ(TProtocolPacket(homePlug, sizeof homePlug).MTYPE(), kEtherTypeHomePlugAv);
    EXPECT_EQ(TProtocolPacket(vendor, sizeof vendor).MTYPE(), kEtherTypeVendorMme);
    EXPECT_EQ(TProtocolPacket(other, sizeof other).MTYPE(), kEtherTypeVendorMme);
    EXPECT_EQ(TProtocolPacket(halfMatch, sizeof halfMatch).MTYPE(), kEtherTypeVendorMme);

    const TProtocolPacket packet(homePlug, sizeof homePlug);
    // Four bytes minus the two-byte Ethernet type leave a two-byte body.
    ASSERT_EQ(packet.size(), 2);  // the body follows the Ethernet type
    EXPECT_EQ(packet[0], 0x01);
    EXPECT_FALSE(packet.HasMMTYPE());
    EXPECT_EQ(packet.MMV(), 1);
}

TEST(ProtocolPacketTest, TooFewReceivedBytesGiveAnEmptyPacket) {
    const unsigned char one[] = {0x88};
    // One byte cannot hold the Ethernet type, so the body is empty, just as with zero bytes.
    EXPECT_EQ(TProtocolPacket(one, 1).size(), 0);
    EXPECT_EQ(TProtocolPacket(one, 0).size(), 0);
}

struct TimingCase {
    unsigned short mmtype;
    unsigned short timeoutMs;
    unsigned short attempts;
};

TEST(ProtocolPacketTest, RequestTimingComesFromTheMessageType) {
    // Types outside the special ones, such as 0xA020 and 0xA051, get the default of 200 ms and 5
    // attempts. Every new packet starts with MMV 1.
    const TimingCase cases[] = {
        {0xA010, 8000, 2}, {0xA018, 8000, 2},  {0xA050, 300, 100}, {0xA058, 10000, 2},
        {0xA05C, 10000, 2}, {0xA078, 10000, 2}, {0xA07C, 10000, 2}, {0xA088, 100, 2},
        {0xA09C, 10, 1},    {0xA0B8, 10000, 2}, {0xA020, 200, 5},   {0xA051, 200, 5},
    };
    for (const TimingCase& row : cases) {
        SCOPED_TRACE(row.mmtype);
        const TTxPacket packet(row.mmtype, kEtherTypeVendorMme);
        EXPECT_EQ(packet.GetTIMEOUT(), row.timeoutMs);
        EXPECT_EQ(packet.GetRetries(), row.attempts);
        EXPECT_EQ(packet.MMTYPE(), row.mmtype);
        EXPECT_EQ(packet.MMV(), 1);
    }
}

TEST(ProtocolPacketTest, TxPacketHeadersBodyAndTrailer) {
    TTxPacket packet(0xA020, kEtherTypeVendorMme);
    // The short 0x0201 is stored as 01 02. The header byte lands before it, and the trailer
    // 0x0A090807 goes after it as 07 08 09 0A.
    packet.Add_Body(static_cast<unsigned short>(0x0201));
    packet.Add_Header(static_cast<unsigned char>(0x07));
    packet.Add_Trailer(0x0A090807u);
    const unsigned char expected[] = {0x07, 0x01, 0x02, 0x07, 0x08, 0x09, 0x0A};
    ASSERT_EQ(packet.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(packet.ptr(0), expected, sizeof expected), 0);

    const TTxPacket copy(packet);
    EXPECT_EQ(copy.GetTIMEOUT(), 200);
    EXPECT_EQ(copy.size(), packet.size());
}

TEST(ProtocolPacketTest, RxPacketKeepsSourceAddressAndEncryptedFlag) {
    const unsigned char frame[] = {0x89, 0x12, 0x02, 0x51, 0xA0};
    const unsigned char source[6] = {0x00, 0x0B, 0x5D, 0x01, 0x02, 0x03};
    TRxPacket received(frame, sizeof frame, source);
    // A packet built from received bytes starts with the flag at 1, as does a default-built one.
    EXPECT_EQ(received.Encrypted(), 1);
    EXPECT_EQ(std::memcmp(received.GetSrcMAC(), source, 6), 0);
    EXPECT_EQ(TRxPacket().Encrypted(), 1);

    received.Encrypted(0);
    received.MMTYPE(0xA051);
    const TRxPacket copy(received);
    EXPECT_EQ(std::memcmp(copy.GetSrcMAC(), source, 6), 0);
    EXPECT_EQ(copy.Encrypted(), 0);

    // Assignment takes body, header values and flag, and keeps the address
    // of the packet assigned to.
    TRxPacket assigned;
    assigned = received;
    EXPECT_EQ(assigned.MMTYPE(), 0xA051);
    EXPECT_EQ(assigned.Encrypted(), 0);
    EXPECT_EQ(assigned.size(), received.size());
    const unsigned char zero[6] = {};
    EXPECT_EQ(std::memcmp(assigned.GetSrcMAC(), zero, 6), 0);
}

TEST(ProtocolPacketTest, VersionDefaultsToTwo) {
    // This holds only while no earlier test in the process leaves MMV_used changed; the management
    // object tests restore it in TearDown.
    EXPECT_EQ(MMV_used, 2);
}

TEST(ProtocolPacketDeathTest, MessageTypeOfAReceivedPacketIsReadOnlyOnceSet) {
    // The fast style forks without re-running the binary. The packet was built from bytes, so its
    // MMTYPE was never set, and reading it exits with code 1.
    GTEST_FLAG_SET(death_test_style, "fast");
    const unsigned char frame[] = {0x89, 0x12, 0x02};
    const TRxPacket received(frame, sizeof frame, nullptr);
    EXPECT_EXIT(received.MMTYPE(), ::testing::ExitedWithCode(1), "");
}

}  // namespace
