/*
 * Checks what a C caller gets back when a wrapped command does nothing, throws after writing a
 * status, or a wrapped call throws.
 */
#include "interface_edge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "plcmgmt/param_commands.h"

namespace {

TEST(CommandEdge, StartsFromAZeroedRecordAndTurnsFailuresIntoNoConfirmation) {
    tS_APFW_STA_GET_STATUS_Result result;
    // A non-zero fill shows the runner cleared the checked fields itself.
    std::memset(&result, 0xA5, sizeof result);
    RunCommandBehindCInterface("zeroed", &result, [] {});
    EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);
    EXPECT_EQ(result.num_entries, 0);
    EXPECT_EQ(result.entry_ids[1], 0u);

    std::memset(&result, 0xA5, sizeof result);
    RunCommandBehindCInterface("throwing", &result, [&] {
        result.status = PLCMGMT_STATUS_DECODED;
        throw std::runtime_error("cannot start the receive thread");
    });
    EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);

    // The fallback 14 comes back even for a thrown int, which is not a std::exception.
    EXPECT_EQ(CallFromCInterface("throwing", 14, []() -> int { throw 1; }), 14);
}

}  // namespace
