/*
 * Merges the handler rows of the six request families into one table and sorts it by request
 * message type. The table is built once, on first use, and FindHandler looks rows up in it by
 * binary search. RequestName turns a request type into a printable name: discovery is named apart,
 * a matched row gives its name, and anything else is UNKNOWN.
 */
#include <algorithm>

#include "handler.h"
#include "mmtypes.h"

namespace plcsim {

namespace {

std::vector<THandlerRow> BuildTable() {
    std::vector<THandlerRow> table;
    for (auto family : {InformationHandlers, KeyHandlers, ParameterHandlers, ControlHandlers, UpgradeHandlers,
                        DiagnosticHandlers}) {
        const std::vector<THandlerRow> rows = family();
        table.insert(table.end(), rows.begin(), rows.end());
    }
    // Sorting by request type is what lets FindHandler use lower_bound. std::sort is not stable,
    // so if two rows share a type, which of them is found first is not fixed.
    std::sort(table.begin(), table.end(),
              [](const THandlerRow& a, const THandlerRow& b) { return a.requestMmtype < b.requestMmtype; });
    return table;
}

const std::vector<THandlerRow>& Table() {
    // As a function-local static, the table is built on the first call only, and C++11 makes that
    // initialization thread-safe.
    static const std::vector<THandlerRow> table = BuildTable();
    return table;
}

}  // namespace

const THandlerRow* FindHandler(uint16_t requestMmtype) {
    const std::vector<THandlerRow>& table = Table();
    const auto found =
        std::lower_bound(table.begin(), table.end(), requestMmtype,
                         [](const THandlerRow& row, uint16_t value) { return row.requestMmtype < value; });
    // lower_bound gives the first row whose type is not below the key, and that row is a hit only
    // if its type equals the key; e.g. looking up 5 among types {3, 7} lands on 7 and returns
    // null.
    if (found == table.end() || found->requestMmtype != requestMmtype)
        return nullptr;
    return &*found;
}

const char* RequestName(uint16_t requestMmtype) {
    // Discovery is checked before the table, so it gets this name whatever the table holds.
    if (requestMmtype == mmtype::DISCOVERY_REQ)
        return "DISCOVERY";
    const THandlerRow* row = FindHandler(requestMmtype);
    return row != nullptr ? row->name : "UNKNOWN";
}

}  // namespace plcsim
