/*
 * Tests TL2Layer, the singleton that stamps requests with a message identifier, pads or protects
 * their bodies, waits for the matching confirmation with time-outs and retransmissions, and hands
 * indications to subscribers. TFakeLowerLayer is installed below it: it records every transmitted
 * packet and, through a test-supplied responder, schedules replies that its own thread feeds into
 * the layer's Handle_Receive, as a receive thread would. Subscriber callbacks write into the
 * global journal g_Calls, which tests empty with TakeCalls. The fixture stops the fake's thread
 * before TL2Layer::Destroy, and each test starts from a fresh instance whose first identifier is
 * 1.
 */
#include "n2/l2_layer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "n2/crc32.h"
#include "support/callback_gate.h"

namespace {

using Bytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Request types chosen for their time-outs: 10 s x 2 attempts where a test
// counts transmissions (a slow machine must not cause a retransmission),
// 100 ms x 2 where a time-out is wanted, 10 ms x 1 for a quick failure.
constexpr unsigned short kLongRequest = 0xA058;
constexpr unsigned short kShortRequest = 0xA088;
constexpr unsigned short kQuickRequest = 0xA09C;

// Values of the MMV field that select the framing: protected bodies carry length, CRC and padding,
// clear ones start with the identifier.
constexpr unsigned char kMmvClear = 2;
constexpr unsigned char kMmvProtected = 1;

// Copies the body bytes from position 0 up to size(), which the tests compare as a whole.
Bytes BodyOf(const TOctetStream& stream) {
    return Bytes(stream.ptr(0), stream.ptr(0) + stream.size());
}

// Builds a received packet as the lower layer would hand it up, with the body bytes in the given
// order.
TRxPacket MessageFrom(unsigned short mmtype, unsigned char mmv, const Bytes& body,
                      unsigned short mtype = kEtherTypeVendorMme) {
    TRxPacket packet;
    packet.MMTYPE(mmtype);
    packet.MMV(mmv);
    packet.MTYPE(mtype);
    for (unsigned char octet : body)
        packet.push_back(octet);
    return packet;
}

// A protected body as the encryption layer hands it up after decryption:
// length, identifier, payload, CRC-32 (LE), padding.
Bytes Protected(unsigned char msgId, const Bytes& payload, bool corruptCrc = false, size_t paddingOctets = 16) {
    Bytes idAndPayload{msgId};
    idAndPayload.insert(idAndPayload.end(), payload.begin(), payload.end());
    // The CRC covers identifier and payload only, and the length field counts the same bytes:
    // identifier 01 with payload AA BB gives length 03 00.
    uint32_t crc = Crc32(idAndPayload.data(), idAndPayload.size());
    if (corruptCrc)
        crc ^= 0x00000100;
    const size_t length = idAndPayload.size();
    Bytes body{static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8)};
    body.insert(body.end(), idAndPayload.begin(), idAndPayload.end());
    for (int shift = 0; shift < 32; shift += 8)
        body.push_back(static_cast<unsigned char>(crc >> shift));
    // Padding of 0x5A bytes; 0 octets give a body that ends right after its CRC.
    body.insert(body.end(), paddingOctets, 0x5A);
    return body;
}

// A clear confirmation body: the request's identifier, then the payload.
TRxPacket ClearCnf(unsigned short mmtype, unsigned char msgId, const Bytes& payload) {
    Bytes body{msgId};
    body.insert(body.end(), payload.begin(), payload.end());
    return MessageFrom(mmtype, kMmvClear, body);
}

TRxPacket ProtectedCnf(unsigned short mmtype, unsigned char msgId, const Bytes& payload, bool corruptCrc = false) {
    return MessageFrom(mmtype, kMmvProtected, Protected(msgId, payload, corruptCrc));
}

// The identifier a request went out with: after the length field when protected.
unsigned char IdOf(const TTxPacket& sent) {
    return sent.MMV() == kMmvProtected ? sent[2] : sent[0];
}

// A confirmation's type is the request's plus one: 0xA058 is answered by 0xA059.
unsigned short CnfOf(const TTxPacket& sent) {
    return static_cast<unsigned short>(sent.MMTYPE() + 1);
}

// The delay is waited out only after the previous reply has been delivered, so the delays of one
// transmission's replies add up.
struct TScheduledReply {
    int delayMs;
    TRxPacket packet;
};

// Stands below the L2 layer: records what is sent and answers, as the
// receive thread would, from a thread of its own after a short delay.
class TFakeLowerLayer : public IProtocolLayer {
public:
    // The replies to the index-th transmission (counted from 0).
    using TResponder = std::function<std::vector<TScheduledReply>(const TTxPacket& sent, size_t index)>;

    // The worker starts here; m_Worker is declared last, so mutex, flags and queues exist before
    // the thread first touches them.
    explicit TFakeLowerLayer(IProtocolLayer& upper) : m_Upper(upper), m_Worker([this] { DeliverReplies(); }) {}
    ~TFakeLowerLayer() override { Stop(); }

    // A reply already taken from the queue is still delivered before the join returns; replies
    // still queued are dropped. A second call finds the thread joined and returns.
    void Stop() {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stopping = true;
        }
        m_Wake.notify_all();
        if (m_Worker.joinable())
            m_Worker.join();
    }

    void SetResponder(TResponder responder) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Responder = std::move(responder);
    }

    // The responder runs under m_Mutex with the index of this transmission, so it must not call
    // Sent or SetResponder, which would lock the same mutex again.
    void Transmit(TTxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Sent.push_back(packet);
        if (m_Responder)
            for (TScheduledReply& reply : m_Responder(packet, m_Sent.size() - 1))
                m_Replies.push_back(std::move(reply));
        m_Wake.notify_all();
    }

    // Nothing is received from below this fake, so incoming packets are ignored.
    void Handle_Receive(TRxPacket&) override {}

    // Returns a copy taken under the lock, so callers can read it while the worker keeps running.
    std::vector<TTxPacket> Sent() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Sent;
    }

private:
    // Delivers one reply at a time in queue order. The lock is released for the delay and the
    // delivery, so the layer can transmit again, for a retransmission say, from inside
    // Handle_Receive without blocking on m_Mutex.
    void DeliverReplies() {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            // Stopping takes priority over replies still queued.
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Replies.empty(); });
            if (m_Stopping)
                return;
            TScheduledReply reply = std::move(m_Replies.front());
            m_Replies.pop_front();
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            m_Upper.Handle_Receive(reply.packet);
            lock.lock();
        }
    }

    // Layer that receives the scheduled replies.
    IProtocolLayer& m_Upper;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stopping = false;
    TResponder m_Responder;
    std::vector<TTxPacket> m_Sent;
    std::deque<TScheduledReply> m_Replies;
    std::thread m_Worker;
};

// What subscriber callbacks saw. Callbacks are plain functions, so the
// journal is global.
struct TCall {
    std::string who;
    Bytes data;
    // Empty for callbacks that get no MAC address.
    Bytes srcMac;
};
std::mutex g_CallsMutex;
std::vector<TCall> g_Calls;

// Copies len bytes of data, and six bytes of mac when one is given; a null data with len 0 records
// an empty body.
void Record(const char* who, const unsigned char* data, unsigned short len, const unsigned char* mac = nullptr) {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    g_Calls.push_back({who, Bytes(data, data + len), mac ? Bytes(mac, mac + 6) : Bytes{}});
}

// Hands back the journal and leaves it empty, so each check sees only the calls since the previous
// one.
std::vector<TCall> TakeCalls() {
    std::lock_guard<std::mutex> lock(g_CallsMutex);
    return std::exchange(g_Calls, {});
}

std::vector<std::string> WhoWasCalled() {
    std::vector<std::string> names;
    for (const TCall& call : TakeCalls())
        names.push_back(call.who);
    return names;
}

void OnAuthorize(unsigned char* data, unsigned short len) { Record("authorize", data, len); }
void OnChannelMonitor(unsigned char* data, unsigned short len) { Record("channel monitor", data, len); }
void OnCoredump(unsigned char* data, unsigned short len) { Record("coredump", data, len); }
void OnChannelMonitorRich(unsigned char* data, unsigned short len, unsigned char* mac) {
    Record("channel monitor rich", data, len, mac);
}
void OnFirst(unsigned char* data, unsigned short len) { Record("first", data, len); }
void OnSecond(unsigned char* data, unsigned short len) { Record("second", data, len); }

class L2LayerTest : public ::testing::Test {
protected:
    // Drops journal entries left by an earlier test before attaching the fake below the layer.
    void SetUp() override {
        TakeCalls();
        m_L2->Set_Lower_Layer(&m_Lower);
    }
    void TearDown() override {
        m_Lower.Stop();  // no reply may reach a destroyed layer
        // The next GetInstance builds a new layer, so identifiers start again at 1 in the
        // following test.
        TL2Layer::Destroy();
        TakeCalls();
    }

    // Runs one transaction as the commands do; true when a confirmation came.
    bool Run(unsigned short mmtype, unsigned char mmv, const Bytes& payload, TRxPacket& response) {
        TTxPacket request(mmtype, kEtherTypeVendorMme);
        request.MMV(mmv);
        for (unsigned char octet : payload)
            request.Add_Body(octet);
        // Transmit runs the whole exchange, time-outs and retransmissions included;
        // Get_Response_Message then reports how it ended and fills response.
        m_L2->Transmit(request);
        return m_L2->Get_Response_Message(response);
    }

    bool Run(unsigned short mmtype, unsigned char mmv = kMmvClear) {
        TRxPacket ignored;
        return Run(mmtype, mmv, {}, ignored);
    }

    // True once count requests went down (gives up after five seconds).
    bool WaitForSent(size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Polls once a millisecond while the transaction runs on another thread.
        while (m_Lower.Sent().size() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // m_L2 is declared before m_Lower, so the fake is built on an existing layer; the fake is
    // destroyed first, after TearDown has already stopped it.
    TL2Layer* m_L2 = TL2Layer::GetInstance();
    TFakeLowerLayer m_Lower{*m_L2};
};

TEST_F(L2LayerTest, PadsClearBodiesWithZerosToThirtyEightBytes) {
    struct Row {
        unsigned short bodyOctets;
        unsigned short sentOctets;
    };
    // Clear bodies shorter than 38 bytes get zeros up to 38; bodies of 38 and more stay as they
    // are.
    for (const Row& row : {Row{1, 38}, Row{37, 38}, Row{38, 38}, Row{50, 50}}) {
        SCOPED_TRACE(row.bodyOctets);
        TTxPacket request(kLongRequest, kEtherTypeVendorMme);
        for (unsigned short i = 0; i < row.bodyOctets; ++i)
            request.Add_Body(static_cast<unsigned char>(0xC0 + i));
        m_L2->Padding(request);
        ASSERT_EQ(request.size(), row.sentOctets);
        for (unsigned short i = 0; i < row.sentOctets; ++i)
            ASSERT_EQ(request[i], i < row.bodyOctets ? static_cast<unsigned char>(0xC0 + i) : 0) << "at " << i;
    }
}

TEST_F(L2LayerTest, ProtectsBodiesWithLengthCrcAndBlockPadding) {
    struct Row {
        unsigned short bodyOctets;  // identifier and payload: the bytes 00 01 02 ...
        Bytes crcLe;                // CRC-32 of those bytes, least significant first
        unsigned short sentOctets;  // n + 6 rounded up to 16, plus one block
    };
    // n = 1: 7 bytes round up to 16, plus a block, 32; n = 26: 32 bytes already on a block edge,
    // plus a block, 48.
    const Row rows[] = {
        {1, {0x8D, 0xEF, 0x02, 0xD2}, 32},
        {10, {0x46, 0xD7, 0x6C, 0x45}, 32},  // 2 + 10 + 4 + 16: exactly one block of padding
        {26, {0xB2, 0x8B, 0x07, 0xBF}, 48},
        {27, {0xDC, 0xC3, 0xB0, 0x0A}, 64},  // 33 bytes need 31 of padding
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bodyOctets);
        TTxPacket request(kLongRequest, kEtherTypeVendorMme);
        for (unsigned short i = 0; i < row.bodyOctets; ++i)
            request.Add_Body(static_cast<unsigned char>(i));
        m_L2->CRCAndPadding(request);
        const Bytes sent = BodyOf(request);
        ASSERT_EQ(sent.size(), row.sentOctets);
        // Every row's length fits the low byte.
        EXPECT_EQ(sent[0], row.bodyOctets);  // length, little-endian
        EXPECT_EQ(sent[1], 0x00);
        for (unsigned short i = 0; i < row.bodyOctets; ++i)
            ASSERT_EQ(sent[2 + i], i);
        EXPECT_EQ(Bytes(sent.begin() + 2 + row.bodyOctets, sent.begin() + 6 + row.bodyOctets), row.crcLe);
    }

    // The padding is drawn afresh for every message.
    TTxPacket first(kLongRequest, kEtherTypeVendorMme), second(kLongRequest, kEtherTypeVendorMme);
    first.Add_Body(static_cast<unsigned char>(0x01));
    second.Add_Body(static_cast<unsigned char>(0x01));
    m_L2->CRCAndPadding(first);
    m_L2->CRCAndPadding(second);
    EXPECT_NE(BodyOf(first), BodyOf(second));
}

TEST_F(L2LayerTest, ClearTransactionStampsPadsAndReturnsTheConfirmation) {
    // Answers 2 ms later with the confirmation type and the request's own identifier.
    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        return std::vector<TScheduledReply>{{2, ClearCnf(CnfOf(sent), IdOf(sent), {0x11, 0x22})}};
    });
    TRxPacket response;
    ASSERT_TRUE(Run(kLongRequest, kMmvClear, {0xAB, 0xCD}, response));
    EXPECT_EQ(response.MMTYPE(), 0xA059);
    EXPECT_EQ(BodyOf(response), (Bytes{0x11, 0x22}));

    // A second transaction with an empty payload, to see the identifier advance.
    ASSERT_TRUE(Run(kLongRequest));
    const std::vector<TTxPacket> sent = m_Lower.Sent();
    ASSERT_EQ(sent.size(), 2u);
    Bytes expected = {
        0x01,        // message identifier: the first after start-up
        0xAB, 0xCD,  // payload
    };
    expected.resize(38, 0x00);  // zero padding to the minimum body
    EXPECT_EQ(BodyOf(sent[0]), expected);
    EXPECT_EQ(sent[0].MMTYPE(), kLongRequest);
    EXPECT_EQ(sent[1][0], 0x02);  // the next transaction takes the next identifier
}

TEST_F(L2LayerTest, ProtectedTransactionCarriesLengthAndCrcAndStripsTheConfirmation) {
    const Bytes confirmation = {
        0x03, 0x00,              // length: identifier and payload
        0x01,                    // message identifier of the request
        0xAA, 0xBB,              // payload
        0x42, 0x8D, 0xD8, 0xF6,  // CRC-32 of 01 AA BB, little-endian
        0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,
        0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A,  // padding
    };
    // The reply hard-codes identifier 1, the first after start-up, so the responder ignores the
    // request.
    m_Lower.SetResponder([&](const TTxPacket&, size_t) {
        return std::vector<TScheduledReply>{{2, MessageFrom(0xA059, kMmvProtected, confirmation)}};
    });
    TRxPacket response;
    ASSERT_TRUE(Run(kLongRequest, kMmvProtected, {0xAB, 0xCD}, response));
    EXPECT_EQ(BodyOf(response), (Bytes{0xAA, 0xBB}));

    const std::vector<TTxPacket> sent = m_Lower.Sent();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes head = {
        0x03, 0x00,              // length
        0x01, 0xAB, 0xCD,        // identifier, payload
        0x0A, 0x68, 0xA5, 0x56,  // CRC-32 of 01 AB CD, little-endian
    };
    const Bytes body = BodyOf(sent[0]);
    // 9 bytes of length, identifier, payload and CRC round up to 16, plus one block of padding.
    ASSERT_EQ(body.size(), 32u);
    // Only the head is compared, as the padding is random.
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 9), head);
}

TEST_F(L2LayerTest, RetransmitsAfterATimeOutWithTheSameIdentifier) {
    // The first transmission goes unanswered, so the 100 ms time-out of kShortRequest sends the
    // request again, and that one is answered at once.
    m_Lower.SetResponder([](const TTxPacket& sent, size_t index) {
        if (index == 0)
            return std::vector<TScheduledReply>{};
        return std::vector<TScheduledReply>{{0, ClearCnf(CnfOf(sent), IdOf(sent), {})}};
    });
    ASSERT_TRUE(Run(kShortRequest));
    const std::vector<TTxPacket> sent = m_Lower.Sent();
    ASSERT_EQ(sent.size(), 2u);
    // Clear padding is zeros, so the retransmission is byte for byte the same.
    EXPECT_EQ(BodyOf(sent[0]), BodyOf(sent[1]));
    EXPECT_EQ(sent[1][0], 0x01);
}

TEST_F(L2LayerTest, GivesUpAfterItsAttemptsAndMovesToTheNextIdentifier) {
    struct Row {
        unsigned short mmtype;
        size_t attempts;
    };
    // No responder is set, so every attempt times out; a failed transaction still uses up its
    // identifier, hence 1 and then 2.
    size_t sentBefore = 0;
    unsigned char expectedId = 1;
    for (const Row& row : {Row{kQuickRequest, 1}, Row{kShortRequest, 2}}) {
        SCOPED_TRACE(row.mmtype);
        EXPECT_FALSE(Run(row.mmtype));
        const std::vector<TTxPacket> sent = m_Lower.Sent();
        ASSERT_EQ(sent.size() - sentBefore, row.attempts);
        for (size_t i = sentBefore; i < sent.size(); ++i)
            EXPECT_EQ(sent[i][0], expectedId);
        sentBefore = sent.size();
        ++expectedId;
    }
}

TEST_F(L2LayerTest, IgnoresALateConfirmationAndKeepsWaiting) {
    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        const unsigned char id = IdOf(sent);
        // With identifier 1 current, the stale reply carries 0, the previous transaction's, and
        // comes first; the right one follows 30 ms later.
        return std::vector<TScheduledReply>{
            {0, ClearCnf(CnfOf(sent), static_cast<unsigned char>(id - 1), {0xEE})},  // the previous transaction's
            {30, ClearCnf(CnfOf(sent), id, {0x11})},
        };
    });
    TRxPacket response;
    ASSERT_TRUE(Run(kLongRequest, kMmvClear, {}, response));
    EXPECT_EQ(BodyOf(response), Bytes{0x11});
    EXPECT_EQ(m_Lower.Sent().size(), 1u);  // no retransmission for the late one
}

TEST_F(L2LayerTest, RetransmitsAtOnceOnAnUnrelatedIdentifierOrABadCrc) {
    struct Row {
        const char* name;
        unsigned char mmv;
        std::function<TRxPacket(const TTxPacket&)> spoiled;
    };
    // An identifier seven ahead is neither the current nor the previous one, so it does not count
    // as merely late.
    const Row rows[] = {
        {"unrelated identifier", kMmvClear,
         [](const TTxPacket& sent) { return ClearCnf(CnfOf(sent), static_cast<unsigned char>(IdOf(sent) + 7), {}); }},
        {"bad CRC", kMmvProtected,
         [](const TTxPacket& sent) { return ProtectedCnf(CnfOf(sent), IdOf(sent), {0x11}, true); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const size_t sentBefore = m_Lower.Sent().size();
        // Only the first transmission of the row gets the spoiled reply; the retransmission gets a
        // valid protected confirmation.
        m_Lower.SetResponder([&](const TTxPacket& sent, size_t index) {
            if (index == sentBefore)
                return std::vector<TScheduledReply>{{0, row.spoiled(sent)}};
            return std::vector<TScheduledReply>{{0, ProtectedCnf(CnfOf(sent), IdOf(sent), {0x22})}};
        });
        const auto start = std::chrono::steady_clock::now();
        TRxPacket response;
        ASSERT_TRUE(Run(kLongRequest, row.mmv, {}, response));
        // The time-out is 10 s: waiting for it would mean no immediate retransmission.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        const std::vector<TTxPacket> sent = m_Lower.Sent();
        ASSERT_EQ(sent.size() - sentBefore, 2u);
        EXPECT_EQ(IdOf(sent[sentBefore]), IdOf(sent[sentBefore + 1]));
        // Dropped before row and sentBefore, which the responder holds by reference, go out of
        // scope.
        m_Lower.SetResponder(nullptr);
    }
}

TEST_F(L2LayerTest, ErrorConfirmationEndsTheTransaction) {
    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        // The error body gives code 01, subcode 02 and argument bytes 34 12, read little-endian as
        // 0x1234.
        return std::vector<TScheduledReply>{{0, ClearCnf(kMmtypeErrorCnf, IdOf(sent), {0x01, 0x02, 0x34, 0x12})}};
    });
    TRxPacket response;
    // An error confirmation with the request's identifier counts as the answer: Run returns true
    // and nothing is sent again.
    ASSERT_TRUE(Run(kLongRequest, kMmvClear, {}, response));
    EXPECT_EQ(response.MMTYPE(), kMmtypeErrorCnf);
    EXPECT_EQ(m_Lower.Sent().size(), 1u);
    tS_APL2C_ERROR_CNF error{};
    ASSERT_TRUE(SetErrorCNFStruct(&error, response));
    EXPECT_EQ(error.error_code, 0x01);
    EXPECT_EQ(error.error_subcode, 0x02);
    EXPECT_EQ(error.error_argument, 0x1234);

    // The next transaction takes the next identifier.
    m_Lower.SetResponder(nullptr);
    // With no responder the quick request fails after its one attempt.
    EXPECT_FALSE(Run(kQuickRequest));
    EXPECT_EQ(m_Lower.Sent().back()[0], 0x02);
}

TEST_F(L2LayerTest, ErrorConfirmationForAnotherIdentifierIsIgnored) {
    // The error confirmation carries the next identifier, not this request's, so it does not end
    // the transaction; the second transmission is answered normally.
    m_Lower.SetResponder([](const TTxPacket& sent, size_t index) {
        if (index == 0)
            return std::vector<TScheduledReply>{
                {0, ClearCnf(kMmtypeErrorCnf, static_cast<unsigned char>(IdOf(sent) + 1), {0, 0, 0, 0})}};
        return std::vector<TScheduledReply>{{0, ClearCnf(CnfOf(sent), IdOf(sent), {})}};
    });
    TRxPacket response;
    ASSERT_TRUE(Run(kShortRequest, kMmvClear, {}, response));
    EXPECT_EQ(response.MMTYPE(), CnfOf(m_Lower.Sent().back()));
    EXPECT_EQ(m_Lower.Sent().size(), 2u);
}

TEST_F(L2LayerTest, ErrorRecordFromAShortBodyIsRefused) {
    tS_APL2C_ERROR_CNF error{};
    // Three bytes stop short of the full record: the call refuses, yet error_code shows the first
    // byte was stored while error_argument stays 0.
    EXPECT_FALSE(SetErrorCNFStruct(&error, MessageFrom(kMmtypeErrorCnf, kMmvClear, {0x07, 0x08, 0x09})));
    EXPECT_EQ(error.error_code, 0x07);
    EXPECT_EQ(error.error_argument, 0);
}

TEST_F(L2LayerTest, IdentifierWrapsFrom255To0AndThen255IsLate) {
    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        return std::vector<TScheduledReply>{{0, ClearCnf(CnfOf(sent), IdOf(sent), {})}};
    });
    // Identifiers start at 1, so 255 transactions use 1 to 255.
    for (int transaction = 1; transaction <= 255; ++transaction)
        ASSERT_TRUE(Run(kShortRequest)) << "transaction " << transaction;
    std::vector<TTxPacket> sent = m_Lower.Sent();
    EXPECT_EQ(sent.back()[0], 255);

    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        return std::vector<TScheduledReply>{
            {0, ClearCnf(CnfOf(sent), 255, {0xEE})},  // late: one behind 0
            {30, ClearCnf(CnfOf(sent), 0, {0x11})},
        };
    });
    const size_t sentBefore = sent.size();
    TRxPacket response;
    ASSERT_TRUE(Run(kLongRequest, kMmvClear, {}, response));
    sent = m_Lower.Sent();
    ASSERT_EQ(sent.size(), sentBefore + 1);
    // After 255 the identifier wraps to 0, and the reply for 255 only counts as late: no
    // retransmission, and the reply for 0 is returned.
    EXPECT_EQ(sent.back()[0], 0);
    EXPECT_EQ(BodyOf(response), Bytes{0x11});
}

TEST_F(L2LayerTest, OutcomeStaysAsTheTransactionLeftIt) {
    // Confirmations that arrive after Transmit returned and before the
    // caller asks for the outcome.
    const auto deliverStrays = [this](unsigned short cnf, unsigned char currentId) {
        // currentId + 9 is unrelated; the bad CRC and the matching reply carry the identifier the
        // next transaction would take.
        TRxPacket unrelated = ClearCnf(cnf, static_cast<unsigned char>(currentId + 9), {0xEE});
        TRxPacket badCrc = ProtectedCnf(cnf, currentId, {0xEE}, true);
        TRxPacket matching = ClearCnf(cnf, currentId, {0xEE});
        m_L2->Handle_Receive(unrelated);
        m_L2->Handle_Receive(badCrc);
        m_L2->Handle_Receive(matching);
    };

    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        return std::vector<TScheduledReply>{{0, ClearCnf(CnfOf(sent), IdOf(sent), {0x11})}};
    });
    TTxPacket succeeding(kLongRequest, kEtherTypeVendorMme);
    succeeding.MMV(kMmvClear);
    m_L2->Transmit(succeeding);
    // Identifier 1 has been answered, so 2 is the one the next transaction would take.
    deliverStrays(0xA059, 2);
    TRxPacket response;
    // The strays came after the exchange ended and do not replace its result.
    EXPECT_TRUE(m_L2->Get_Response_Message(response));
    EXPECT_EQ(BodyOf(response), Bytes{0x11});

    m_Lower.SetResponder(nullptr);
    TTxPacket failing(kQuickRequest, kEtherTypeVendorMme);
    failing.MMV(kMmvClear);
    m_L2->Transmit(failing);
    deliverStrays(0xA09D, 3);  // identifier 2 failed: 3 is current
    EXPECT_FALSE(m_L2->Get_Response_Message(response));

    // The strays neither advanced the identifier nor left a wake-up behind.
    EXPECT_FALSE(Run(kQuickRequest));
    const std::vector<TTxPacket> sent = m_Lower.Sent();
    EXPECT_EQ(sent.back()[0], 0x03);
}

TEST_F(L2LayerTest, DispatchesIndicationsWithoutTheirLayerBytes) {
    const unsigned char mac[6] = {0x00, 0x0B, 0x5D, 0x11, 0x22, 0x33};
    struct Row {
        const char* name;
        TRxPacket packet;
        std::vector<std::string> callees;
        Bytes payload;
    };
    const Row rows[] = {
        {"clear authorize indication: identifier removed",
         MessageFrom(kMmtypeAuthorizeInd, kMmvClear, {0x07, 0xAA, 0xBB}), {"authorize"}, {0xAA, 0xBB}},
        {"protected authorize indication", MessageFrom(kMmtypeAuthorizeInd, kMmvProtected, Protected(0x07, {0xAA, 0xBB})),
         {"authorize"}, {0xAA, 0xBB}},
        {"protected authorize indication with a bad CRC: dropped, its bytes are not the adapter's",
         MessageFrom(kMmtypeAuthorizeInd, kMmvProtected, Protected(0x07, {0xAA, 0xBB}, true)), {}, {}},
        {"channel-monitor indication: two leading bytes removed, never decrypted",
         MessageFrom(kMmtypeChannelMonitorInd, kMmvProtected, {0x07, 0x00, 0xC1, 0xC2}),
         {"channel monitor", "channel monitor rich"}, {0xC1, 0xC2}},
        {"core-dump indication unchanged", MessageFrom(kMmtypeCoredumpInd, kMmvProtected, {0xD1, 0xD2, 0xD3}),
         {"coredump"}, {0xD1, 0xD2, 0xD3}},
    };
    // Plain subscriptions are keyed by MMTYPE; the rich one is called here only for
    // channel-monitor indications, with the sender's MAC address.
    m_L2->Subscribe(OnAuthorize, kMmtypeAuthorizeInd);
    m_L2->Subscribe(OnChannelMonitor, kMmtypeChannelMonitorInd);
    m_L2->SubscribeRich(OnChannelMonitorRich);
    m_L2->Subscribe(OnCoredump, kMmtypeCoredumpInd);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows are const, so each packet is copied before its source MAC is set.
        TRxPacket packet = row.packet;
        packet.SetSrcMAC(mac);
        m_L2->Handle_Receive(packet);
        const std::vector<TCall> calls = TakeCalls();
        ASSERT_EQ(calls.size(), row.callees.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].who, row.callees[i]);
            EXPECT_EQ(calls[i].data, row.payload);
        }
        // The rich callback comes second and is the only one that gets the MAC.
        if (row.callees.size() == 2) {
            EXPECT_EQ(calls[1].srcMac, Bytes(mac, mac + 6));
        }
    }
}

TEST_F(L2LayerTest, CallsSubscriptionsInOrderAndUnsubscribeRemovesRepeats) {
    m_L2->Subscribe(OnFirst, kMmtypeCoredumpInd);
    m_L2->Subscribe(OnFirst, kMmtypeCoredumpInd);
    m_L2->Subscribe(OnSecond, kMmtypeCoredumpInd);
    m_L2->Subscribe(OnFirst, kMmtypeAuthorizeInd);  // another type: not called for core dumps
    m_L2->SubscribeRich(OnChannelMonitorRich);
    const auto deliverCoredump = [this] {
        TRxPacket packet = MessageFrom(kMmtypeCoredumpInd, kMmvClear, {0x01});
        m_L2->Handle_Receive(packet);
    };

    deliverCoredump();
    // The duplicate subscription is called twice, in subscription order.
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"first", "first", "second"}));

    m_L2->Unsubscribe(nullptr);       // matches nothing, not the rich subscription
    m_L2->UnsubscribeRich(nullptr);   // matches nothing, not the plain ones
    // Removes every subscription of OnFirst, the authorize one included.
    m_L2->Unsubscribe(OnFirst);
    deliverCoredump();
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"second"}));

    TRxPacket authorize = MessageFrom(kMmtypeAuthorizeInd, kMmvClear, {0x01});
    m_L2->Handle_Receive(authorize);
    EXPECT_TRUE(WhoWasCalled().empty());  // every subscription of OnFirst went

    TRxPacket channelMonitor = MessageFrom(kMmtypeChannelMonitorInd, kMmvClear, {0x01, 0x00});
    m_L2->Handle_Receive(channelMonitor);
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"channel monitor rich"}));
    m_L2->UnsubscribeRich(OnChannelMonitorRich);
    m_L2->Handle_Receive(channelMonitor);
    EXPECT_TRUE(WhoWasCalled().empty());
}

// Removes itself and the subscription after it while its own dispatch is still running.
void UnsubscribeBothFromInside(unsigned char* data, unsigned short len) {
    Record("unsubscriber", data, len);
    TL2Layer::GetInstance()->Unsubscribe(UnsubscribeBothFromInside);
    TL2Layer::GetInstance()->Unsubscribe(OnSecond);
}

TEST_F(L2LayerTest, UnsubscribingFromInsideACallbackTakesEffectAtOnce) {
    m_L2->Subscribe(UnsubscribeBothFromInside, kMmtypeCoredumpInd);
    m_L2->Subscribe(OnSecond, kMmtypeCoredumpInd);
    TRxPacket packet = MessageFrom(kMmtypeCoredumpInd, kMmvClear, {0x01});
    m_L2->Handle_Receive(packet);  // would hang here if the callback waited for its own dispatch
    // OnSecond, subscribed after the unsubscriber, is skipped within the same dispatch.
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"unsubscriber"}));
    m_L2->Handle_Receive(packet);
    EXPECT_TRUE(WhoWasCalled().empty());
}

// Lets a test hold a callback inside its body until Release.
plctest::CallbackGate g_Gate;

void WaitAtTheGate(unsigned char* data, unsigned short len) {
    g_Gate.HoldInside();
    Record("callback returned", data, len);
}

void DeliverCoredumpFrom(TL2Layer* l2) {
    TRxPacket packet = MessageFrom(kMmtypeCoredumpInd, kMmvClear, {0x01});
    l2->Handle_Receive(packet);
}

TEST_F(L2LayerTest, UnsubscribeWaitsForTheCallbackRunningOnAnotherThread) {
    m_L2->Subscribe(WaitAtTheGate, kMmtypeCoredumpInd);
    std::thread receiver(DeliverCoredumpFrom, m_L2);
    // The callback is now inside, on the receiver thread.
    ASSERT_TRUE(g_Gate.WaitUntilInside());
    std::thread unsubscriber([this] {
        m_L2->Unsubscribe(WaitAtTheGate);
        Record("unsubscribe returned", nullptr, 0);
    });
    std::this_thread::sleep_for(20ms);  // give a wrong Unsubscribe the chance to return early
    g_Gate.Release();
    receiver.join();
    unsubscriber.join();
    // Unsubscribe returned only after the callback it removed had finished.
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"callback returned", "unsubscribe returned"}));
}

// A subscriber writing to a pipe that nobody reads.
plctest::CallbackGate g_StuckGate;

void StayStuck(unsigned char* data, unsigned short len) {
    g_StuckGate.HoldInside();
    Record("stuck callback returned", data, len);
}

TEST_F(L2LayerTest, UnsubscribeGivesUpOnACallbackThatDoesNotReturn) {
    m_L2->Subscribe(StayStuck, kMmtypeCoredumpInd);
    m_L2->Subscribe(OnSecond, kMmtypeCoredumpInd);
    std::thread receiver(DeliverCoredumpFrom, m_L2);
    ASSERT_TRUE(g_StuckGate.WaitUntilInside());
    // Returns although the callback is still inside, and says so.
    EXPECT_FALSE(m_L2->Unsubscribe(StayStuck));
    EXPECT_TRUE(WhoWasCalled().empty());
    // A later subscription of the same dispatch is not waited for either.
    EXPECT_FALSE(m_L2->Unsubscribe(OnSecond));
    g_StuckGate.Release();
    receiver.join();
    // The dispatch that was under way skips the removed subscription.
    EXPECT_EQ(WhoWasCalled(), (std::vector<std::string>{"stuck callback returned"}));
    TRxPacket later = MessageFrom(kMmtypeCoredumpInd, kMmvClear, {0x02});
    m_L2->Handle_Receive(later);
    EXPECT_TRUE(WhoWasCalled().empty());
    EXPECT_TRUE(m_L2->Unsubscribe(StayStuck));  // nothing runs: nothing to wait for
}

TEST_F(L2LayerTest, AbortEndsTheTransactionInProgressAndSendsNoMore) {
    // Runs on its own thread because the transaction blocks until it ends.
    std::thread caller([this] { EXPECT_FALSE(Run(kLongRequest)); });
    ASSERT_TRUE(WaitForSent(1));
    // Without the abort the caller would wait 2 x 10 s.
    m_L2->AbortTransactions();
    caller.join();
    // The abort also cut off the second attempt the time-out would have sent.
    EXPECT_EQ(m_Lower.Sent().size(), 1u);

    // Later transactions fail before sending.
    EXPECT_FALSE(Run(kLongRequest));
    EXPECT_EQ(m_Lower.Sent().size(), 1u);
}

// Atomics, as the callbacks run on the feeder thread while the test reads them.
std::atomic<int> g_SubscribedCalls{0};
std::atomic<int> g_TickerCalls{0};
void CountSubscribed(unsigned char*, unsigned short) { ++g_SubscribedCalls; }
void CountTicks(unsigned char*, unsigned short) { ++g_TickerCalls; }

// Spins, yielding, until the condition holds; false after five seconds.
template <typename Condition>
bool WaitUntil(Condition isMet) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!isMet()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST_F(L2LayerTest, SubscriptionsChangeSafelyWhileIndicationsArrive) {
    m_L2->Subscribe(CountTicks, kMmtypeCoredumpInd);
    std::atomic<bool> isFeeding{true};
    // Delivers core dumps without pause until told to stop, so every Subscribe and Unsubscribe
    // below races a dispatch.
    std::thread feeder([&] {
        while (isFeeding) {
            TRxPacket packet = MessageFrom(kMmtypeCoredumpInd, kMmvClear, {0x01});
            m_L2->Handle_Receive(packet);
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 100; ++round) {
        const int before = g_SubscribedCalls;
        m_L2->Subscribe(CountSubscribed, kMmtypeCoredumpInd);
        m_L2->Subscribe(OnSecond, kMmtypeAuthorizeInd);  // list changes that dispatch must skip
        ASSERT_TRUE(WaitUntil([&] { return g_SubscribedCalls > before; })) << "round " << round;
        m_L2->Unsubscribe(CountSubscribed);
        m_L2->Unsubscribe(OnSecond);
        const int afterUnsubscribe = g_SubscribedCalls;
        const int ticks = g_TickerCalls;
        // At least three further ticks show that later dispatches ran after Unsubscribe returned,
        // and none of them may call the removed callback.
        ASSERT_TRUE(WaitUntil([&] { return g_TickerCalls > ticks + 2; }));
        ASSERT_EQ(g_SubscribedCalls, afterUnsubscribe) << "called after Unsubscribe returned, round " << round;
    }
    isFeeding = false;
    feeder.join();
}

TEST_F(L2LayerTest, DropsBodiesTooShortForWhatTheLayerReads) {
    m_L2->Subscribe(OnAuthorize, kMmtypeAuthorizeInd);
    m_L2->Subscribe(OnChannelMonitor, kMmtypeChannelMonitorInd);
    m_L2->SubscribeRich(OnChannelMonitorRich);

    struct Row {
        const char* name;
        std::function<TRxPacket(unsigned short cnf, unsigned char id)> make;
    };
    // Each malformed reply must be dropped: no callback runs and, with no answer left, the
    // kShortRequest transaction fails. Indications in place of a confirmation are held to the same
    // limits and answer nothing.
    const Row rows[] = {
        {"clear confirmation without identifier",
         [](unsigned short cnf, unsigned char) { return MessageFrom(cnf, kMmvClear, {}); }},
        {"protected body of one byte",
         [](unsigned short cnf, unsigned char) { return MessageFrom(cnf, kMmvProtected, {0x05}); }},
        {"protected body with length 0: no identifier",
         [](unsigned short cnf, unsigned char) {
             // Length 0 leaves no identifier, though CRC and padding bytes follow.
             return MessageFrom(cnf, kMmvProtected, {0x00, 0x00, 0x1C, 0xDF, 0x44, 0x21, 0x5A, 0x5A});
         }},
        {"protected length beyond the body",
         [](unsigned short cnf, unsigned char id) {
             // The length field claims 32 bytes of an eight-byte body.
             return MessageFrom(cnf, kMmvProtected, {0x20, 0x00, id, 0x11, 0x22, 0x33, 0x44, 0x55});
         }},
        {"protected body one byte short of its CRC",
         [](unsigned short cnf, unsigned char id) {
             // Without padding the body ends with its CRC; removing one byte cuts into it.
             Bytes body = Protected(id, {0x11}, false, 0);
             body.pop_back();
             return MessageFrom(cnf, kMmvProtected, body);
         }},
        {"clear authorize indication without identifier",
         [](unsigned short, unsigned char) { return MessageFrom(kMmtypeAuthorizeInd, kMmvClear, {}); }},
        {"channel-monitor indication of one byte",
         [](unsigned short, unsigned char) { return MessageFrom(kMmtypeChannelMonitorInd, kMmvClear, {0x01}); }},
        {"empty channel-monitor indication",
         [](unsigned short, unsigned char) { return MessageFrom(kMmtypeChannelMonitorInd, kMmvClear, {}); }},
        {"MMTYPE above the range",
         [](unsigned short, unsigned char id) { return ClearCnf(0xA0BA, id, {}); }},
        {"MMTYPE below the range",
         [](unsigned short, unsigned char id) { return ClearCnf(0x0013, id, {}); }},
        {"no MMTYPE",
         [](unsigned short, unsigned char id) {
             TRxPacket packet;
             packet.push_back(id);
             return packet;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_Lower.SetResponder([&](const TTxPacket& sent, size_t) {
            return std::vector<TScheduledReply>{{0, row.make(CnfOf(sent), IdOf(sent))}};
        });
        EXPECT_FALSE(Run(kShortRequest));
        EXPECT_TRUE(WhoWasCalled().empty());
    }

    // At the limit: a protected body with its CRC and no padding is accepted.
    m_Lower.SetResponder([](const TTxPacket& sent, size_t) {
        return std::vector<TScheduledReply>{
            {0, MessageFrom(CnfOf(sent), kMmvProtected, Protected(IdOf(sent), {0x11}, false, 0))}};
    });
    TRxPacket response;
    // 2 bytes of length, identifier, one payload byte and 4 of CRC: 8 bytes are enough.
    ASSERT_TRUE(Run(kShortRequest, kMmvProtected, {}, response));
    EXPECT_EQ(BodyOf(response), Bytes{0x11});
}

}  // namespace
