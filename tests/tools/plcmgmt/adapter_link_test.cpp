// Which discovered adapter "local" means.
#include "adapter_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plccli;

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
        SCOPED_TRACE(row.name);
        const LocalChoice choice = ChooseLocalAdapter(row.found);
        ASSERT_EQ(choice.local.has_value(), row.local != nullptr);
        if (row.local != nullptr) {
            EXPECT_EQ(choice.local->mac, row.local);
        }
        EXPECT_EQ(MacsOf(choice.claimants), row.claimants);
    }
}

}  // namespace
