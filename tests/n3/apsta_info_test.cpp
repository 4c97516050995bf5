#include "n3/apsta_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "n2/mac_address.h"
#include "n3/info_decoding.h"
#include "n3/info_simulation.h"
#include "support/station_socket.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

int32_t Decode(TWireReader& in, tS_APSTA_INFO_CNF& cnf) {
    return DecodeStationInfo(in, cnf);
}

// Chip identifier, five words (distinct bytes, so that a shifted offset
// shows), no entries yet: the 25 bytes every answer starts with.
Bytes HeadWithCount(uint8_t entries) {
    return {
        0x06, 0x00, 0x00, 0x00,  // chip_id 6
        0x01, 0x02, 0x03, 0x04,  // info_word1 0x04030201
        0x05, 0x06, 0x07, 0x08,  // info_word2
        0x09, 0x0A, 0x0B, 0x0C,  // info_word3
        0x0D, 0x0E, 0x0F, 0x10,  // info_word4
        0x11, 0x12, 0x13, 0x14,  // info_word5 0x14131211
        entries,                 // N
    };
}

const Bytes kTwoEntries = {
    0x01, 0x40, 0x00, 0x00, 0x00,  // entry 0: id 1, value 64
    0x02, 0x00, 0x02, 0x00, 0x00,  // entry 1: id 2, value 0x200
};
const Bytes kWord6 = {0x00, 0x01, 0x00, 0x00};          // info_word6 0x100
const Bytes kText = Concat({{0x0D}, infotest::TextBytes("KRLN321-AV600")});  // L 13, text
const Bytes kVersionAndWord7 = {
    0x11, 0x04, 0x02, 0x00,  // fw_version 0x00020411: 2.4.17
    0x77, 0x66, 0x55, 0x44,  // info_word7 0x44556677
};
const Bytes kWord8 = {0x88, 0x99, 0xAA, 0xBB};  // info_word8 0xBBAA9988
const Bytes kClosingBytes = {0x5A, 0xC3};       // info_byte1, info_byte2

const Bytes kFullAnswer = Concat({HeadWithCount(2), kTwoEntries, kWord6, kText, kVersionAndWord7, kWord8, kClosingBytes});

TEST(ApstaInfoDecode, ReadsEveryFieldOfAFullAnswer) {
    tS_APSTA_INFO_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kFullAnswer, cnf, Decode), PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(cnf.chip_id, 6u);
    EXPECT_EQ(cnf.info_word1, 0x04030201u);
    EXPECT_EQ(cnf.info_word2, 0x08070605u);
    EXPECT_EQ(cnf.info_word3, 0x0C0B0A09u);
    EXPECT_EQ(cnf.info_word4, 0x100F0E0Du);
    EXPECT_EQ(cnf.info_word5, 0x14131211u);
    ASSERT_EQ(cnf.num_entries, 2);
    ASSERT_NE(cnf.entries, nullptr);
    EXPECT_EQ(cnf.entries->entry_id, 1);
    EXPECT_EQ(cnf.entries->entry_value, 64u);
    ASSERT_NE(cnf.entries->next, nullptr);
    EXPECT_EQ(cnf.entries->next->entry_id, 2);
    EXPECT_EQ(cnf.entries->next->entry_value, 0x200u);
    EXPECT_EQ(cnf.entries->next->next, nullptr);
    EXPECT_EQ(cnf.info_word6, 0x100u);
    ASSERT_EQ(cnf.text_length, 13);
    ASSERT_NE(cnf.text, nullptr);
    EXPECT_EQ(std::string(cnf.text, cnf.text_length), "KRLN321-AV600");
    EXPECT_EQ(cnf.text[cnf.text_length], '\0');
    EXPECT_EQ(cnf.fw_version, 0x00020411u);
    EXPECT_EQ(cnf.info_word7, 0x44556677u);
    EXPECT_EQ(cnf.info_word8, 0xBBAA9988u);
    EXPECT_EQ(cnf.info_byte1, 0x5A);
    EXPECT_EQ(cnf.info_byte2, 0xC3);

    Free_APSTA_INFO_CNF(&cnf);
    EXPECT_EQ(cnf.num_entries, 0);
    EXPECT_EQ(cnf.entries, nullptr);
    EXPECT_EQ(cnf.text, nullptr);
    Free_APSTA_INFO_CNF(&cnf);  // a second call finds nothing to free
    Free_APSTA_INFO_CNF(nullptr);
}

// Older firmware ends its answer after any of the optional groups; what it
// did not send is 0. The closing bytes sit where the payload ends the
// version words, wherever that is.
struct TTailCase {
    const char* name;
    Bytes payload;
    int32_t status;
    uint32_t infoWord6;
    uint8_t textLength;
    uint32_t fwVersion;
    uint32_t infoWord7;
    uint32_t infoWord8;
    uint8_t infoByte1;
    uint8_t infoByte2;
};

TEST(ApstaInfoDecode, ShortAnswersKeepWhatTheyHoldAndZeroTheRest) {
    const TTailCase cases[] = {
        {"25 bytes", HeadWithCount(0), PLCMGMT_STATUS_UNEXPECTED, 0, 0, 0, 0, 0, 0, 0},
        {"26 bytes without entries", Concat({HeadWithCount(0), {0x00}}), PLCMGMT_STATUS_DECODED, 0, 0, 0, 0, 0, 0, 0},
        {"ends after the sixth word", Concat({HeadWithCount(0), kWord6}), PLCMGMT_STATUS_DECODED, 0x100, 0, 0, 0, 0, 0,
         0},
        {"ends after the text", Concat({HeadWithCount(0), kWord6, kText}), PLCMGMT_STATUS_DECODED, 0x100, 13, 0, 0, 0,
         0, 0},
        // Five bytes after the text: too few for the version words, so the
        // first two are the closing bytes.
        {"five bytes after the text", Concat({HeadWithCount(0), kWord6, kText, {0x5A, 0xC3, 0x01, 0x02, 0x03}}),
         PLCMGMT_STATUS_DECODED, 0x100, 13, 0, 0, 0, 0x5A, 0xC3},
        {"version words only", Concat({HeadWithCount(0), kWord6, kText, kVersionAndWord7}), PLCMGMT_STATUS_DECODED,
         0x100, 13, 0x00020411, 0x44556677, 0, 0, 0},
        {"version words and closing bytes", Concat({HeadWithCount(0), kWord6, kText, kVersionAndWord7, kClosingBytes}),
         PLCMGMT_STATUS_DECODED, 0x100, 13, 0x00020411, 0x44556677, 0, 0x5A, 0xC3},
        {"eighth word without closing bytes", Concat({HeadWithCount(0), kWord6, kText, kVersionAndWord7, kWord8}),
         PLCMGMT_STATUS_DECODED, 0x100, 13, 0x00020411, 0x44556677, 0xBBAA9988, 0, 0},
        {"entries reach past the payload", Concat({HeadWithCount(3), kTwoEntries, kWord6}), PLCMGMT_STATUS_UNEXPECTED,
         0, 0, 0, 0, 0, 0, 0},
        {"text reaches past the payload", Concat({HeadWithCount(0), kWord6, {0x14}, infotest::TextBytes("KRLN")}),
         PLCMGMT_STATUS_UNEXPECTED, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const TTailCase& row : cases) {
        SCOPED_TRACE(row.name);
        tS_APSTA_INFO_CNF cnf;
        infotest::Scribble(cnf);
        ASSERT_EQ(infotest::DecodePayload(row.payload, cnf, Decode), row.status);
        EXPECT_EQ(cnf.info_word6, row.infoWord6);
        EXPECT_EQ(cnf.text_length, row.textLength);
        EXPECT_EQ(cnf.text != nullptr, row.textLength != 0);
        EXPECT_EQ(cnf.fw_version, row.fwVersion);
        EXPECT_EQ(cnf.info_word7, row.infoWord7);
        EXPECT_EQ(cnf.info_word8, row.infoWord8);
        EXPECT_EQ(cnf.info_byte1, row.infoByte1);
        EXPECT_EQ(cnf.info_byte2, row.infoByte2);
        if (row.status != PLCMGMT_STATUS_DECODED) {
            EXPECT_EQ(cnf.entries, nullptr);
        }
        Free_APSTA_INFO_CNF(&cnf);
    }
}

TEST(ApstaInfoDecode, EveryCutOfAFullAnswerIsRefusedOrDecodedSafely) {
    // Offsets in kFullAnswer: the entries end at 35, the sixth word at 39,
    // the text length byte is at 39 and the text ends at 53.
    constexpr size_t kEntriesEnd = 35;
    constexpr size_t kTextLengthAt = 39;
    constexpr size_t kTextEnd = 53;
    infotest::DecodeEveryCut<tS_APSTA_INFO_CNF>(
        kFullAnswer, Decode, Free_APSTA_INFO_CNF, [&](size_t length, int32_t status, const tS_APSTA_INFO_CNF& cnf) {
            const bool cutInsideEntries = length < kEntriesEnd;
            const bool cutInsideText = length > kTextLengthAt && length < kTextEnd;
            if (cutInsideEntries || cutInsideText) {
                EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                EXPECT_EQ(cnf.entries, nullptr);
                EXPECT_EQ(cnf.text, nullptr);
            } else {
                EXPECT_EQ(status, PLCMGMT_STATUS_DECODED);
                EXPECT_EQ(cnf.num_entries, 2);
            }
        });
}

TEST(ApstaInfoEndToEnd, ReadsTheSimulatedAdaptersIdentity) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_APSTA_INFO_Result result;
    infotest::Scribble(result);
    Exec_APSTA_INFO(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    const tS_APSTA_INFO_CNF& cnf = result.cnf;
    EXPECT_EQ(cnf.chip_id, 0x017F024Eu);
    EXPECT_EQ(cnf.info_word1, 0x04030201u);
    EXPECT_EQ(cnf.info_word5, 5u);
    ASSERT_EQ(cnf.num_entries, 2);
    EXPECT_EQ(cnf.entries->next->entry_value, 0x200u);
    EXPECT_EQ(cnf.info_word6, 0x100u);
    ASSERT_EQ(cnf.text_length, 14);
    EXPECT_EQ(std::string(cnf.text, cnf.text_length), "KRLN605-AV1200");
    EXPECT_EQ(cnf.fw_version, 0x00030104u);  // 3.1.4
    EXPECT_EQ(cnf.info_word7, 7u);
    EXPECT_EQ(cnf.info_word8, 0xBBAA9988u);
    EXPECT_EQ(cnf.info_byte1, 90);
    EXPECT_EQ(cnf.info_byte2, 195);
    Free_APSTA_INFO_CNF(&result.cnf);
    Free_APSTA_INFO_CNF(&result.cnf);

    session.Network().Stop();
    const auto requests = session.Requests(0xA04C);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("payload", "?"), "");  // the request has no payload
}

// A forger on the power line knows the station's address. Its answer under
// the HomePlug AV Ethernet type carries no identifier, CRC or encryption,
// so it must not pass for the confirmation of an encrypted vendor request.
TEST(ApstaInfoEndToEnd, PlainAnswerUnderHomePlugAvIsNoConfirmation) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kAbsentAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    Bytes host(6);
    ETHER_ATON(session.HostMac().c_str(), host.data());
    const Bytes forged = Concat({
        host,                                // to the host
        {0x02, 0x00, 0x00, 0x00, 0x10, 0x99},  // from the station the library talks to
        {0x88, 0xE1},                        // HomePlug AV Ethernet type
        {0x01},                              // MMV 1
        {0x4D, 0xA0},                        // MMTYPE 0xA04D, the station-information confirmation
        {0x00, 0x00},                        // not fragmented
        kFullAnswer,                         // a well-formed record of the forger's choice
    });
    const plctest::TestNetwork& network = session.Network().Network();
    plctest::StationSocket forger(network.SimNamespace(), network.SimInterface());
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    // Answers every attempt of the request; the station itself is silent.
    std::thread answering([&] {
        while (!done) {
            const std::optional<Bytes> frame = forger.Receive();
            if (frame && frame->size() > 13 && (*frame)[12] == 0x89 && (*frame)[13] == 0x12) {
                forger.Send(forged);
                ++answered;
            }
        }
    });

    tS_APSTA_INFO_Result result;
    infotest::Scribble(result);
    Exec_APSTA_INFO(&result);
    done = true;
    answering.join();
    EXPECT_GT(answered.load(), 0);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);
    if (result.status == PLCMGMT_STATUS_DECODED)
        Free_APSTA_INFO_CNF(&result.cnf);
}

}  // namespace
