/*
 * Checks the two answer-code decoders and how an adapter's error confirmation reaches every key,
 * parameter and control command. DecodeAnswerCode reads a one-byte code up to the command's
 * highest code, with a length rule that depends on the MMV that ScopedMmv sets for each row.
 * DecodeFirstAnswerByte takes the first byte of any payload that is not empty. The end-to-end test
 * builds a scenario adapter from JSON that refuses a list of MMTYPEs with reason 7. It then checks
 * that each command's result carries the error status and an error record naming the request that
 * was refused.
 */
#include "n3/answer_code.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "n3/key_param_testing.h"
#include "plcmgmt/key_commands.h"
#include "plcmgmt/param_commands.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::DecodePayload;
using keyparamtest::ScopedMmv;

// 0xDEAD is above any value one byte can hold, so if a rejecting decoder wrote its output, the
// change would show.
constexpr uint32_t kUntouched = 0xDEAD;

struct TAnswerCodeRow {
    const char* name;
    unsigned char mmv;
    Bytes payload;
    // The limit is inclusive: with 2 here, code 2 decodes and code 3 is rejected as unexpected.
    uint8_t highestCode;
    int status;
    uint32_t code;  // kUntouched: the decoder must not write it
};

// The one-byte answers: exactly one byte under MMV 1; under MMV 2 the
// adapter pads, so only the first byte counts; a code above the command's
// range is not an answer of that command.
const TAnswerCodeRow kAnswerCodeRows[] = {
    {"lowest code", 1, {0x00}, 2, PLCMGMT_STATUS_DECODED, 0},
    {"highest code", 1, {0x02}, 2, PLCMGMT_STATUS_DECODED, 2},
    {"one above the highest code", 1, {0x03}, 2, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"0xFF is above every range", 2, {0xFF}, 5, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"MMV 1: two bytes", 1, {0x00, 0x00}, 2, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"MMV 1: empty", 1, {}, 2, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"MMV 2: two bytes, the first counts", 2, {0x01, 0x7F}, 2, PLCMGMT_STATUS_DECODED, 1},
    {"MMV 2: padded to a minimum frame", 2, Bytes(37, 0x00), 1, PLCMGMT_STATUS_DECODED, 0},
    {"MMV 2: padded, code above the highest", 2, {0x02, 0x00, 0x00}, 1, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"MMV 2: empty", 2, {}, 2, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
    {"another MMV is judged as MMV 1", 3, {0x00, 0x00}, 2, PLCMGMT_STATUS_UNEXPECTED, kUntouched},
};

TEST(AnswerCodeDecode, FollowsLengthRuleAndRange) {
    for (const TAnswerCodeRow& row : kAnswerCodeRows) {
        SCOPED_TRACE(row.name);
        // ScopedMmv sets the MMV whose length rule this row is judged by.
        ScopedMmv mmv(row.mmv);
        uint32_t code = kUntouched;
        // DecodePayload feeds the row's payload to the lambda through a TWireReader and returns
        // the status. The lambda passes along the row's highest code.
        const int status = DecodePayload(row.payload, code, [&](TWireReader& in, uint32_t& out) {
            return DecodeAnswerCode(in, row.highestCode, out);
        });
        EXPECT_EQ(status, row.status);
        EXPECT_EQ(code, row.code);
    }
}

// Power saving and UKE answers: any length but 0, any value, whatever the MMV.
TEST(AnswerCodeDecode, FirstByteOfAnyNonEmptyAnswer) {
    ScopedMmv mmv(1);
    struct {
        const char* name;
        Bytes payload;
        int status;
        uint8_t code;
    } const rows[] = {
        {"empty", {}, PLCMGMT_STATUS_UNEXPECTED, 0xAA},
        {"one byte", {0xFF}, PLCMGMT_STATUS_DECODED, 0xFF},
        {"several bytes", {0x07, 0x01, 0x02}, PLCMGMT_STATUS_DECODED, 0x07},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // 0xAA is not among the codes that decode, so the empty row finding it unchanged shows
        // that a rejected payload leaves the output alone.
        uint8_t code = 0xAA;
        EXPECT_EQ(DecodePayload(row.payload, code, DecodeFirstAnswerByte), row.status);
        EXPECT_EQ(code, row.code);
    }
}

// 0x003C is 60, the same value as kWideValue and kByteValue, and the value the scenario gives
// parameter 41.
const uint16_t kValue = 0x003C;
const uint32_t kWideValue = 60;
const uint8_t kByteValue = 60;
// Parameter 41, width 2 and count 1 match the single U16 set below, so the set-multiple row sends
// the same parameter as that row.
tS_APFW_PARAM_NODE gNode{nullptr, 41, 2, 1, &kValue};
const tS_APFW_SET_MULTIPLE_PARAM_REQ kMultiple{1, &gNode};

struct TOutcome {
    int status;
    tS_APL2C_ERROR_CNF error;
};

// Runs one command into its own result record.
template <typename Result, typename Exec>
TOutcome Outcome(Exec exec) {
    // Each run gets a fresh result record, so one row's status or error cannot leak into the next.
    Result result;
    exec(&result);
    // Only the status and the error record go back; the command's own confirmation fields are not
    // compared.
    return {result.status, result.error};
}

// Every request of the family answered with the adapter's error confirmation,
// which names the refused request: status 2 and the error record, whatever
// the command's own decoder would have made of the payload.
TEST(ErrorConfirmationEndToEnd, ReachesEveryCommandAsStatus2) {
    const unsigned short refused[] = {0xA000, 0xA010, 0xA018, 0xA020, 0xA048, 0xA054,
                                      0xA058, 0xA05C, 0xA08C, 0xA0AC, 0xA0B8};
    std::string errors;
    for (unsigned short mmtype : refused) {
        // Builds the JSON list of refusals in decimal, since std::to_string gives decimal: 0xA000
        // becomes {"mmtype": 40960, "reason": 7}, and each entry after the first is joined with ",
        // ".
        errors +=
            std::string(errors.empty() ? "" : ", ") + "{\"mmtype\": " + std::to_string(mmtype) + ", \"reason\": 7}";
    }
    // The session is opened with the adapter's own MAC and device password, which match the JSON.
    // The adapter is local and answers under MMV 2.
    keyparamtest::ScenarioSession session(
        R"({"description": "An adapter that refuses every key, parameter and control request.",
            "adapters": [{"name": "refuser", "mac": "02:00:00:00:00:07", "local": true, "mmv": 2,
                          "device_password": "REFUSER-DEVICE-PASSWORD",
                          "parameters": {"41": {"width": 2, "values": [60]}},
                          "error_mmtypes": [)" +
            errors + "]}]}",
        "02:00:00:00:00:07", "REFUSER-DEVICE-PASSWORD");
    // With no adapter open, every row would fail for some other reason than the error
    // confirmation, so the test stops here.
    ASSERT_TRUE(session.Opened());

    struct TRow {
        const char* name;
        unsigned short mmtype;
        std::function<TOutcome()> run;
    };
    const TRow rows[] = {
        {"set key, default NID", 0xA018,
         [] { return Outcome<tS_APCM_SET_KEY_Result>([](auto* r) { Exec_APCM_SET_KEY_USE_DEFAULT_NID({}, r); }); }},
        {"set key, NID given", 0xA018,
         [] { return Outcome<tS_APCM_SET_KEY_Result>([](auto* r) { Exec_APCM_SET_KEY_USE_NID_ASSOC({}, r); }); }},
        {"authorize, current", 0xA010,
         [] {
             return Outcome<tS_APCM_AUTHORIZE_Result>(
                 [](auto* r) { Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO({}, 0, r); });
         }},
        {"authorize, user info", 0xA010,
         [] {
             return Outcome<tS_APCM_AUTHORIZE_Result>([](auto* r) { Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO({}, r); });
         }},
        {"authorize, user NMK", 0xA010,
         [] {
             return Outcome<tS_APCM_AUTHORIZE_Result>([](auto* r) { Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ({}, 0, r); });
         }},
        {"UKE command", 0xA08C, [] { return Outcome<tS_APCM_UKE_CMD_Result>([](auto* r) { Exec_APCM_UKE_CMD(1, r); }); }},
        {"get parameter", 0xA05C,
         [] {
             // Freeing the confirmation inside the lambda happens before Outcome copies out only
             // the status and the error record.
             return Outcome<tS_APFW_GET_PARAM_Result>([](auto* r) {
                 Exec_APFW_GET_PARAM(41, r);
                 Free_APFW_GET_PARAM_CNF(&r->cnf);
             });
         }},
        {"set U8", 0xA058,
         [] {
             return Outcome<tS_APFW_SET_PARAM_Result>([](auto* r) { Exec_APFW_SET_U8_PARAM({41, 1, 1, &kByteValue}, r); });
         }},
        {"set U16", 0xA058,
         [] {
             return Outcome<tS_APFW_SET_PARAM_Result>([](auto* r) { Exec_APFW_SET_U16_PARAM({41, 2, 1, &kValue}, r); });
         }},
        {"set U24", 0xA058,
         [] {
             return Outcome<tS_APFW_SET_PARAM_Result>([](auto* r) { Exec_APFW_SET_U24_PARAM({41, 3, 1, &kWideValue}, r); });
         }},
        {"set U32", 0xA058,
         [] {
             return Outcome<tS_APFW_SET_PARAM_Result>([](auto* r) { Exec_APFW_SET_U32_PARAM({41, 4, 1, &kWideValue}, r); });
         }},
        {"set multiple", 0xA0B8,
         [] { return Outcome<tS_APFW_SET_PARAM_Result>([](auto* r) { Exec_APFW_SET_MULTIPLE_PARAM(&kMultiple, r); }); }},
        {"restart", 0xA020, [] { return Outcome<tS_APCM_STA_RESTART_Result>([](auto* r) { Exec_APCM_STA_RESTART(r); }); }},
        {"factory reset", 0xA054,
         [] { return Outcome<tS_APFW_FACTORY_RESET_Result>([](auto* r) { Exec_APFW_FACTORY_RESET(0, r); }); }},
        {"power saving", 0xA0AC,
         [] { return Outcome<tS_APFW_SET_PSS_CMD_Result>([](auto* r) { Exec_APFW_SET_PSS_CMD(1, r); }); }},
        {"status table", 0xA048,
         [] { return Outcome<tS_APFW_STA_GET_STATUS_Result>([](auto* r) { Exec_APFW_STA_GET_STATUS(r); }); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TOutcome outcome = row.run();
        // error_argument must carry the refused request's MMTYPE; for example, both set-key rows
        // expect 0xA018.
        EXPECT_EQ(outcome.status, PLCMGMT_STATUS_ERROR_CNF);
        EXPECT_EQ(outcome.error.error_code, 7);
        EXPECT_EQ(outcome.error.error_subcode, 0);
        EXPECT_EQ(outcome.error.error_argument, row.mmtype);
    }
    // An error confirmation is an answer too.
    EXPECT_TRUE(Exec_APL2C_AUTH({}));
}

}  // namespace
