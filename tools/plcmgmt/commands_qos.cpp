// qos get/set/clear: the classifier rules that give traffic its channel
// access priority.
#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

#include "adapter_link.h"
#include "chip_text.h"
#include "commands.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "station_reads.h"
#include "table_printer.h"
#include "text_values.h"

namespace plccli {

namespace {

// Room for the larger of the two rule tables.
constexpr size_t kMaxQosRules = 52;

// Copies the rule's classifier fields into an st_ClassifRule, the type plcmgmt_ExtractClassifRule
// takes. The entries it returns are then turned into type and hex-value pairs.
Json RuleJson(const st_QoSRuleNoDiag& rule) {
    st_ClassifRule classifiers{};
    classifiers.num_classifiers = rule.num_classifiers;
    std::copy(std::begin(rule.classifier_types), std::end(rule.classifier_types), classifiers.classifier_types);
    classifiers.values_length = rule.values_length;
    std::copy(std::begin(rule.values), std::end(rule.values), classifiers.values);
    // Has room for four entries. The loop below stops at four even when num_classifiers is larger.
    st_ClassifEntry entries[4]{};
    plcmgmt_ExtractClassifRule(classifiers, entries);
    Json list = Json::array();
    for (size_t i = 0; i < rule.num_classifiers && i < 4; ++i)
        list.push_back(Json{{"type", entries[i].type}, {"value", HexText(entries[i].value, entries[i].size)}});
    // The JSON priority is the rule's cap field.
    return Json{{"priority", rule.cap}, {"classifiers", list}};
}

Json RunQosGet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    // Read once, both to choose the rule table and to name the chip in the result.
    const std::string chip = ReadChipIdentifier(mac);
    const tS_plcmgmt_QoS_ParameterSel selection = QosParameterFor(chip);
    // Zeroed and sized for the larger table; plcmgmt_GetQoSRules sets count.
    st_QoSRuleNoDiag rules[kMaxQosRules]{};
    uint8_t count = 0;
    // Any return other than 1 is a device error, covering both a failed read and a parameter that
    // is not a rule table.
    if (plcmgmt_GetQoSRules(selection, &count, rules) != 1)
        throw CliFailure(ExitCode::kDeviceError, "the QoS rules of " + mac + " (parameter " +
                                                     std::to_string(selection.param_id) +
                                                     ") could not be read or are not a rule table");
    Json list = Json::array();
    // Bounded by kMaxQosRules as well as count, so a count above the array size never reads past
    // it.
    for (size_t i = 0; i < count && i < kMaxQosRules; ++i)
        list.push_back(RuleJson(rules[i]));
    // The second rule carries the priority of unicast traffic when the
    // rules were written by qos set (or the utility).
    Json unicast = nullptr;
    // Reported only when there are at least two rules and the second cap lies in 0-3, the range
    // qos set accepts. Otherwise it stays null and PrintQosGet skips the line.
    if (count >= 2 && rules[1].cap <= 3)
        unicast = rules[1].cap;
    return Json{{"device", mac}, {"chip", chip}, {"parameter", selection.param_id}, {"rules", list},
                {"unicast_priority", unicast}};
}

void PrintQosGet(const Json& result, std::ostream& out) {
    out << "QoS rules of " << result["device"].get<std::string>() << " (" << result["chip"].get<std::string>()
        << ", parameter " << result["parameter"].get<unsigned>() << ")\n";
    // With no rules, unicast_priority is always null too, so returning early loses nothing.
    if (result["rules"].empty()) {
        out << "no rules\n";
        return;
    }
    std::vector<TableRow> rows;
    // Rules are numbered from 1, in the order the adapter returned them.
    size_t number = 0;
    for (const Json& rule : result["rules"]) {
        std::string classifiers;
        // Classifiers are joined by single spaces as TYPE=VALUE, with the value in HexText's form.
        for (const Json& classifier : rule["classifiers"])
            classifiers += (classifiers.empty() ? "" : " ") + std::to_string(classifier["type"].get<unsigned>()) +
                           "=" + classifier["value"].get<std::string>();
        rows.push_back({std::to_string(++number), std::to_string(rule["priority"].get<unsigned>()), classifiers});
    }
    PrintTable(out, {"RULE", "PRIORITY", "CLASSIFIERS (TYPE=VALUE)"}, rows);
    if (!result["unicast_priority"].is_null())
        out << "Unicast priority: " << result["unicast_priority"].get<unsigned>() << '\n';
}

// The four rules the adapters are given for a unicast priority: IGMP,
// unicast, IPv4 multicast and the vendor multicast class, each with one
// classifier.
std::vector<st_QoSRuleNoDiag> PriorityRules(uint32_t unicastPriority) {
    struct RuleRow {
        uint32_t cap;
        uint32_t type;
        std::vector<uint8_t> value;
    };
    // Order matters: RunQosGet reads the unicast priority from the second rule, so unicastPriority
    // must stay at index 1.
    const RuleRow rows[] = {
        {3, 24, {0x01, 0x00, 0x5E, 0x00, 0x02}},
        {unicastPriority, 21, {0x00}},
        {2, 19, {0x01, 0x00, 0x5E}},
        {1, 22, {0x01, 0x00, 0x5E}},
    };
    std::vector<st_QoSRuleNoDiag> rules;
    for (const RuleRow& row : rows) {
        // Zeroed, so unused classifier slots and value bytes go out as zero.
        st_QoSRuleNoDiag rule{};
        rule.cap = row.cap;
        rule.num_classifiers = 1;
        rule.classifier_types[0] = row.type;
        // Every value here is 1 to 5 octets long, so the cast to uint8_t is exact.
        rule.values_length = static_cast<uint8_t>(row.value.size());
        std::copy(row.value.begin(), row.value.end(), rule.values);
        rules.push_back(rule);
    }
    return rules;
}

// The rule table as the raw parameter, read before qos set changes it; none
// when it cannot be read (the set then goes ahead without a copy, as it
// would have before).
std::optional<ParameterValues> ReadRuleTable(const std::string& mac, uint16_t parameterId) {
    // Only CliFailure is caught and turned into nullopt. A table that reads back with zero width
    // or no values also counts as none.
    try {
        const ParameterValues table = ReadParameter(mac, parameterId);
        if (table.width != 0 && !table.values.empty())
            return table;
    } catch (const CliFailure&) {
    }
    return std::nullopt;
}

// After the new rules were refused: writes the table read before back and
// says, for the message, what the adapter holds now.
std::string RestoreRuleTable(const std::string& mac, uint16_t parameterId,
                             const std::optional<ParameterValues>& previous, bool cleared) {
    // The raw width and values read earlier are written back as read, without decoding them as
    // rules.
    if (previous) {
        try {
            WriteParameter(mac, parameterId, previous->width, previous->values);
            return "its previous rules were written back";
        } catch (const CliFailure&) {
        }
    }
    // Three outcomes reach the message: restored; not restored but confirmed cleared, so the table
    // is empty; or not restored and not confirmed cleared, so the table may be empty.
    const std::string notRestored = previous ? "its previous rules could not be written back"
                                             : "its previous rules could not be read beforehand";
    if (cleared)
        return notRestored + ": its QoS rule table is now empty";
    return notRestored + ", and it did not confirm clearing them: its QoS rule table may be empty (see qos get)";
}

Json RunQosSet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    // Priorities 0 to 3 are parsed before the network is touched.
    const uint32_t priority = ParseUnsigned(words[1], 3, "priority");
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    const tS_plcmgmt_QoS_ParameterSel selection = QosParameterFor(ReadChipIdentifier(mac));
    // Must run before the clear below, which would remove the table being saved.
    const std::optional<ParameterValues> previous = ReadRuleTable(mac, selection.param_id);
    // Cleared first, so that a refused table leaves no mix of old and new.
    const bool cleared = plcmgmt_ClearQoSRules(selection) == 1;
    const std::vector<st_QoSRuleNoDiag> rules = PriorityRules(priority);
    // Success here is PLCMGMT_QOS_RULES_STORED rather than 1 as for the other calls. rules.size()
    // is four, so the narrowing cast is exact.
    if (plcmgmt_SetQoSRules(selection, static_cast<uint8_t>(rules.size()), rules.data()) != PLCMGMT_QOS_RULES_STORED)
        throw CliFailure(ExitCode::kRefused, mac + " refused the QoS rules or did not answer; " +
                                                 RestoreRuleTable(mac, selection.param_id, previous, cleared));
    return Json{{"device", mac}, {"parameter", selection.param_id}, {"unicast_priority", priority}};
}

void PrintQosSet(const Json& result, std::ostream& out) {
    out << "QoS rules of " << result["device"].get<std::string>() << " stored: unicast priority "
        << result["unicast_priority"].get<unsigned>() << '\n';
}

Json RunQosClear(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    const tS_plcmgmt_QoS_ParameterSel selection = QosParameterFor(ReadChipIdentifier(mac));
    // Unlike qos set, no copy is read first and a refusal is not rolled back.
    if (plcmgmt_ClearQoSRules(selection) != 1)
        throw CliFailure(ExitCode::kRefused, mac + " refused the empty QoS rule table or did not answer");
    return Json{{"device", mac}, {"parameter", selection.param_id}, {"rules", Json::array()}};
}

void PrintQosClear(const Json& result, std::ostream& out) {
    out << "QoS rules of " << result["device"].get<std::string>() << " cleared\n";
}

}  // namespace

std::vector<CommandRow> QosCommands() {
    return {
        {"qos get", 1, 1, "DEVICE", "show the QoS classifier rules",
         "Reads the classifier rules of DEVICE (the table depends on its chip) and the unicast priority\n"
         "they give.",
         RunQosGet, PrintQosGet},
        {"qos set", 2, 2, "DEVICE PRIORITY", "give unicast traffic a channel access priority (0-3)",
         "Replaces the rules of DEVICE by the four standard ones: IGMP at 3, unicast at PRIORITY, IPv4\n"
         "multicast at 2, the vendor multicast class at 1. When DEVICE refuses them, its previous rules\n"
         "are written back; when that fails too, the message says that its table is now empty.",
         RunQosSet, PrintQosSet},
        {"qos clear", 1, 1, "DEVICE", "remove every QoS rule", "Writes an empty rule table to DEVICE.",
         RunQosClear, PrintQosClear},
    };
}

}  // namespace plccli
