/*
 * Checks the decoding of new-station lists whose entries carry two length-prefixed texts, the
 * limits on those texts, the refusal of cut answers, and one end-to-end request. Station builds
 * one entry: 6 address bytes, two single bytes, each text as a length byte followed by its bytes,
 * and a closing byte. Decoded texts land in fixed 64-byte areas, and their lengths are kept
 * separately in text1_length and text2_length. On refusal the count must be 0 and the list empty.
 * Stations are linked through next and released by Free_APCM_GET_NEWSTA_CNF, which accepts a
 * repeated call and null.
 */
#include "n3/apcm_get_newsta.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

using infotest::Bytes;
using infotest::Concat;
using infotest::TextBytes;

int32_t Decode(TWireReader& in, tS_APCM_GET_NEWSTA_CNF& cnf) {
    return DecodeNewStations(in, cnf);
}

// The length byte keeps only the low 8 bits of the size. The longest text used here is 255 bytes,
// which still fits.
Bytes Text(const std::string& text) {
    return Concat({{static_cast<uint8_t>(text.size())}, TextBytes(text)});
}

// An entry takes 11 bytes plus both text lengths. For example, "kitchen" and "KRLN605" give 25
// bytes, "" and "x" give 12, and with the count byte kTwoStations is 38 bytes long.
Bytes Station(uint8_t lastMacByte, const std::string& text1, const std::string& text2) {
    return Concat({
        {0x00, 0x1F, 0x84, 0x30, 0x00, lastMacByte},  // mac
        {0x61},                                       // sta_byte6
        {0x62},                                       // sta_byte7
        Text(text1),                                  // L1, text1
        Text(text2),                                  // L2, text2
        {0x63},                                       // sta_last_byte
    });
}

// Two stations with texts of different lengths: a wrong length byte or a
// fixed-size read shifts everything after it.
const Bytes kTwoStations = Concat({{0x02}, Station(0x01, "kitchen", "KRLN605"), Station(0x02, "", "x")});

TEST(ApcmGetNewstaDecode, ReadsStationsOfVaryingLength) {
    tS_APCM_GET_NEWSTA_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(kTwoStations, cnf, Decode), PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(cnf.num_stations, 2);

    const tS_APCM_GET_NEWSTA_STATION* first = cnf.stations;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Bytes(first->mac, first->mac + 6), (Bytes{0x00, 0x1F, 0x84, 0x30, 0x00, 0x01}));
    EXPECT_EQ(first->sta_byte6, 0x61);
    EXPECT_EQ(first->sta_byte7, 0x62u);
    EXPECT_EQ(first->text1_length, 7);
    EXPECT_EQ(std::string(first->text1, first->text1_length), "kitchen");
    // After the seven text bytes, the remaining 57 bytes of the 64-byte area must be zero.
    EXPECT_EQ(Bytes(first->text1 + 7, first->text1 + 64), Bytes(57, 0x00));  // the rest of the area is cleared
    EXPECT_EQ(first->text2_length, 7);
    EXPECT_EQ(std::string(first->text2, first->text2_length), "KRLN605");
    EXPECT_EQ(first->sta_last_byte, 0x63u);

    const tS_APCM_GET_NEWSTA_STATION* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mac[5], 0x02);
    EXPECT_EQ(second->text1_length, 0);
    EXPECT_EQ(second->text2_length, 1);
    EXPECT_EQ(second->text2[0], 'x');
    EXPECT_EQ(second->sta_last_byte, 0x63u);
    EXPECT_EQ(second->next, nullptr);

    Free_APCM_GET_NEWSTA_CNF(&cnf);
    EXPECT_EQ(cnf.num_stations, 0);
    Free_APCM_GET_NEWSTA_CNF(&cnf);
    Free_APCM_GET_NEWSTA_CNF(nullptr);
}

TEST(ApcmGetNewstaDecode, TextsLongerThanTheirAreasAreRefused) {
    // An area always ends in a zero byte, so that a caller may read it as a
    // C string: 63 bytes fit, 64 only when a zero byte is among them.
    const std::string fills(63, 'a');
    const std::string unterminated(64, 'u');
    // This text is 64 bytes long but has a zero byte at index 7, so it is accepted under the rule
    // above.
    const std::string zeroPadded = std::string("KRLN605") + std::string(57, '\0');
    const std::string overflows(65, 'b');
    // A 255-byte text, the longest a length byte can announce, must be refused. A count of 3 with
    // only one entry must also be refused, leaving no stations.
    const std::vector<infotest::StationListRow> cases = {
        {"empty payload", {}, PLCMGMT_STATUS_UNEXPECTED, 0},
        {"no stations", {0x00}, PLCMGMT_STATUS_DECODED, 0},
        {"texts filling their areas", Concat({{0x01}, Station(0x01, fills, fills)}), PLCMGMT_STATUS_DECODED, 1},
        {"64 bytes padded with zeros", Concat({{0x01}, Station(0x01, zeroPadded, zeroPadded)}),
         PLCMGMT_STATUS_DECODED, 1},
        {"first text of 64 bytes without zero", Concat({{0x01}, Station(0x01, unterminated, "")}),
         PLCMGMT_STATUS_UNEXPECTED, 0},
        {"second text of 64 bytes without zero", Concat({{0x01}, Station(0x01, "", unterminated)}),
         PLCMGMT_STATUS_UNEXPECTED, 0},
        {"first text one byte too long", Concat({{0x01}, Station(0x01, overflows, "")}), PLCMGMT_STATUS_UNEXPECTED, 0},
        {"second text one byte too long", Concat({{0x01}, Station(0x01, "", overflows)}), PLCMGMT_STATUS_UNEXPECTED,
         0},
        {"longest text, 255 bytes", Concat({{0x01}, Station(0x01, std::string(255, 'c'), "")}),
         PLCMGMT_STATUS_UNEXPECTED, 0},
        {"count beyond the stations sent", Concat({{0x03}, Station(0x01, "a", "b")}), PLCMGMT_STATUS_UNEXPECTED, 0},
    };
    infotest::ExpectStationListRows<tS_APCM_GET_NEWSTA_CNF>(cases, Decode, Free_APCM_GET_NEWSTA_CNF);

    tS_APCM_GET_NEWSTA_CNF cnf;
    infotest::Scribble(cnf);
    // A 63-byte text leaves its terminator at index 63. The zero-padded text keeps its sent length
    // of 64 while reading as a 7-byte C string.
    ASSERT_EQ(infotest::DecodePayload(Concat({{0x01}, Station(0x01, fills, zeroPadded)}), cnf, Decode),
              PLCMGMT_STATUS_DECODED);
    ASSERT_NE(cnf.stations, nullptr);
    EXPECT_EQ(strnlen(cnf.stations->text1, sizeof cnf.stations->text1), 63u);
    EXPECT_EQ(cnf.stations->text2_length, 64);
    EXPECT_EQ(strnlen(cnf.stations->text2, sizeof cnf.stations->text2), 7u);
    Free_APCM_GET_NEWSTA_CNF(&cnf);
}

TEST(ApcmGetNewstaDecode, EveryCutOfAValidAnswerIsRefused) {
    // Cutting the 38-byte answer anywhere must give a refusal with a zero count and no list.
    infotest::DecodeEveryCut<tS_APCM_GET_NEWSTA_CNF>(kTwoStations, Decode, Free_APCM_GET_NEWSTA_CNF,
                                                     [](size_t, int32_t status, const tS_APCM_GET_NEWSTA_CNF& cnf) {
                                                         EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                         EXPECT_EQ(cnf.num_stations, 0);
                                                         EXPECT_EQ(cnf.stations, nullptr);
                                                     });
}

TEST(ApcmGetNewstaEndToEnd, ListsTheNewStation) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_APCM_GET_NEWSTA_Result result;
    infotest::Scribble(result);
    Exec_APCM_GET_NEWSTA(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    ASSERT_EQ(result.cnf.num_stations, 1);
    const tS_APCM_GET_NEWSTA_STATION* station = result.cnf.stations;
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(infotest::MacText(station->mac), "02:00:00:00:30:01");
    EXPECT_EQ(station->sta_byte6, 6);
    EXPECT_EQ(station->sta_byte7, 7u);
    EXPECT_EQ(std::string(station->text1, station->text1_length), "kitchen");
    EXPECT_EQ(std::string(station->text2, station->text2_length), "KRLN603");
    EXPECT_EQ(station->sta_last_byte, 9u);
    EXPECT_EQ(station->next, nullptr);
    Free_APCM_GET_NEWSTA_CNF(&result.cnf);
    Free_APCM_GET_NEWSTA_CNF(&result.cnf);

    // The simulated network is stopped before its request log is read.
    session.Network().Stop();
    const auto requests = session.Requests(0xA014);
    ASSERT_EQ(requests.size(), 1u);
    // The "?" default makes a missing payload field fail the check, so only an empty payload
    // passes.
    EXPECT_EQ(requests[0].value("payload", "?"), "");  // the request has no payload
}

}  // namespace
