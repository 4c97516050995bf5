// What all information commands share, run against the simulator: the error
// confirmation, silence, and the record a caller gets in either case.

#include "plcmgmt/info_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "n3/info_decoding.h"
#include "n3/info_simulation.h"

namespace {

constexpr uint8_t kPattern = 0xA5;  // what infotest::Scribble writes

bool IsUntouched(const void* record, size_t octets) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < octets; ++i)
        if (bytes[i] != kPattern)
            return false;
    return true;
}

struct TOutcome {
    int32_t status;
    tS_APL2C_ERROR_CNF error;
    bool cnfUntouched;   // the confirmation record still holds what the caller left in it
    bool tablesCleared;  // the table pointers are null (the two HomePlug AV commands)
};

// Runs exec on a scribbled result record; for the commands with tables,
// also checks that their pointers were cleared and that Free is then safe.
template <typename Result, typename Exec>
TOutcome RunOnScribbledRecord(Exec exec) {
    Result result;
    infotest::Scribble(result);
    exec(&result);
    return {result.status, result.error, IsUntouched(&result.cnf, sizeof result.cnf), false};
}

template <typename Result, typename Exec, typename Free>
TOutcome RunWithTables(Exec exec, Free free) {
    Result result;
    infotest::Scribble(result);
    exec(&result);
    bool cleared = result.cnf.stations == nullptr;
    if constexpr (requires { result.cnf.networks; })
        cleared = cleared && result.cnf.networks == nullptr;
    if (cleared)
        free(&result.cnf);
    return {result.status, result.error, false, cleared};
}

struct TCommand {
    const char* name;
    unsigned short requestMmtype;
    bool hasTables;
    std::function<TOutcome()> run;
};

const std::vector<TCommand>& Commands() {
    static const std::vector<TCommand> commands = {
        {"APCM_NW_STATS", 0xA02C, false,
         [] {
             return RunOnScribbledRecord<tS_APCM_NW_STATS_Result>(
                 [](tS_APCM_NW_STATS_Result* result) { Exec_APCM_NW_STATS(tS_APCM_NW_STATS_REQ{}, result); });
         }},
        {"APSTA_INFO", 0xA04C, false, [] { return RunOnScribbledRecord<tS_APSTA_INFO_Result>(Exec_APSTA_INFO); }},
        {"APCM_NW_INFO", 0xA028, false,
         [] {
             return RunOnScribbledRecord<tS_APCM_NW_INFO_Result>(
                 [](tS_APCM_NW_INFO_Result* result) { Exec_APCM_NW_INFO(0, 0, result); });
         }},
        {"APCM_STA_CAP", 0xA024, false,
         [] { return RunOnScribbledRecord<tS_APCM_STA_CAP_Result>(Exec_APCM_STA_CAP); }},
        {"APCM_BRG_INFO", 0xA03C, false,
         [] { return RunOnScribbledRecord<tS_APCM_BRG_INFO_Result>(Exec_APCM_BRG_INFO); }},
        {"APCM_GET_NEWSTA", 0xA014, false,
         [] { return RunOnScribbledRecord<tS_APCM_GET_NEWSTA_Result>(Exec_APCM_GET_NEWSTA); }},
        {"CC_DISCOVER_LIST", 0x0014, true,
         [] { return RunWithTables<tS_CC_DISCOVER_LIST_Result>(Exec_CC_DISCOVER_LIST, Free_CC_DISCOVER_LIST_CNF); }},
        {"CM_NW_STATS", 0x6048, true,
         [] { return RunWithTables<tS_CM_NW_STATS_Result>(Exec_CM_NW_STATS, Free_CM_NW_STATS_CNF); }},
    };
    return commands;
}

// The refusing adapter answers each request with the error confirmation:
// reason 1, a zero byte, then the refused request's MMTYPE. It sends it
// under the Ethernet type of the request; under the HomePlug AV one (the
// two standard commands) it carries no message identifier of ours and
// cannot be told from a forgery, so those two see no answer at all.
TEST(InfoCommandsEndToEnd, ErrorConfirmationFillsTheErrorRecordOnly) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kRefusingAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kClearMmv));
    for (const TCommand& command : Commands()) {
        SCOPED_TRACE(command.name);
        const TOutcome outcome = command.run();
        const bool isStandard = command.requestMmtype < 0xA000;
        if (isStandard) {
            EXPECT_EQ(outcome.status, PLCMGMT_STATUS_NO_CONFIRMATION);
        } else {
            EXPECT_EQ(outcome.status, PLCMGMT_STATUS_ERROR_CNF);
            EXPECT_EQ(outcome.error.error_code, 1);
            EXPECT_EQ(outcome.error.error_subcode, 0);
            EXPECT_EQ(outcome.error.error_argument, command.requestMmtype);
        }
        if (command.hasTables)
            EXPECT_TRUE(outcome.tablesCleared);
        else
            EXPECT_TRUE(outcome.cnfUntouched);
    }
}

// Each silent command waits out all its attempts (5 x 200 ms), so only the
// commands whose records differ are run: the two that clear their tables
// before sending, and one that leaves its record alone.
TEST(InfoCommandsEndToEnd, SilenceGivesStatusZero) {
    plctest::SimSession session(infotest::kInfoScenario);
    ASSERT_TRUE(session.Open(infotest::kAbsentAdapter, plctest::SimSession::kDefaultDevicePassword,
                             infotest::kClearMmv));
    for (const TCommand& command : Commands()) {
        if (!command.hasTables && command.requestMmtype != 0xA04C)
            continue;
        SCOPED_TRACE(command.name);
        const TOutcome outcome = command.run();
        EXPECT_EQ(outcome.status, PLCMGMT_STATUS_NO_CONFIRMATION);
        if (command.hasTables)
            EXPECT_TRUE(outcome.tablesCleared);
        else
            EXPECT_TRUE(outcome.cnfUntouched);
    }
}

}  // namespace
