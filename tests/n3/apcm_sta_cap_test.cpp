/*
 * Checks the station capability decoder against answers built for each band value. The first byte
 * names the band, and it decides which version bytes and capability blocks follow the address and
 * OUI. Fields an answer does not carry must keep what the caller left in them. AnswerFor builds
 * such an answer from the constant blocks, the parameterized tests decode it whole and cut short,
 * and an end-to-end run reads the simulated adapter and checks that its request had no payload.
 */
#include "n3/apcm_sta_cap.h"

#include <gtest/gtest.h>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

using infotest::Bytes;
using infotest::Concat;

// Adapts DecodeStationCapabilities to the callback shape that the infotest helpers take.
int32_t Decode(TWireReader& in, tS_APCM_STA_CAP_CNF& cnf) {
    return DecodeStationCapabilities(in, cnf);
}

// Address and OUI appear in every answer, after the band and version bytes. The OUI is three
// bytes, low byte first, so 84 1F 00 reads as 0x001F84.
const Bytes kAddressAndOui = {
    0x00, 0x1F, 0x84, 0x10, 0x00, 0x01,  // MACAddr
    0x84, 0x1F, 0x00,                    // OUI 0x001F84, little-endian
};

// The HomePlug AV block carries its two Homeplug flags in the middle.
const Bytes kHomePlugAvBlock = {
    0xA1, 0xA2, 0xA3, 0xA4,  // AutoConnect, Smoothing, CCoCapability, ProxyCapable
    0xA5, 0xA6, 0xA7,        // BackupCCo, SoftHandOver, TwoSymFC
    0x34, 0x12,              // MaxFL_AV 0x1234
    0xB1, 0xB2,              // Homeplug_1_1_Cap, Homeplug_1_0_Interop
    0xA8, 0xA9,              // RegulatoryCap, BidirectionalBursting
    0x78, 0x56,              // ImplVer 0x5678
};

// The second-band block is the HomePlug AV block without its two Homeplug flag bytes: 13 bytes
// against 15.
const Bytes kSecondBandBlock = {
    0xC1, 0xC2, 0xC3, 0xC4,  // AutoConnect, Smoothing, CCoCapability, ProxyCapable
    0xC5, 0xC6, 0xC7,        // BackupCCo, SoftHandOver, TwoSymFC
    0xBC, 0x9A,              // MaxFL_AV 0x9ABC
    0xC8, 0xC9,              // RegulatoryCap, BidirectionalBursting
    0xF0, 0xDE,              // ImplVer 0xDEF0
};

// The two versions differ, so swapping HPAVVersion and MXVersion would fail the checks.
constexpr uint8_t kHpavVersion = 0x01;
constexpr uint8_t kMxVersion = 0x02;

// One band case: the band byte and which optional version byte and block an answer for it carries.
struct TBand {
    const char* name;
    uint8_t band;
    bool homePlugAv;
    bool secondBand;
};

// An answer as an adapter with this band capability sends it.
Bytes AnswerFor(const TBand& band) {
    // The order is band, the HPAV version if present, the MX version if present, address and OUI,
    // then the blocks in the same order. For band 2 that is 1 + 2 + 9 + 15 + 13 = 40 bytes.
    Bytes answer = {band.band};
    if (band.homePlugAv)
        answer.push_back(kHpavVersion);
    if (band.secondBand)
        answer.push_back(kMxVersion);
    answer = Concat({answer, kAddressAndOui});
    if (band.homePlugAv)
        answer = Concat({answer, kHomePlugAvBlock});
    if (band.secondBand)
        answer = Concat({answer, kSecondBandBlock});
    return answer;
}

// Parameterized over TBand, so each band value runs both the whole-answer test and the cut test.
class ApcmStaCapDecode : public testing::TestWithParam<TBand> {};

TEST_P(ApcmStaCapDecode, ReadsTheBlocksOfTheAnnouncedBands) {
    const TBand& band = GetParam();
    tS_APCM_STA_CAP_CNF cnf;
    infotest::Scribble(cnf);
    ASSERT_EQ(infotest::DecodePayload(AnswerFor(band), cnf, Decode), PLCMGMT_STATUS_DECODED);

    EXPECT_EQ(cnf.BandCapability, band.band);
    // What the answer does not carry stays as the caller had it.
    constexpr uint8_t kUntouched = 0xA5;  // Scribble's byte
    EXPECT_EQ(cnf.HPAVVersion, band.homePlugAv ? kHpavVersion : kUntouched);
    EXPECT_EQ(cnf.MXVersion, band.secondBand ? kMxVersion : kUntouched);
    EXPECT_EQ(Bytes(cnf.MACAddr, cnf.MACAddr + 6), (Bytes{0x00, 0x1F, 0x84, 0x10, 0x00, 0x01}));
    // Reading the three bytes high first would give 0x841F00 instead.
    EXPECT_EQ(cnf.OUI, 0x001F84u);

    const tS_APCM_STA_CAP_HPAV_BLOCK& hpav = cnf.hpav;
    if (band.homePlugAv) {
        EXPECT_EQ(hpav.AutoConnect, 0xA1);
        EXPECT_EQ(hpav.Smoothing, 0xA2);
        EXPECT_EQ(hpav.CCoCapability, 0xA3u);
        EXPECT_EQ(hpav.ProxyCapable, 0xA4);
        EXPECT_EQ(hpav.BackupCCo, 0xA5);
        EXPECT_EQ(hpav.SoftHandOver, 0xA6);
        EXPECT_EQ(hpav.TwoSymFC, 0xA7);
        EXPECT_EQ(hpav.MaxFL_AV, 0x1234);
        EXPECT_EQ(hpav.Homeplug_1_1_Cap, 0xB1);
        EXPECT_EQ(hpav.Homeplug_1_0_Interop, 0xB2);
        EXPECT_EQ(hpav.RegulatoryCap, 0xA8);
        EXPECT_EQ(hpav.BidirectionalBursting, 0xA9);
        EXPECT_EQ(hpav.ImplVer, 0x5678);
    } else {
        EXPECT_EQ(hpav.AutoConnect, kUntouched);
        // CCoCapability is 32 bits wide and MaxFL_AV and ImplVer 16 bits, so an untouched field
        // shows the fill byte repeated.
        EXPECT_EQ(hpav.CCoCapability, 0xA5A5A5A5u);
        EXPECT_EQ(hpav.MaxFL_AV, 0xA5A5);
        EXPECT_EQ(hpav.Homeplug_1_0_Interop, kUntouched);
        EXPECT_EQ(hpav.ImplVer, 0xA5A5);
    }

    const tS_APCM_STA_CAP_SECOND_BAND_BLOCK& second = cnf.second_band;
    if (band.secondBand) {
        EXPECT_EQ(second.AutoConnect, 0xC1);
        EXPECT_EQ(second.Smoothing, 0xC2);
        EXPECT_EQ(second.CCoCapability, 0xC3u);
        EXPECT_EQ(second.ProxyCapable, 0xC4);
        EXPECT_EQ(second.BackupCCo, 0xC5);
        EXPECT_EQ(second.SoftHandOver, 0xC6);
        EXPECT_EQ(second.TwoSymFC, 0xC7);
        EXPECT_EQ(second.MaxFL_AV, 0x9ABC);
        EXPECT_EQ(second.RegulatoryCap, 0xC8);
        EXPECT_EQ(second.BidirectionalBursting, 0xC9);
        EXPECT_EQ(second.ImplVer, 0xDEF0);
    } else {
        EXPECT_EQ(second.AutoConnect, kUntouched);
        EXPECT_EQ(second.CCoCapability, 0xA5A5A5A5u);
        EXPECT_EQ(second.MaxFL_AV, 0xA5A5);
        EXPECT_EQ(second.ImplVer, 0xA5A5);
    }
}

// The test passes a free function that does nothing, since the record is treated as holding
// nothing to release. Every shorter cut must be refused with BandCapability and OUI at 0.
TEST_P(ApcmStaCapDecode, EveryCutOfTheAnswerIsRefused) {
    infotest::DecodeEveryCut<tS_APCM_STA_CAP_CNF>(AnswerFor(GetParam()), Decode, [](tS_APCM_STA_CAP_CNF*) {},
                                                  [](size_t, int32_t status, const tS_APCM_STA_CAP_CNF& cnf) {
                                                      EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
                                                      EXPECT_EQ(cnf.BandCapability, 0u);
                                                      EXPECT_EQ(cnf.OUI, 0u);
                                                  });
}

// Band 3 names neither block, so its answer is only the band byte, address and OUI. It must still
// decode and leave both blocks as the caller had them.
INSTANTIATE_TEST_SUITE_P(Bands, ApcmStaCapDecode,
                         testing::Values(TBand{"HomePlugAvOnly", 0, true, false},
                                         TBand{"SecondBandOnly", 1, false, true}, TBand{"BothBands", 2, true, true},
                                         TBand{"UnknownBand", 3, false, false}),
                         [](const testing::TestParamInfo<TBand>& info) { return std::string(info.param.name); });

TEST(ApcmStaCapEndToEnd, ReadsBothBandsOfTheSimulatedAdapter) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kLocalAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kProtectedMmv));
    tS_APCM_STA_CAP_Result result;
    infotest::Scribble(result);
    // Exec_APCM_STA_CAP takes no request. The scenario's adapter answers with band 2, so both
    // blocks and both versions are filled.
    Exec_APCM_STA_CAP(&result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    const tS_APCM_STA_CAP_CNF& cnf = result.cnf;
    EXPECT_EQ(cnf.BandCapability, 2u);
    EXPECT_EQ(cnf.HPAVVersion, 1);
    EXPECT_EQ(cnf.MXVersion, 2);
    EXPECT_EQ(infotest::MacText(cnf.MACAddr), infotest::kLocalAdapter);
    EXPECT_EQ(cnf.OUI, 0x001F84u);
    EXPECT_EQ(cnf.hpav.CCoCapability, 2u);
    EXPECT_EQ(cnf.hpav.MaxFL_AV, 0x1234);
    EXPECT_EQ(cnf.hpav.Homeplug_1_1_Cap, 1);
    EXPECT_EQ(cnf.hpav.Homeplug_1_0_Interop, 0);
    EXPECT_EQ(cnf.hpav.RegulatoryCap, 3);
    EXPECT_EQ(cnf.hpav.ImplVer, 0x0102);
    EXPECT_EQ(cnf.second_band.MaxFL_AV, 0x1234);
    EXPECT_EQ(cnf.second_band.RegulatoryCap, 3);
    EXPECT_EQ(cnf.second_band.ImplVer, 0x0102);

    // Stops the network, then reads the recorded requests: exactly one of this message type, and
    // its payload is empty.
    session.Network().Stop();
    const auto requests = session.Requests(0xA024);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("payload", "?"), "");  // the request has no payload
}

}  // namespace
