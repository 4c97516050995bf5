/*
 * Decodes the APCM_STA_CAP answer, whose layout depends on its first byte, the band capability.
 * When the HomePlug AV band is present, its version byte and block are included; when the second
 * band is present, its version byte and block are included. The MAC address and 3-byte OUI sit
 * between the version bytes and the blocks. Decoding works on a copy that is written back only
 * when every read succeeded. The raw payload is traced as hex before decoding, and the decoded
 * fields afterwards, in wire order.
 */
#include "n3/apcm_sta_cap.h"

#include <cstdio>
#include <string>

#include "n3/info_records.h"
#include "n3/n3.h"

namespace {

constexpr TCommandMessage kStationCapabilities{"APCM_STA_CAP", 0xA024, kEtherTypeVendorMme};

// Band capability: 0 HomePlug AV only, 1 the second band only, 2 both.
bool HasHomePlugAvBand(uint32_t band) {
    // A band value of 3 or higher matches neither band. Then only the band byte, the MAC address
    // and the OUI are read.
    return band == 0 || band == 2;
}

bool HasSecondBand(uint32_t band) {
    return band == 1 || band == 2;
}

// The blocks of both bands share their fields; on the wire the HomePlug AV
// block carries its two Homeplug flags between MaxFL_AV and RegulatoryCap.
template <typename Block>
void ReadBandBlockHead(TWireReader& in, Block& block) {
    block.AutoConnect = in.ReadU8();
    block.Smoothing = in.ReadU8();
    block.CCoCapability = in.ReadU8();
    block.ProxyCapable = in.ReadU8();
    block.BackupCCo = in.ReadU8();
    block.SoftHandOver = in.ReadU8();
    block.TwoSymFC = in.ReadU8();
    // MaxFL_AV is the only 16-bit field of the head, read little-endian.
    block.MaxFL_AV = in.ReadU16Le();
}

template <typename Block>
void ReadBandBlockTail(TWireReader& in, Block& block) {
    block.RegulatoryCap = in.ReadU8();
    block.BidirectionalBursting = in.ReadU8();
    block.ImplVer = in.ReadU16Le();
}

void ReadHomePlugAvBlock(TWireReader& in, tS_APCM_STA_CAP_HPAV_BLOCK& block) {
    ReadBandBlockHead(in, block);
    // Only the HomePlug AV block carries these two flags between its head and tail. The
    // second-band block goes straight from head to tail.
    block.Homeplug_1_1_Cap = in.ReadU8();
    block.Homeplug_1_0_Interop = in.ReadU8();
    ReadBandBlockTail(in, block);
}

void ReadSecondBandBlock(TWireReader& in, tS_APCM_STA_CAP_SECOND_BAND_BLOCK& block) {
    ReadBandBlockHead(in, block);
    ReadBandBlockTail(in, block);
}

void TracePayload(const unsigned char* bytes, size_t lengthOctets) {
    PLCMGMT_TRACE("CAPABILITIES");
    constexpr size_t kOctetsPerLine = 16;
    // The dump prints 16 octets per line: a 40-byte payload gives lines of 16, 16 and 8 octets.
    for (size_t lineStart = 0; lineStart < lengthOctets; lineStart += kOctetsPerLine) {
        std::string line;
        for (size_t i = lineStart; i < lengthOctets && i < lineStart + kOctetsPerLine; ++i) {
            char octet[4];
            // Each octet prints as two hex digits and a space, plus the terminating zero, which
            // exactly fills the 4-byte buffer.
            std::snprintf(octet, sizeof octet, "%.2x ", bytes[i]);
            line += octet;
        }
        PLCMGMT_TRACE("%s", line.c_str());
    }
}

template <typename Block>
void TraceBandBlockHead(const Block& block) {
    PLCMGMT_TRACE("AutoConnect: %x", block.AutoConnect);
    PLCMGMT_TRACE("Smoothing: %x", block.Smoothing);
    PLCMGMT_TRACE("CCoCapability: %x", block.CCoCapability);
    PLCMGMT_TRACE("ProxyCapable: %x", block.ProxyCapable);
    PLCMGMT_TRACE("BackupCCo: %x", block.BackupCCo);
    PLCMGMT_TRACE("SoftHandOver: %x", block.SoftHandOver);
    PLCMGMT_TRACE("TwoSymFC: %x", block.TwoSymFC);
    PLCMGMT_TRACE("MaxFL_AV: %x", block.MaxFL_AV);
}

template <typename Block>
void TraceBandBlockTail(const Block& block) {
    PLCMGMT_TRACE("RegulatoryCap: %x", block.RegulatoryCap);
    PLCMGMT_TRACE("BidirectionalBursting: %x", block.BidirectionalBursting);
    PLCMGMT_TRACE("ImplVer: %x", block.ImplVer);
}

void TraceCapabilities(const tS_APCM_STA_CAP_CNF& cnf) {
    PLCMGMT_TRACE("BandCapability: %.2x", cnf.BandCapability);
    if (HasHomePlugAvBand(cnf.BandCapability))
        PLCMGMT_TRACE("HPAVVersion: %.2x", cnf.HPAVVersion);
    if (HasSecondBand(cnf.BandCapability))
        PLCMGMT_TRACE("MXVersion: %.2x", cnf.MXVersion);
    PLCMGMT_TRACE("OUI: %x", cnf.OUI);
    if (HasHomePlugAvBand(cnf.BandCapability)) {
        TraceBandBlockHead(cnf.hpav);
        PLCMGMT_TRACE("Homeplug_1_1_Cap: %x", cnf.hpav.Homeplug_1_1_Cap);
        PLCMGMT_TRACE("Homeplug_1_0_Interop: %x", cnf.hpav.Homeplug_1_0_Interop);
        TraceBandBlockTail(cnf.hpav);
    }
    if (HasSecondBand(cnf.BandCapability)) {
        TraceBandBlockHead(cnf.second_band);
        TraceBandBlockTail(cnf.second_band);
    }
}

}  // namespace

int32_t DecodeStationCapabilities(TWireReader& in, tS_APCM_STA_CAP_CNF& cnf) {
    // The fields of a band the adapter does not have (its version byte and
    // its block) are not in the answer and stay as the caller had them; an
    // answer that is refused leaves nothing of itself or of the caller's.
    tS_APCM_STA_CAP_CNF decoded = cnf;
    cnf = {};
    // The trace comes before any read, so a payload that is then refused still appears in full in
    // the log.
    TracePayload(in.Current(), in.Remaining());
    decoded.BandCapability = in.ReadU8();
    const bool hasHomePlugAv = HasHomePlugAvBand(decoded.BandCapability);
    const bool hasSecondBand = HasSecondBand(decoded.BandCapability);
    if (hasHomePlugAv)
        decoded.HPAVVersion = in.ReadU8();
    if (hasSecondBand)
        decoded.MXVersion = in.ReadU8();
    in.ReadBytes(decoded.MACAddr, sizeof decoded.MACAddr);
    // The OUI is three bytes, little-endian.
    decoded.OUI = in.ReadU24Le();
    if (hasHomePlugAv)
        ReadHomePlugAvBlock(in, decoded.hpav);
    if (hasSecondBand)
        ReadSecondBandBlock(in, decoded.second_band);
    // One check after all reads decides the answer. The decoded fields are traced only when the
    // answer is accepted.
    if (!in.Ok())
        return PLCMGMT_STATUS_UNEXPECTED;
    TraceCapabilities(decoded);
    cnf = decoded;
    return PLCMGMT_STATUS_DECODED;
}

extern "C" void Exec_APCM_STA_CAP(tS_APCM_STA_CAP_Result* result) {
    RunCommandFromCInterface(kStationCapabilities.name, result, [&] {
        ExecuteCommand(kStationCapabilities, TOctetStream(), result,
                       [](TWireReader& in, tS_APCM_STA_CAP_Result& decoded) {
                           return DecodeStationCapabilities(in, decoded.cnf);
                       });
    });
}
