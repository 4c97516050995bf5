/*
 * Checks the write of several parameters in one message. Nodes form a singly linked list: each
 * names its successor first, then the parameter id, width, count and a pointer to its values. The
 * request gives how many nodes to take and the head of the list. The encoder writes a 16-bit node
 * count, then for each node the id, a width byte, a 16-bit count and the values, and it returns
 * nothing for a message too long. End-to-end tests against a scenario adapter show that one
 * refused node makes the adapter store none of them.
 */
#include "n3/apfw_set_multiple_param.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "n3/key_param_testing.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::SentPayload;

// Turns the encoder's optional stream into bytes for comparison, and keeps nullopt when the
// request was refused.
std::optional<Bytes> Encode(const tS_APFW_SET_MULTIPLE_PARAM_REQ& req) {
    const std::optional<TOctetStream> payload = EncodeSetMultipleParam(req);
    if (!payload)
        return std::nullopt;
    return keyparamtest::BytesOf(*payload);
}

const uint8_t kBytes[] = {0x0A, 0x0B};
const uint16_t kHalfword = 0x8123;
const uint32_t kWord = 0x11223344;
// 16400 four-byte values need 65,600 value bytes, more than one message takes.
const std::vector<uint32_t> kTooManyWords(16400, 0);

TEST(ApfwSetMultipleParamRequest, CountThenEachNodeWithValuesOfItsWidth) {
    // The list is built tail first so that the head, parameter 200, is encoded first, followed by
    // 92 and then 0x0301. Each value is written little-endian in its node's width.
    tS_APFW_PARAM_NODE words{nullptr, 0x0301, 4, 1, &kWord};
    tS_APFW_PARAM_NODE halfwords{&words, 92, 2, 1, &kHalfword};
    tS_APFW_PARAM_NODE bytes{&halfwords, 200, 1, 2, kBytes};
    EXPECT_EQ(Encode({3, &bytes}), (Bytes{
                                       0x03, 0x00,              // three nodes
                                       0xC8, 0x00,              // param_id 200
                                       0x01,                    // width
                                       0x02, 0x00,              // count
                                       0x0A, 0x0B,              // values
                                       0x5C, 0x00,              // param_id 92
                                       0x02,                    // width
                                       0x01, 0x00,              // count
                                       0x23, 0x81,              // 0x8123
                                       0x01, 0x03,              // param_id 0x0301
                                       0x04,                    // width
                                       0x01, 0x00,              // count
                                       0x44, 0x33, 0x22, 0x11,  // 0x11223344
                                   }));
}

TEST(ApfwSetMultipleParamRequest, NodesThatCarryNoValuesAndListsOfAnotherLength) {
    tS_APFW_PARAM_NODE third{nullptr, 3, 2, 1, &kHalfword};
    tS_APFW_PARAM_NODE second{&third, 2, 2, 1, &kHalfword};
    tS_APFW_PARAM_NODE first{&second, 1, 2, 1, &kHalfword};
    const uint32_t wide[2] = {1, 2};
    // Both nodes read their values from 32-bit words. At width 3 each value goes out as four
    // bytes; at width 5 no values are sent, only the header.
    tS_APFW_PARAM_NODE width3{nullptr, 300, 3, 2, wide};
    tS_APFW_PARAM_NODE width5{nullptr, 301, 5, 2, wide};
    // A node with count 0 and no value pointer encodes its five header bytes only.
    tS_APFW_PARAM_NODE noValues{nullptr, 5, 2, 0, nullptr};
    tS_APFW_PARAM_NODE huge{nullptr, 7, 4, 16400, kTooManyWords.data()};
    // In the last two list rows, the node count on the wire is the number of nodes actually
    // encoded. Asking for 2 from a list of three sends 2, and asking for 5 from a list of two also
    // sends 2.
    struct {
        const char* name;
        tS_APFW_SET_MULTIPLE_PARAM_REQ req;
        std::optional<Bytes> payload;
    } const rows[] = {
        {"no nodes", {0, nullptr}, Bytes{0x00, 0x00}},
        {"width 3: values as four bytes",
         {1, &width3},
         Bytes{0x01, 0x00, 0x2C, 0x01, 0x03, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {"width 5: the header alone", {1, &width5}, Bytes{0x01, 0x00, 0x2D, 0x01, 0x05, 0x02, 0x00}},
        {"count 0 without values", {1, &noValues}, Bytes{0x01, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00}},
        {"fewer nodes asked for than listed",
         {2, &first},
         Bytes{0x02, 0x00, 0x01, 0x00, 0x02, 0x01, 0x00, 0x23, 0x81, 0x02, 0x00, 0x02, 0x01, 0x00, 0x23, 0x81}},
        {"the list ends early: the count sent is the nodes sent",
         {5, &second},
         Bytes{0x02, 0x00, 0x02, 0x00, 0x02, 0x01, 0x00, 0x23, 0x81, 0x03, 0x00, 0x02, 0x01, 0x00, 0x23, 0x81}},
        {"too long for one message", {1, &huge}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Encode(row.req), row.payload);
    }
}

// Scenario for a simulated adapter: parameter 92 holds one 16-bit value, 200 holds two bytes and
// 300 holds one 24-bit value. A write with the wrong count is refused, as the test below shows.
const char* const kParameterScenario = R"({
    "description": "One adapter with a parameter of each width.",
    "adapters": [{"name": "params", "mac": "02:00:00:00:00:05", "local": true, "mmv": 2,
                  "device_password": "PARAMS-DEVICE-PASSWORD",
                  "parameters": {"92": {"width": 2, "values": [60]},
                                 "200": {"width": 1, "values": [0, 0]},
                                 "300": {"width": 3, "values": [0]}}}]})";

// Reads parameter id and returns its value at index. It returns 0xFFFFFFFF when the read fails or
// the index is past the count, so a failed read cannot pass for a stored value. The confirmation's
// values are released after the copy.
uint32_t ReadBack(uint16_t id, uint16_t index) {
    tS_APFW_GET_PARAM_Result result;
    Exec_APFW_GET_PARAM(id, &result);
    const uint32_t value =
        result.status == PLCMGMT_STATUS_DECODED && index < result.cnf.count ? result.cnf.values[index] : 0xFFFFFFFF;
    Free_APFW_GET_PARAM_CNF(&result.cnf);
    return value;
}

TEST(ApfwSetMultipleParamEndToEnd, AdapterStoresAllOrNothing) {
    keyparamtest::ScenarioSession session(kParameterScenario, "02:00:00:00:00:05", "PARAMS-DEVICE-PASSWORD");
    ASSERT_TRUE(session.Opened());
    tS_APFW_PARAM_NODE standby{nullptr, 92, 2, 1, &kHalfword};
    tS_APFW_PARAM_NODE bytes{&standby, 200, 1, 2, kBytes};
    tS_APFW_SET_PARAM_Result result;

    // Both nodes match the stored width and count, so the result code is 0. Both values read back:
    // 0x8123 at 92, and 0x0B, the second byte of kBytes, at 200.
    const tS_APFW_SET_MULTIPLE_PARAM_REQ both{2, &bytes};
    Exec_APFW_SET_MULTIPLE_PARAM(&both, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_TRUE(keyparamtest::IsSentPayload(SentPayload(session, 0xA0B8, 1),
                                            "02 00 C8 00 01 02 00 0A 0B 5C 00 02 01 00 23 81"));
    EXPECT_EQ(ReadBack(92, 0), 0x8123u);
    EXPECT_EQ(ReadBack(200, 1), 0x0Bu);

    // One node of the wrong count: nothing is stored.
    const uint16_t other[2] = {1, 2};
    // Parameter 200 holds two bytes and this node gives one. The adapter therefore refuses the
    // message with result code 1, while the status stays decoded.
    tS_APFW_PARAM_NODE wrongCount{nullptr, 200, 1, 1, kBytes};
    tS_APFW_PARAM_NODE newStandby{&wrongCount, 92, 2, 1, other};
    const tS_APFW_SET_MULTIPLE_PARAM_REQ refused{2, &newStandby};
    Exec_APFW_SET_MULTIPLE_PARAM(&refused, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 1u);
    // 92 keeps 0x8123 even though its node came first and was valid, so no node of the refused
    // message was stored.
    EXPECT_EQ(ReadBack(92, 0), 0x8123u);
}

// 24-bit values travel as four bytes; were they left out, the adapter would
// take the padding of the short frame for them and store 0.
TEST(ApfwSetMultipleParamEndToEnd, WidthThreeValuesReachTheAdapter) {
    keyparamtest::ScenarioSession session(kParameterScenario, "02:00:00:00:00:05", "PARAMS-DEVICE-PASSWORD");
    ASSERT_TRUE(session.Opened());
    // The top byte of this 32-bit word is zero, so the four bytes sent are EF CD AB 00.
    const uint32_t wide = 0xABCDEF;
    tS_APFW_PARAM_NODE width3{nullptr, 300, 3, 1, &wide};
    const tS_APFW_SET_MULTIPLE_PARAM_REQ req{1, &width3};
    tS_APFW_SET_PARAM_Result result;
    Exec_APFW_SET_MULTIPLE_PARAM(&req, &result);
    EXPECT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.result_code, 0u);
    EXPECT_EQ(ReadBack(300, 0), 0xABCDEFu);
}

}  // namespace
