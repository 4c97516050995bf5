/*
 * Checks the three authorize request encodings, the range check in the confirmation decoder, the
 * adapter's verdicts in a simulated session, and how authorize indications are delivered.
 * FillStation and kStation give every request the same 22-byte station prefix: DAK bytes D0 to DF,
 * then address bytes 10 to 15. Concat assembles expected payloads from that prefix, a mode byte
 * and the mode's own fields. The end-to-end test sends its requests in a fixed order and then
 * picks individual 0xA010 payloads by their index in the session. The indication test puts packets
 * straight into the TL2Layer singleton and records what the subscriber receives in a vector
 * guarded by a mutex.
 */
#include "n3/apcm_authorize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "n2/key_derivation.h"
#include "n2/l2_layer.h"
#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::BytesOf;

const char* const kLocal = "02:00:00:00:00:01";
const uint8_t kRemoteMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x02};
const char* const kRemotePassword = "REMOTE-DEVICE-PASSWORD";

// Works for any request type that has dak and mac arrays, and writes exactly the bytes listed in
// kStation.
template <typename Request>
void FillStation(Request& req) {
    for (uint8_t i = 0; i < 16; ++i)
        req.dak[i] = static_cast<uint8_t>(0xD0 + i);
    for (uint8_t i = 0; i < 6; ++i)
        req.mac[i] = static_cast<uint8_t>(0x10 + i);
}

const Bytes kStation = {
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF,  // DAK
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15,                                                              // MAC
};

// The station, the mode byte, then the mode's fields.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    // The parts are appended in the order given, so Concat({kStation, {0x00, 0x5E}}) is 22 station
    // bytes followed by 00 5E.
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Mode 0 adds only its option byte. Mode 1 adds the 16-byte NMK and the 7-byte NID with no option
// byte. Mode 2 adds the NMK and then the option byte.
TEST(ApcmAuthorizeRequest, StationThenModeThenTheModesFields) {
    tS_APCM_AUTHORIZE_BASE_REQ base{};
    FillStation(base);
    tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ userInfo{};
    FillStation(userInfo);
    tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ userNmk{};
    FillStation(userNmk);
    for (uint8_t i = 0; i < 16; ++i)
        userInfo.nmk[i] = userNmk.nmk[i] = static_cast<uint8_t>(0x30 + i);
    for (uint8_t i = 0; i < 7; ++i)
        userInfo.nid[i] = static_cast<uint8_t>(0x70 + i);
    const Bytes nmk = {
        0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    };
    const Bytes nid = {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76};

    EXPECT_EQ(BytesOf(EncodeAuthorizeUsingCurrentAuthInfo(base, 0x5E)), Concat({kStation, {0x00, 0x5E}}));
    EXPECT_EQ(BytesOf(EncodeAuthorizeUserProvidedAuthInfo(userInfo)), Concat({kStation, {0x01}, nmk, nid}));
    EXPECT_EQ(BytesOf(EncodeAuthorizeUserProvidedNmk(userNmk, 0x5E)), Concat({kStation, {0x02}, nmk, {0x5E}}));
}

TEST(ApcmAuthorizeDecode, AnswersAboveFiveAreNotAuthorizeAnswers) {
    // The message version is set to 1 for this scope. Result code 5 must decode, while 6 must be
    // refused as unexpected.
    keyparamtest::ScopedMmv mmv(1);
    struct {
        Bytes payload;
        int status;
    } const rows[] = {{{0x05}, PLCMGMT_STATUS_DECODED}, {{0x06}, PLCMGMT_STATUS_UNEXPECTED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int{row.payload[0]});
        tS_APCM_AUTHORIZE_Result result{};
        EXPECT_EQ(keyparamtest::DecodePayload(row.payload, result, DecodeAuthorizeConfirmation), row.status);
    }
}

// The local adapter admits the remote one when the key matches the remote's
// device password; plcsim answers 1 for a wrong key and 2 for a station it
// does not know.
TEST(ApcmAuthorizeEndToEnd, AdapterJudgesTheStationsKey) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open(kLocal));
    tS_APCM_AUTHORIZE_BASE_REQ right{};
    // The key is derived from the remote adapter's device password, which is the key the local
    // adapter accepts.
    ASSERT_TRUE(plcmgmt_crypt::GenerateDAK(kRemotePassword, right.dak));
    std::copy(std::begin(kRemoteMac), std::end(kRemoteMac), right.mac);
    tS_APCM_AUTHORIZE_BASE_REQ wrongKey = right;
    // Inverting the first DAK byte spoils the key but keeps the known address.
    wrongKey.dak[0] ^= 0xFF;
    tS_APCM_AUTHORIZE_BASE_REQ unknown = right;
    // Changing the last address byte from 0x02 to 0x09 names a station the simulator does not
    // know, while keeping the correct key.
    unknown.mac[5] = 0x09;

    struct {
        const char* name;
        tS_APCM_AUTHORIZE_BASE_REQ station;
        uint32_t code;
    } const rows[] = {{"right key", right, 0}, {"wrong key", wrongKey, 1}, {"unknown station", unknown, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tS_APCM_AUTHORIZE_Result result;
        // Every row uses mode 0 with option 0x01, which is what the final "00 01" of the checked
        // payload reflects.
        Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO(row.station, 0x01, &result);
        EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.result_code, row.code);
    }

    // The last one: the derived key, the unknown address, mode 0, option 1.
    EXPECT_TRUE(keyparamtest::IsSentPayload(keyparamtest::SentPayload(session, 0xA010, 3),
                                            keyparamtest::SpacedHex(Bytes(unknown.dak, unknown.dak + 16)) +
                                                " 02 00 00 00 00 09 00 01"));

    // The two variants that name the network, for a station plcsim does not know.
    tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ userInfo{};
    FillStation(userInfo);
    // Only the first NMK byte and the last NID byte are non-zero. In the payload, 4E comes right
    // after mode 01 and 1D comes last, with 15 zero NMK bytes and 6 zero NID bytes between them.
    userInfo.nmk[0] = 0x4E;
    userInfo.nid[6] = 0x1D;
    tS_APCM_AUTHORIZE_Result result;
    Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO(userInfo, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 2u);
    EXPECT_TRUE(keyparamtest::IsSentPayload(
        keyparamtest::SentPayload(session, 0xA010, 4),
        "D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF 10 11 12 13 14 15 01 "
        "4E 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 1D"));

    tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ userNmk{};
    FillStation(userNmk);
    // Setting only the last NMK byte places 4E just before the option byte 03.
    userNmk.nmk[15] = 0x4E;
    Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ(userNmk, 0x03, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 2u);
    EXPECT_TRUE(keyparamtest::IsSentPayload(
        keyparamtest::SentPayload(session, 0xA010, 5),
        "D0 D1 D2 D3 D4 D5 D6 D7 D8 D9 DA DB DC DD DE DF 10 11 12 13 14 15 02 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 4E 03"));
}

// The indication callback and the test body share this list, so every access takes gSeenMutex.
std::mutex gSeenMutex;
std::vector<Bytes> gSeen;

void RecordAuthorizeIndication(unsigned char* data, unsigned short len) {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    gSeen.emplace_back(data, data + len);
}

// Returns a copy made under the lock, so callers can compare it without holding the mutex.
std::vector<Bytes> Seen() {
    std::lock_guard<std::mutex> lock(gSeenMutex);
    return gSeen;
}

// A clear indication as the fragmentation layer hands it up: message
// identifier, then the payload.
void Indicate(unsigned short mmtype, const Bytes& payload) {
    // The packet gets the given message type and version 2. The 0x33 identifier byte comes before
    // the payload, and the whole packet is handed to the layer's receive path, bypassing the
    // simulated network.
    TRxPacket packet;
    packet.MMTYPE(mmtype);
    packet.MMV(2);
    packet.push_back(static_cast<unsigned char>(0x33));
    for (uint8_t byte : payload)
        packet.push_back(static_cast<unsigned char>(byte));
    TL2Layer::GetInstance()->Handle_Receive(packet);
}

TEST(ApcmAuthorizeIndication, ReachesTheSubscriberUntilItUnsubscribes) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open(kLocal));
    Suscribe_APCM_AUTHORIZE_IND(RecordAuthorizeIndication);
    Indicate(0xA012, {0xAB, 0xCD});
    Indicate(0xA09E, {0xEE});  // a core dump is not an authorization
    // Only the 0xA012 indication reaches the subscriber, and it arrives without the identifier
    // byte, as AB CD.
    EXPECT_EQ(Seen(), (std::vector<Bytes>{{0xAB, 0xCD}}));

    EXPECT_TRUE(Unsubscribe_APCM_AUTHORIZE_IND(RecordAuthorizeIndication));
    Indicate(0xA012, {0x01});
    // Once unsubscribed, a further 0xA012 indication is no longer recorded, so the list still
    // holds one entry.
    EXPECT_EQ(Seen().size(), 1u);
}

}  // namespace
