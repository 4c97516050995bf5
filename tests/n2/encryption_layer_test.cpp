/*
 * Tests the encryption layer placed between two recording layers. Version-1 vendor messages are
 * encrypted on the way down and decrypted on the way up; other forms pass in clear. Sent envelopes
 * are opened by a separate TEncryptionManager built from the same password, so the check does not
 * rely on the layer reading its own output. The receive side is tested against malformed lengths,
 * against a missing or refused password, and against a password swapped while another thread is
 * receiving.
 */
#include "n2/encryption_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "n2/encryption_manager.h"

namespace {

using plcmgmt_crypt::TEncryptionManager;
using Bytes = std::vector<unsigned char>;

// A password for tests that do not depend on which keys it gives.
const char* const kDefaultDpw = "WQEMTRAZKHBNUVYD";

Bytes BytesOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

TOctetStream StreamOf(const Bytes& bytes) {
    return TOctetStream(bytes.data(), static_cast<unsigned short>(bytes.size()));
}

// Stands below and above the layer and keeps what reaches it.
class TRecordingLayer : public IProtocolLayer {
public:
    // Both recording methods lock the mutex, because one test calls into the layer from a second
    // thread.
    void Transmit(TTxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        sent.push_back(packet);
    }
    void Handle_Receive(TRxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++receivedCount;
        // The concurrency test turns keeping off and only counts, so the vector does not grow
        // while the receive loop spins.
        if (keepReceived)
            received.push_back(packet);
    }

    std::vector<TTxPacket> sent;
    std::vector<TRxPacket> received;
    size_t receivedCount = 0;
    bool keepReceived = true;

private:
    std::mutex m_Mutex;
};

// The plaintext of a version-1 body as the L2 layer leaves it: length,
// identifier, payload, CRC, padding; 32 bytes.
const Bytes kBody = {
    0x05, 0x00,                                      // length: identifier and payload
    0x07,                                            // message identifier
    0x01, 0x02, 0x03, 0x04,                          // payload
    0xDE, 0xAD, 0xBE, 0xEF,                          // CRC (not checked here)
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,  // padding
    0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24,
};

// By default the request carries MMV as given and the vendor EtherType. Only MMV 1 with that
// EtherType is expected to be encrypted.
TTxPacket Request(unsigned char mmv, unsigned short mtype = kEtherTypeVendorMme, const Bytes& body = kBody) {
    TTxPacket packet(0xA05C, mtype, StreamOf(body));
    packet.MMV(mmv);
    return packet;
}

TRxPacket Received(unsigned short mmtype, unsigned char mmv, const Bytes& body,
                   unsigned short mtype = kEtherTypeVendorMme) {
    TRxPacket packet;
    packet.Add_Fragment(StreamOf(body));
    packet.MMTYPE(mmtype);
    packet.MMV(mmv);
    packet.MTYPE(mtype);
    return packet;
}

// Decrypts an encrypted body with a separate manager of the same password.
Bytes Decrypt(const Bytes& envelope, const std::string& dpw, bool legacy) {
    // The first PLC_IV_SIZE octets of an envelope are the vector. Everything after them is
    // decrypted in place in data.
    TEncryptionManager manager(dpw, legacy);
    Bytes data(envelope.begin() + TEncryptionManager::PLC_IV_SIZE, envelope.end());
    manager.AesDecrypt(envelope.data(), data.data(), data.size());
    return data;
}

class EncryptionLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layer is a singleton; TearDown destroys it, so keys set in one test do not reach the
        // next.
        m_Layer = TEncryptionLayer::GetInstance();
        m_Layer->Set_Lower_Layer(&m_Below);
        m_Layer->Set_Upper_Layer(&m_Above);
    }
    void TearDown() override { TEncryptionLayer::Destroy(); }

    TEncryptionLayer* m_Layer = nullptr;
    TRecordingLayer m_Below;
    TRecordingLayer m_Above;
};

TEST_F(EncryptionLayerTest, EncryptsVersionOneBodiesBehindTheirVector) {
    for (bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy" : "current");
        // The DAK of this password holds a zero byte: the two derivations
        // give different message keys.
        const std::string dpw = "PASSWORD00000031";
        // legacy chooses which key derivation SetDPW applies to the password.
        ASSERT_TRUE(m_Layer->SetDPW(dpw, legacy));
        TTxPacket request = Request(1);
        m_Layer->Transmit(request);

        ASSERT_EQ(m_Below.sent.size(), 1u);
        const TTxPacket& sent = m_Below.sent.back();
        EXPECT_EQ(sent.MMTYPE(), 0xA05C);
        EXPECT_EQ(sent.MMV(), 1);
        const Bytes envelope = BytesOf(sent);
        // Vector plus ciphertext of the same length as the 32-octet body: the body is already
        // whole blocks, so nothing is added.
        ASSERT_EQ(envelope.size(), TEncryptionManager::PLC_IV_SIZE + kBody.size());
        EXPECT_EQ(Decrypt(envelope, dpw, legacy), kBody);
        // The other derivation must fail to give the body back, which shows that legacy really
        // changes the key for this password.
        EXPECT_NE(Decrypt(envelope, dpw, !legacy), kBody);
        m_Below.sent.clear();
    }
}

TEST_F(EncryptionLayerTest, DecryptsWhatItEncrypted) {
    ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
    TTxPacket request = Request(1);
    m_Layer->Transmit(request);
    ASSERT_EQ(m_Below.sent.size(), 1u);

    // The sent envelope comes back as a confirmation with MMV 1. The layer above must receive the
    // plaintext, with the MMTYPE unchanged.
    TRxPacket confirmation = Received(0xA05D, 1, BytesOf(m_Below.sent[0]));
    m_Layer->Handle_Receive(confirmation);
    ASSERT_EQ(m_Above.received.size(), 1u);
    EXPECT_EQ(BytesOf(m_Above.received[0]), kBody);
    EXPECT_EQ(m_Above.received[0].MMTYPE(), 0xA05D);
}

TEST_F(EncryptionLayerTest, EveryRequestGetsAFreshVector) {
    ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
    for (int i = 0; i < 2; ++i) {
        TTxPacket request = Request(1);
        m_Layer->Transmit(request);
    }
    ASSERT_EQ(m_Below.sent.size(), 2u);
    const Bytes first = BytesOf(m_Below.sent[0]);
    const Bytes second = BytesOf(m_Below.sent[1]);
    // The first 16 octets are the vector. Two requests with the same body must differ there, and
    // so also in their ciphertext.
    EXPECT_NE(Bytes(first.begin(), first.begin() + 16), Bytes(second.begin(), second.begin() + 16));
    EXPECT_NE(first, second);
}

TEST_F(EncryptionLayerTest, ClearFormsPassUnchanged) {
    ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
    // 20 bytes: not whole cipher blocks, which must not matter in clear.
    const Bytes oddBody(20, 0x5A);
    struct Row {
        const char* name;
        unsigned short mmtype;
        unsigned char mmv;
        unsigned short mtype;
    };
    const Row rows[] = {
        {"version 2", 0xA05D, 2, kEtherTypeVendorMme},
        {"HomePlug AV ethertype", 0xA05D, 1, kEtherTypeHomePlugAv},
        {"channel-monitor indication, version 1", kMmtypeChannelMonitorInd, 1, kEtherTypeVendorMme},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TRxPacket packet = Received(row.mmtype, row.mmv, oddBody, row.mtype);
        m_Layer->Handle_Receive(packet);
        ASSERT_EQ(m_Above.received.size(), 1u);
        EXPECT_EQ(BytesOf(m_Above.received[0]), oddBody);
        m_Above.received.clear();

        if (row.mmtype == kMmtypeChannelMonitorInd)
            continue;  // never sent
        TTxPacket request = Request(row.mmv, row.mtype, oddBody);
        m_Layer->Transmit(request);
        ASSERT_EQ(m_Below.sent.size(), 1u);
        EXPECT_EQ(BytesOf(m_Below.sent[0]), oddBody);
        m_Below.sent.clear();
    }
}

TEST_F(EncryptionLayerTest, DropsBodiesThatAreNotAVectorAndWholeBlocks) {
    ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
    struct Row {
        size_t octets;
        bool passed;
    };
    // A body passes only if it holds the 16-octet vector plus at least one whole 16-octet block.
    // So 32 and 48 pass, 17, 31, 33 and 40 end in a partial block, and 16 or fewer leave no
    // ciphertext at all.
    const Row rows[] = {
        {0, false}, {15, false}, {16, false},  // no ciphertext at all
        {17, false}, {31, false}, {33, false}, {40, false},
        {32, true},  {48, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.octets);
        TRxPacket packet = Received(0xA05D, 1, Bytes(row.octets, 0x42));
        m_Layer->Handle_Receive(packet);
        EXPECT_EQ(m_Above.received.size(), row.passed ? 1u : 0u);
        if (row.passed) {
            // What goes up is the body without its vector: for example, 48 octets give 32.
            EXPECT_EQ(m_Above.received[0].size(), row.octets - 16);
        }
        m_Above.received.clear();
    }
}

TEST_F(EncryptionLayerTest, WithoutAPasswordEncryptedTrafficIsDropped) {
    struct Row {
        const char* name;
        const char* dpw;  // null: never set
    };
    // 65 characters is refused, while 64 is accepted, as the last line of the test checks.
    const std::string tooLong(65, 'p');
    const Row rows[] = {{"never set", nullptr}, {"refused password", tooLong.c_str()}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.dpw != nullptr) {
            // A working password is set first, so the test shows that the refusal clears it rather
            // than just leaving nothing set.
            ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
            // A refused password also discards the keys it was to replace.
            EXPECT_FALSE(m_Layer->SetDPW(row.dpw, false));
        }
        TTxPacket encrypted = Request(1);
        m_Layer->Transmit(encrypted);
        // 48 octets would pass the length checks, so this packet is dropped only because there are
        // no keys.
        TRxPacket confirmation = Received(0xA05D, 1, Bytes(48, 0x42));
        m_Layer->Handle_Receive(confirmation);
        EXPECT_TRUE(m_Below.sent.empty());
        EXPECT_TRUE(m_Above.received.empty());

        // MMV 2 travels in clear, so it still passes both ways without keys.
        TTxPacket clear = Request(2);
        m_Layer->Transmit(clear);
        TRxPacket clearConfirmation = Received(0xA05D, 2, kBody);
        m_Layer->Handle_Receive(clearConfirmation);
        EXPECT_EQ(m_Below.sent.size(), 1u);
        EXPECT_EQ(m_Above.received.size(), 1u);
        m_Below.sent.clear();
        m_Above.received.clear();
    }
    EXPECT_TRUE(m_Layer->SetDPW(std::string(64, 'p'), false));
}

TEST_F(EncryptionLayerTest, PasswordChangeWhileReceivingIsSafe) {
    // The receive thread decrypts while the caller's thread replaces the
    // keys. The cipher itself runs inside OpenSSL, out of the address
    // sanitizer's sight; the thread sanitizer reports an unguarded swap here.
    ASSERT_TRUE(m_Layer->SetDPW(kDefaultDpw, false));
    // Only counting here, so the received vector does not grow while the loop spins.
    m_Above.keepReceived = false;
    std::atomic<bool> done{false};
    std::thread receiver([&] {
        const Bytes envelope(16 + 16, 0x42);
        while (!done.load()) {
            TRxPacket packet = Received(0xA05D, 1, envelope);
            m_Layer->Handle_Receive(packet);
        }
    });
    for (int i = 0; i < 100; ++i)
        m_Layer->SetDPW(i % 2 == 0 ? "PASSWORD00000031" : kDefaultDpw, i % 3 == 0);
    done = true;
    receiver.join();
    // A decrypted body is passed up without its content being checked, as the 32-octet row above
    // shows, so each packet the receiver handled with keys set adds to the count.
    EXPECT_GT(m_Above.receivedCount, 0u);
}

}  // namespace
