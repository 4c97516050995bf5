// The upgrade message: request bytes, the decoding of the adapter's answer,
// and the outcomes of one transaction with plcsim.
#include "n3/apfw_upgrade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "n3/key_param_testing.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::BytesOf;

TEST(UpgradeRequest, StartCarriesTheKindNameWithoutBlockNumber) {
    tS_APFW_UPGRADE_REQ req{};
    req.command = PLCMGMT_UPGRADE_COMMAND_START;
    req.block_number = 0x7777;  // not sent with a start
    req.length = 3;
    std::memcpy(req.data, "raw", 3);
    EXPECT_EQ(BytesOf(EncodeUpgradeRequest(req)), (Bytes{
                                                      0x00,              // first byte
                                                      0x00, 0x03,        // length, big-endian
                                                      0x00, 0x02,        // command: start
                                                      'r', 'a', 'w',     // kind name, no NUL
                                                  }));
}

TEST(UpgradeRequest, BlockCarriesItsNumberBigEndian) {
    tS_APFW_UPGRADE_REQ req{};
    req.command = 0x00010004;  // only the low 16 bits travel, and they decide
    req.block_number = 0x0102;
    req.length = 2;
    req.data[0] = 0xAB;
    req.data[1] = 0xCD;
    req.data[2] = 0xEE;  // beyond length: not sent
    EXPECT_EQ(BytesOf(EncodeUpgradeRequest(req)), (Bytes{
                                                      0x00,        // first byte
                                                      0x00, 0x02,  // length
                                                      0x00, 0x04,  // command: block
                                                      0x01, 0x02,  // block number 258
                                                      0xAB, 0xCD,  // data
                                                  }));
}

struct TAnswerRow {
    const char* name;
    Bytes payload;
    uint32_t code;
    uint16_t blockNumber;
    const char* message;  // null: none
};

constexpr const char* kWrongFormat = "wrong format packet received from PLC device";

const TAnswerRow kAnswerRows[] = {
    {"accepted",
     {
         0x00,        // upgrade status
         0x00, 0x00,  // message length
         0x00, 0x03,  // code: accepted
         0x01, 0x02,  // block number 258
     },
     3, 0x0102, nullptr},
    {"accepted, MMV 2 padding behind",
     {0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x07, 0x00, 0x00, 0x00},
     3, 7, nullptr},
    {"code 3 with a message is a refusal with code 5",
     {
         0x00,           // upgrade status
         0x00, 0x03,     // message length
         0x00, 0x03,     // code 3
         0x00, 0x00,     // block number
         'b', 'a', 'd',  // message
     },
     5, 0, "bad"},
    {"other code without message is kept",
     {0x00, 0x00, 0x00, 0x01, 0x07, 0x00, 0x02}, 0x0107, 2, nullptr},
    {"message runs past the answer",
     {0x00, 0x00, 0x04, 0x00, 0x03, 0x00, 0x00, 'b', 'a', 'd'}, 5, 0, kWrongFormat},
    {"empty", {}, 5, 0, kWrongFormat},
    {"head cut at 6 bytes", {0x00, 0x00, 0x00, 0x00, 0x03, 0x00}, 5, 0, kWrongFormat},
};

TEST(UpgradeConfirmation, DecodesAnswers) {
    for (const TAnswerRow& row : kAnswerRows) {
        SCOPED_TRACE(row.name);
        TWireReader in(row.payload.data(), row.payload.size());
        tS_APFW_UPGRADE_Result result{};
        EXPECT_EQ(DecodeUpgradeConfirmation(in, result), PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.cnf.code, row.code);
        EXPECT_EQ(result.cnf.block_number, row.blockNumber);
        if (row.message == nullptr) {
            EXPECT_EQ(result.cnf.message, nullptr);
        } else {
            ASSERT_NE(result.cnf.message, nullptr);
            EXPECT_STREQ(result.cnf.message, row.message);
        }
        Free_APFW_UPGRADE_CNF(&result.cnf);
        EXPECT_EQ(result.cnf.message, nullptr);
        Free_APFW_UPGRADE_CNF(&result.cnf);  // a second call does nothing
    }
}

// Every cut of a valid answer decodes cleanly (no read past the end, no
// leak under ASan).
TEST(UpgradeConfirmation, EveryCutOfAnAnswerWithMessage) {
    const Bytes full{0x00, 0x00, 0x02, 0x00, 0x06, 0x00, 0x01, 'n', 'o'};
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        TWireReader in(full.data(), length);
        tS_APFW_UPGRADE_Result result{};
        EXPECT_EQ(DecodeUpgradeConfirmation(in, result), PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.cnf.code, 5u);
        ASSERT_NE(result.cnf.message, nullptr);
        EXPECT_STREQ(result.cnf.message, kWrongFormat);
        Free_APFW_UPGRADE_CNF(&result.cnf);
    }
    Free_APFW_UPGRADE_CNF(nullptr);
}

// The executor's outcomes as this command keeps them: the adapter's error
// confirmation is status 2 with its record, an accepted start status 1 with
// code 3 and no message.
TEST(ApfwUpgradeEndToEnd, AnswersReachTheResultAsForEveryCommand) {
    struct TRow {
        const char* name;
        const char* errorMmtypes;  // the scenario's list
        int status;
        uint32_t code;
        uint8_t errorCode;
        uint16_t errorArgument;
    };
    const TRow rows[] = {
        {"accepted start", "[]", PLCMGMT_STATUS_DECODED, kUpgradeAccepted, 0, 0},
        {"error confirmation", R"([{"mmtype": 41040, "reason": 9}])", PLCMGMT_STATUS_ERROR_CNF, 0, 9, 0xA050},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        keyparamtest::ScenarioSession session(
            std::string(R"({"description": "One adapter for upgrade requests.",
                "adapters": [{"name": "target", "mac": "02:00:00:00:00:07", "local": true, "mmv": 2,
                              "device_password": "TARGET-DEVICE-PASSWORD", "error_mmtypes": )") +
                row.errorMmtypes + "}]}",
            "02:00:00:00:00:07", "TARGET-DEVICE-PASSWORD");
        ASSERT_TRUE(session.Opened());
        tS_APFW_UPGRADE_REQ req{};
        req.command = PLCMGMT_UPGRADE_COMMAND_START;
        req.length = 8;
        std::memcpy(req.data, "binimage", 8);
        tS_APFW_UPGRADE_Result result;
        std::memset(&result, 0xA5, sizeof result);
        Exec_APFW_UPGRADE(req, &result);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.cnf.code, row.code);
        EXPECT_EQ(result.cnf.message, nullptr);
        EXPECT_EQ(result.error.error_code, row.errorCode);
        EXPECT_EQ(result.error.error_argument, row.errorArgument);
    }
}

}  // namespace
