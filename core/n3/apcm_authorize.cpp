/*
 * Encodes the three authorize variants and decodes their one-byte answer. Every variant starts
 * with dak and mac, written by SetCommonPayload, followed by a mode byte (0, 1 or 2) and the
 * mode's own fields. All three Exec functions send through Handle_Reply, which runs
 * kApcmAuthorizeMessage through ExecuteCommand and accepts answer codes 0 to 5.
 */
#include "n3/apcm_authorize.h"

#include <algorithm>
#include <iterator>

#include "n2/plcmgmt_object.h"
#include "n2/wire_writer.h"
#include "n3/answer_code.h"

namespace {

constexpr unsigned char kAuthorizeModeCurrentInfo = 0x00;
constexpr unsigned char kAuthorizeModeUserInfo = 0x01;
constexpr unsigned char kAuthorizeModeUserNmk = 0x02;
constexpr uint8_t kHighestAuthorizeCode = 5;

// The variants are laid out as the base record followed by their own
// fields, without padding, so that callers may treat their head as one.
static_assert(sizeof(tS_APCM_AUTHORIZE_BASE_REQ) == 22);
// 45 = 22 + 23 bytes of nmk and nid, and 38 = 22 + 16 bytes of nmk. If a struct's layout changes,
// compilation fails here.
static_assert(sizeof(tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ) == 45);
static_assert(sizeof(tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ) == 38);

// Copies each of the variant's dak and mac arrays whole into a zeroed base record, so those arrays
// must be no longer than the base's.
template <typename Request>
tS_APCM_AUTHORIZE_BASE_REQ BaseOf(const Request& req) {
    tS_APCM_AUTHORIZE_BASE_REQ base{};
    std::copy(std::begin(req.dak), std::end(req.dak), base.dak);
    std::copy(std::begin(req.mac), std::end(req.mac), base.mac);
    return base;
}

}  // namespace

// sizeof base.dak is the array's full length, so the whole key is written, followed by the 6
// address bytes.
void SetCommonPayload(TWireWriter& out, const tS_APCM_AUTHORIZE_BASE_REQ& base) {
    out.PutBytes(base.dak, sizeof base.dak);
    out.PutMac(base.mac);
}

TOctetStream EncodeAuthorizeUsingCurrentAuthInfo(const tS_APCM_AUTHORIZE_BASE_REQ& base, uint8_t option) {
    TOctetStream payload;
    TWireWriter out(payload);
    SetCommonPayload(out, base);
    out.PutU8(kAuthorizeModeCurrentInfo);
    out.PutU8(option);
    return payload;
}

TOctetStream EncodeAuthorizeUserProvidedAuthInfo(const tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ& req) {
    TOctetStream payload;
    TWireWriter out(payload);
    SetCommonPayload(out, BaseOf(req));
    out.PutU8(kAuthorizeModeUserInfo);
    out.PutBytes(req.nmk, sizeof req.nmk);
    out.PutBytes(req.nid, sizeof req.nid);
    return payload;
}

TOctetStream EncodeAuthorizeUserProvidedNmk(const tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ& req, uint8_t option) {
    TOctetStream payload;
    TWireWriter out(payload);
    SetCommonPayload(out, BaseOf(req));
    out.PutU8(kAuthorizeModeUserNmk);
    out.PutBytes(req.nmk, sizeof req.nmk);
    out.PutU8(option);
    return payload;
}

// Codes above 5, and answers of unacceptable length, give status 3.
int DecodeAuthorizeConfirmation(TWireReader& in, tS_APCM_AUTHORIZE_Result& result) {
    return DecodeAnswerCode(in, kHighestAuthorizeCode, result.result_code);
}

void Handle_Reply(const TOctetStream& payload, tS_APCM_AUTHORIZE_Result* result) {
    ExecuteCommand(kApcmAuthorizeMessage, payload, result, DecodeAuthorizeConfirmation);
}

void Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO(tS_APCM_AUTHORIZE_BASE_REQ req, uint8_t option,
                                                 tS_APCM_AUTHORIZE_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO", result,
                               [&] { Handle_Reply(EncodeAuthorizeUsingCurrentAuthInfo(req, option), result); });
}

void Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO(tS_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO_REQ req,
                                                 tS_APCM_AUTHORIZE_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO", result,
                               [&] { Handle_Reply(EncodeAuthorizeUserProvidedAuthInfo(req), result); });
}

void Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ(tS_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ_REQ req, uint8_t option,
                                               tS_APCM_AUTHORIZE_Result* result) {
    RunCommandBehindCInterface("Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ", result,
                               [&] { Handle_Reply(EncodeAuthorizeUserProvidedNmk(req, option), result); });
}

void Suscribe_APCM_AUTHORIZE_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    // The lambda returns true once Subscribe returns. This function discards the result, while the
    // unsubscribe function returns it.
    CallFromCInterface("Suscribe_APCM_AUTHORIZE_IND", false, [&] {
        Subscribe(callback, kMmtypeAuthorizeInd);
        return true;
    });
}

bool Unsubscribe_APCM_AUTHORIZE_IND(void (*callback)(unsigned char* data, unsigned short len)) {
    // The L2 layer reports nothing about the removal; its contract is that
    // the callback is gone when it returns.
    return CallFromCInterface("Unsubscribe_APCM_AUTHORIZE_IND", false, [&] {
        Unsubscribe(callback);
        return true;
    });
}
