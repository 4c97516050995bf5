// Which discovered adapter "local" means, and what a command's status
// becomes: an exit code and a message.
#include "adapter_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exit_codes.h"

namespace {

using namespace plccli;

// Keeps the order of the adapters, so comparing the result with a row's claimants also checks
// their order.
std::vector<std::string> MacsOf(const std::vector<DiscoveredAdapter>& adapters) {
    std::vector<std::string> macs;
    for (const DiscoveredAdapter& adapter : adapters)
        macs.push_back(adapter.mac);
    return macs;
}

TEST(ChooseLocalAdapterTest, OnlyASingleClaimantIsLocal) {
    const DiscoveredAdapter type0{"02:00:00:00:00:01", 0, 2, "node type 0"};
    const DiscoveredAdapter type1{"02:00:00:00:00:02", 1, 1, "node type 1"};
    const DiscoveredAdapter rogue{"02:00:00:00:00:66", 0, 2, "a second claimant"};
    const DiscoveredAdapter type5{"02:00:00:00:00:05", 5, 1, "claims nothing"};
    const DiscoveredAdapter type7{"02:00:00:00:00:07", 7, 1, "claims nothing"};
    // One case of ChooseLocalAdapter: the adapters found, in the order they answered, the expected
    // local MAC and the expected claimants.
    struct Row {
        const char* name;
        std::vector<DiscoveredAdapter> found;
        const char* local;  // null: ambiguous
        std::vector<std::string> claimants;
    };
    const Row rows[] = {
        {"node type 0 alone", {type0}, type0.mac.c_str(), {type0.mac}},
        {"node type 1 among others, not first", {type5, type1, type7}, type1.mac.c_str(), {type1.mac}},
        {"no claimant: the last that answered", {type5, type7}, type7.mac.c_str(), {}},
        {"node types 0 and 1", {type0, type1}, nullptr, {type0.mac, type1.mac}},
        {"two of node type 0, others between", {type0, type5, rogue}, nullptr, {type0.mac, rogue.mac}},
        // The order of the answers decides nothing: a fast rogue does not win.
        {"the rogue answered first", {rogue, type1}, nullptr, {rogue.mac, type1.mac}},
    };
    for (const Row& row : rows) {
        // Names the failing row in any assertion message from this iteration.
        SCOPED_TRACE(row.name);
        const LocalChoice choice = ChooseLocalAdapter(row.found);
        // ASSERT ends the test on a mismatch, so choice.local is never dereferenced when it is
        // empty.
        ASSERT_EQ(choice.local.has_value(), row.local != nullptr);
        if (row.local != nullptr) {
            EXPECT_EQ(choice.local->mac, row.local);
        }
        // Claimants are expected in answer order, also when no local adapter is chosen; with no
        // claimant the list is empty.
        EXPECT_EQ(MacsOf(choice.claimants), row.claimants);
    }
}

TEST(AdapterLinkTest, StatusesBecomeExitCodesAndMessages) {
    struct Row {
        const char* name;
        int32_t status;
        ExitCode code;
        const char* message;
    };
    const Row rows[] = {
        {"no confirmation", PLCMGMT_STATUS_NO_CONFIRMATION, ExitCode::kTimeout,
         "time-out: 02:00:00:00:00:01 did not answer the restart request"},
        {"error confirmation", PLCMGMT_STATUS_ERROR_CNF, ExitCode::kDeviceError,
         "02:00:00:00:00:01 refused the restart request with an error confirmation (code 3, subcode 4, argument "
         "0xA020)"},
        {"unexpected answer", PLCMGMT_STATUS_UNEXPECTED, ExitCode::kDeviceError,
         "02:00:00:00:00:01 answered the restart request with an unexpected or malformed message"},
        // Refused before sending: waiting for a time-out would be wrong.
        {"request too long", PLCMGMT_STATUS_REQUEST_TOO_LONG, ExitCode::kUsage,
         "the restart request to 02:00:00:00:00:01 is too long: it would need more than 16 fragments; nothing was "
         "sent"},
        {"status unknown to the tool", 99, ExitCode::kDeviceError,
         "02:00:00:00:00:01 answered the restart request with an unexpected or malformed message"},
    };
    // One error confirmation serves all rows; only the error-confirmation message shows its
    // fields, as code 3, subcode 4 and the argument in upper-case hex, 0xA020.
    tS_APL2C_ERROR_CNF error{};
    error.error_code = 3;
    error.error_subcode = 4;
    error.error_argument = 0xA020;
    // The decoded status is the success case: it must return without throwing.
    EXPECT_NO_THROW(CheckStatus(PLCMGMT_STATUS_DECODED, error, "02:00:00:00:00:01", "restart"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            CheckStatus(row.status, error, "02:00:00:00:00:01", "restart");
            // Reached only if CheckStatus returned, which no row allows.
            ADD_FAILURE() << "no failure";
        } catch (const CliFailure& failure) {
            EXPECT_EQ(failure.Code(), row.code);
            // Messages are compared whole, so a change in wording anywhere breaks this test.
            EXPECT_STREQ(failure.what(), row.message);
        }
    }
}

}  // namespace
