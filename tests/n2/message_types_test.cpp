/*
 * Checks the table of message types and its lookups. The rows must be sorted and unique so that
 * searching by halves finds each of them. Each column must fit the kind given by the type's two
 * low bits. Chosen types must give their expected timing and receive flags. Every exported Exec_
 * command may send only types that have a row with a timing. For that last check,
 * TRefusingLowerLayer is put under the L2 layer singleton in place of the wire. It answers each
 * request at once and records its type. The commands run are then compared with the library's
 * dynamic symbols.
 */
#include "n2/message_types.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "n2/l2_layer.h"
#include "n2/plcmgmt_object.h"
#include "plcmgmt.h"
#include "support/dynamic_symbols.h"

namespace {

// The two low bits of a type select its kind: for example 0xA050 & 3 is 0 (request), 0xA071 & 3 is
// 1 (confirmation) and 0xA042 & 3 is 2 (indication).
constexpr uint16_t kKindMask = 0x0003;
constexpr uint16_t kRequestKind = 0x0000;
constexpr uint16_t kConfirmationKind = 0x0001;
constexpr uint16_t kIndicationKind = 0x0002;

// A row has a timing only when both the time-out and the attempts are nonzero, so attempts alone
// or a time-out alone do not count.
bool HasTiming(const TMessageType& type) {
    return type.timing.timeoutMs != 0 && type.timing.attempts != 0;
}

// True when any of the five receive flags is set; EachColumnFitsTheKindOfItsType allows these only
// on rows with an indication body.
bool IsReceiveException(const TMessageType& type) {
    return type.isTakenWhileInactive || type.isTakenFromAnyStation || type.isTakenForAnyAddress ||
           type.isReassembled || type.isAlwaysClear;
}

// Lookups search the table by halves: a row out of order, or a type listed
// twice, would hide rows from them.
TEST(MessageTypesTest, RowsAreInAscendingOrderEachTypeOnce) {
    const std::span<const TMessageType> types = MessageTypes();
    ASSERT_FALSE(types.empty());
    // A strict less-than catches both a row out of order and a duplicate, since equal neighbours
    // fail it too.
    for (size_t i = 1; i < types.size(); ++i)
        EXPECT_LT(types[i - 1].mmtype, types[i].mmtype) << "row " << i << ": " << types[i].name;
    // Comparing addresses shows that the lookup returns the table's own row and that no other row
    // with the same type hides it.
    for (const TMessageType& type : types)
        EXPECT_EQ(FindMessageType(type.mmtype), &type) << type.name;
}

// The two low bits of a type give its kind; a column that does not fit the
// kind is a slip in the table (a timing on a confirmation's type, say).
TEST(MessageTypesTest, EachColumnFitsTheKindOfItsType) {
    for (const TMessageType& type : MessageTypes()) {
        SCOPED_TRACE(type.name);
        const uint16_t kind = type.mmtype & kKindMask;
        const bool isIndication = type.indication != TIndicationBody::NONE;
        // Each rule is written as "not A, or B", an implication: a row that lacks the property
        // passes.
        EXPECT_TRUE(!HasTiming(type) || kind == kRequestKind) << "a timing on a type that is not a request";
        EXPECT_TRUE(HasTiming(type) || type.timing.attempts == 0) << "attempts without a time-out";
        EXPECT_TRUE(!isIndication || kind == kIndicationKind) << "an indication body on another kind";
        EXPECT_TRUE(!IsReceiveException(type) || isIndication) << "a receive exception for a non-indication";
        EXPECT_TRUE(!type.isCollectedByDiscovery || kind == kConfirmationKind) << "discovery collects confirmations";
    }
}

TEST(MessageTypesTest, LookupsGiveEachTypeItsColumns) {
    struct TRow {
        const char* name;
        uint16_t mmtype;
        uint16_t timeoutMs;
        uint16_t attempts;
        TIndicationBody indication;
        bool isTakenWhileInactive;
        bool isTakenFromAnyStation;
        bool isTakenForAnyAddress;
        bool isReassembled;
        bool isAlwaysClear;
        bool isCollectedByDiscovery;
    };
    using enum TIndicationBody;
    // The type without a row, like the error confirmation, shows that an unlisted type gets the
    // default 200 ms and 5 attempts with every flag false, rather than a failure.
    const TRow rows[] = {
        {"firmware block: short and many attempts", 0xA050, 300, 100, NONE, false, false, false, false, false, false},
        {"restart: default timing", 0xA020, 200, 5, NONE, false, false, false, false, false, false},
        {"core dump request: one short attempt", 0xA09C, 10, 1, NONE, false, false, false, false, false, false},
        {"standard discover list: default timing", 0x0014, 200, 5, NONE, false, false, false, false, false, false},
        {"type without a row", 0xA0F0, 200, 5, NONE, false, false, false, false, false, false},
        {"authorization indication", 0xA012, 200, 5, AFTER_IDENTIFIER, false, false, false, false, false, false},
        {"channel-monitor indication", 0xA042, 200, 5, AFTER_LEAD_OCTETS, true, true, false, true, true, false},
        {"core-dump indication", 0xA09E, 200, 5, WHOLE, false, true, true, false, false, false},
        {"error confirmation", 0xA069, 200, 5, NONE, false, false, false, false, false, false},
        {"discovery confirmation", 0xA071, 200, 5, NONE, false, false, false, false, false, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RequestTimingFor(row.mmtype).timeoutMs, row.timeoutMs);
        EXPECT_EQ(RequestTimingFor(row.mmtype).attempts, row.attempts);
        const TMessageType& type = MessageTypeOf(row.mmtype);
        EXPECT_EQ(type.indication, row.indication);
        // IsIndication must agree with the row's indication body not being NONE.
        EXPECT_EQ(IsIndication(row.mmtype), row.indication != NONE);
        EXPECT_EQ(type.isTakenWhileInactive, row.isTakenWhileInactive);
        EXPECT_EQ(type.isTakenFromAnyStation, row.isTakenFromAnyStation);
        EXPECT_EQ(type.isTakenForAnyAddress, row.isTakenForAnyAddress);
        EXPECT_EQ(type.isReassembled, row.isReassembled);
        EXPECT_EQ(type.isAlwaysClear, row.isAlwaysClear);
        EXPECT_EQ(type.isCollectedByDiscovery, row.isCollectedByDiscovery);
    }
}

// Stands below the L2 layer in place of the wire: records the type of every
// request and refuses it at once (the adapter's error confirmation; the
// standard messages, which cannot carry one, get an empty confirmation), so
// that each command ends after its first transaction.
class TRefusingLowerLayer : public IProtocolLayer {
public:
    // The reply goes up through Handle_Receive before Transmit returns, so each command sees its
    // answer within the same call.
    void Transmit(TTxPacket& request) override {
        m_Sent.push_back(request.MMTYPE());
        TRxPacket reply;
        reply.MTYPE(request.MTYPE());
        reply.MMV(request.MMV());
        // Vendor messages get the adapter's error confirmation. Standard ones get the request type
        // plus one, which turns kind 0 into kind 1: for example 0x0014 becomes 0x0015.
        if (request.MTYPE() == kEtherTypeVendorMme) {
            reply.MMTYPE(kMmtypeErrorCnf);
            // The request's first byte is its identifier only because the fixture sets MMV_used to
            // 2.
            reply.push_back(request[0]);                           // message identifier of the request
            reply.push_back(static_cast<unsigned char>(0x01));     // error code
            reply.push_back(static_cast<unsigned char>(0x00));     // error subcode
            reply.push_back(static_cast<unsigned short>(0x0000));  // error argument (LE)
        } else {
            reply.MMTYPE(static_cast<unsigned short>(request.MMTYPE() + 1));
        }
        Get_Upper_Layer()->Handle_Receive(reply);
    }
    void Handle_Receive(TRxPacket&) override {}

    // The list is handed over and left empty, so each command's types are checked on their own.
    std::vector<uint16_t> TakeSent() { return std::exchange(m_Sent, {}); }

private:
    std::vector<uint16_t> m_Sent;
};

class MessageTypesOfCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A driver object for an interface that does not exist: no capture,
        // nothing reaches a network.
        PlcmgmtObject::GetInstance("msgtypes-none");
        m_L2 = TL2Layer::GetInstance();
        // The wire layer is saved here so that TearDown can put it back before the driver object
        // is destroyed.
        m_Wire = m_L2->Get_Lower_Layer();
        // Both links are needed: L2 sends down to the refuser, and the refuser sends its reply up
        // to L2.
        m_L2->Set_Lower_Layer(&m_Refuser);
        m_Refuser.Set_Upper_Layer(m_L2);
        // MMV_used is a global, saved and restored so the change does not leak into other tests.
        m_SavedMmv = MMV_used;
        MMV_used = 2;  // clear requests: the identifier is their first byte
    }
    void TearDown() override {
        MMV_used = m_SavedMmv;
        m_L2->Set_Lower_Layer(m_Wire);
        PlcmgmtObject::Destroy();
    }

    TRefusingLowerLayer m_Refuser;
    TL2Layer* m_L2 = nullptr;
    IProtocolLayer* m_Wire = nullptr;
    unsigned char m_SavedMmv = 0;
};

// Every command's request goes out with the time-out and attempts of its
// own row: a command whose type is missing from the table would silently
// get the default timing.
TEST_F(MessageTypesOfCommandsTest, EveryCommandSendsATypeWithARowAndTiming) {
    struct TCommand {
        const char* name;
        std::function<void()> run;
    };
    // One value each: the parameter writes refuse an empty list.
    static const uint8_t u8[1] = {};
    static const uint16_t u16[1] = {};
    static const uint32_t u32[1] = {};
    tS_APFW_PARAM_NODE node{};
    // A list of one node, since the parameter writes refuse an empty one.
    const tS_APFW_SET_MULTIPLE_PARAM_REQ multiple{1, &node};
    const TCommand commands[] = {
        {"APCHANNEL_MONITOR", [] { tS_APCHANNEL_MONITOR_Result r{}; Exec_APCHANNEL_MONITOR({}, &r); }},
        {"APCHANNEL_MONITOR_SNIFFER",
         [] { tS_APCHANNEL_MONITOR_Result r{}; Exec_APCHANNEL_MONITOR_SNIFFER(0, 0, {}, 0, &r); }},
        {"APCM_STA_COREDUMP", [] { tS_APCM_STA_COREDUMP_Result r{}; Exec_APCM_STA_COREDUMP(&r); }},
        {"COREDUMP", [] { int32_t status = 0; Exec_COREDUMP(&status); }},
        {"APFW_GET_DEBUG", [] { tS_APFW_GET_DEBUG_Result r{}; Exec_APFW_GET_DEBUG({}, &r); }},
        {"GET_WINDOW_PBBUFFER", [] { tS_GET_WINDOW_PBBUFFER_Result r{}; Exec_GET_WINDOW_PBBUFFER(&r); }},
        {"APFW_HDR_CFG_PARAM_GET",
         [] { tS_APFW_HDR_CFG_PARAM_GET_Result r{}; Exec_APFW_HDR_CFG_PARAM_GET(0, 0, &r); }},
        {"APFW_HDR_CFG_PARAM_SET", [] { tS_APFW_HDR_CFG_PARAM_SET_Result r{}; Exec_APFW_HDR_CFG_PARAM_SET({}, &r); }},
        {"APFW_SET_EVENT", [] { tS_APFW_SET_EVENT_Result r{}; Exec_APFW_SET_EVENT({}, &r); }},
        {"APFW_TR069_ENABLE_PLC", [] { tS_APFW_TR069_ENABLE_PLC_Result r{}; Exec_APFW_TR069_ENABLE_PLC(1, &r); }},
        {"APFW_TR069_GET_STATS", [] { tS_APFW_TR069_GET_STATS_Result r{}; Exec_APFW_TR069_GET_STATS(&r); }},
        {"APFW_TR069_GET_TONE_INFO",
         [] { tS_APFW_TR069_GET_TONE_INFO_Result r{}; Exec_APFW_TR069_GET_TONE_INFO({}, &r); }},
        {"APCM_NW_STATS", [] { tS_APCM_NW_STATS_Result r{}; Exec_APCM_NW_STATS({}, &r); }},
        {"APSTA_INFO", [] { tS_APSTA_INFO_Result r{}; Exec_APSTA_INFO(&r); }},
        {"APCM_NW_INFO", [] { tS_APCM_NW_INFO_Result r{}; Exec_APCM_NW_INFO(0, 0, &r); }},
        {"APCM_STA_CAP", [] { tS_APCM_STA_CAP_Result r{}; Exec_APCM_STA_CAP(&r); }},
        {"APCM_BRG_INFO", [] { tS_APCM_BRG_INFO_Result r{}; Exec_APCM_BRG_INFO(&r); }},
        {"APCM_GET_NEWSTA", [] { tS_APCM_GET_NEWSTA_Result r{}; Exec_APCM_GET_NEWSTA(&r); }},
        {"CC_DISCOVER_LIST", [] { tS_CC_DISCOVER_LIST_Result r{}; Exec_CC_DISCOVER_LIST(&r); }},
        {"CM_NW_STATS", [] { tS_CM_NW_STATS_Result r{}; Exec_CM_NW_STATS(&r); }},
        {"APCM_SET_KEY_USE_DEFAULT_NID",
         [] { tS_APCM_SET_KEY_Result r{}; Exec_APCM_SET_KEY_USE_DEFAULT_NID({}, &r); }},
        {"APCM_SET_KEY_USE_NID_ASSOC", [] { tS_APCM_SET_KEY_Result r{}; Exec_APCM_SET_KEY_USE_NID_ASSOC({}, &r); }},
        {"APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO",
         [] { tS_APCM_AUTHORIZE_Result r{}; Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO({}, 0, &r); }},
        {"APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO",
         [] { tS_APCM_AUTHORIZE_Result r{}; Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO({}, &r); }},
        {"APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ",
         [] { tS_APCM_AUTHORIZE_Result r{}; Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ({}, 0, &r); }},
        {"APCM_UKE_CMD", [] { tS_APCM_UKE_CMD_Result r{}; Exec_APCM_UKE_CMD(0, &r); }},
        {"APL2C_AUTH", [] { Exec_APL2C_AUTH({}); }},
        {"APFW_GET_PARAM", [] { tS_APFW_GET_PARAM_Result r{}; Exec_APFW_GET_PARAM(0, &r); }},
        {"APFW_SET_U8_PARAM", [] { tS_APFW_SET_PARAM_Result r{}; Exec_APFW_SET_U8_PARAM({0, 1, 1, u8}, &r); }},
        {"APFW_SET_U16_PARAM", [] { tS_APFW_SET_PARAM_Result r{}; Exec_APFW_SET_U16_PARAM({0, 2, 1, u16}, &r); }},
        {"APFW_SET_U24_PARAM", [] { tS_APFW_SET_PARAM_Result r{}; Exec_APFW_SET_U24_PARAM({0, 3, 1, u32}, &r); }},
        {"APFW_SET_U32_PARAM", [] { tS_APFW_SET_PARAM_Result r{}; Exec_APFW_SET_U32_PARAM({0, 4, 1, u32}, &r); }},
        {"APFW_SET_MULTIPLE_PARAM",
         [&multiple] { tS_APFW_SET_PARAM_Result r{}; Exec_APFW_SET_MULTIPLE_PARAM(&multiple, &r); }},
        {"APCM_STA_RESTART", [] { tS_APCM_STA_RESTART_Result r{}; Exec_APCM_STA_RESTART(&r); }},
        {"APFW_FACTORY_RESET", [] { tS_APFW_FACTORY_RESET_Result r{}; Exec_APFW_FACTORY_RESET(0, &r); }},
        {"APFW_SET_PSS_CMD", [] { tS_APFW_SET_PSS_CMD_Result r{}; Exec_APFW_SET_PSS_CMD(0, &r); }},
        {"APFW_STA_GET_STATUS", [] { tS_APFW_STA_GET_STATUS_Result r{}; Exec_APFW_STA_GET_STATUS(&r); }},
        {"APFW_UPGRADE", [] { tS_APFW_UPGRADE_Result r{}; Exec_APFW_UPGRADE({}, &r); }},
    };
    for (const TCommand& command : commands) {
        SCOPED_TRACE(command.name);
        // Each command ends after its first transaction because that transaction is refused, so
        // running it here cannot hang waiting for real replies.
        command.run();
        const std::vector<uint16_t> sent = m_Refuser.TakeSent();
        EXPECT_FALSE(sent.empty()) << "the command sent nothing";
        for (const uint16_t mmtype : sent) {
            // A type with no row gives nullptr here, whereas RequestTimingFor would quietly give
            // the default timing, which is why this lookup is used.
            const TMessageType* row = FindMessageType(mmtype);
            if (row == nullptr)
                ADD_FAILURE() << "no row for type 0x" << std::hex << mmtype;
            else
                EXPECT_TRUE(HasTiming(*row)) << "no timing for " << row->name;
        }
    }

    // A command the library gained but this list did not would go unchecked.
    std::set<std::string> listed;
    // Symbol names are built as Exec_ plus the row name, so each name must be the command's exact
    // suffix.
    for (const TCommand& command : commands)
        listed.insert(std::string("Exec_") + command.name);
    // rfind from position 0 is a prefix test: every exported symbol starting with Exec_ must have
    // a row above.
    for (const std::string& symbol : plctest::ReadDynamicSymbols(PLCMGMT_SHARED_LIBRARY))
        if (symbol.rfind("Exec_", 0) == 0)
            EXPECT_TRUE(listed.count(symbol) != 0) << symbol << " is exported but not run by this test";
}

}  // namespace
