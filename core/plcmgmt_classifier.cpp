#include "plcmgmt_classifier.h"

#include <algorithm>
#include <array>
#include <vector>

#include "n2/log.h"
#include "n2/wire_reader.h"
#include "n3/answer_code.h"
#include "plcmgmt/param_commands.h"

namespace {

constexpr TQoSTableLayout kLongTable{1300, 52, 0x14};   // format 0
constexpr TQoSTableLayout kShortTable{1000, 40, 0xE8};  // every other format
static_assert(kLongTable.sizeOctets == kLongTable.slots * kQoSSlotOctets);
static_assert(kShortTable.sizeOctets == kShortTable.slots * kQoSSlotOctets);

// Slot layout: state, marker, priority, reserved, classifier count, four
// classifier types, sixteen value bytes.
constexpr uint8_t kSlotEmpty = 0xFF;
constexpr uint8_t kSlotRule = 0x00;
constexpr uint8_t kSlotMalformed = 0x01;
constexpr uint8_t kSlotReserved = 0x00;
constexpr size_t kMaxClassifiers = 4;
constexpr size_t kValueOctets = 16;
constexpr uint8_t kUnusedValueByte = 0xFF;
// The priority byte holds the priority in bits 5-7; bits 3 and 4 are set in
// every rule, and a table without them is not a rule table.
constexpr uint8_t kRuleKindBits = 0x18;
constexpr int kCapShift = 5;

constexpr uint8_t kVendorClassifierWithSecondByte = 18;

struct TClassifierType {
    uint8_t sizeOctets;
    uint8_t category;
};

constexpr std::array<TClassifierType, 25> kClassifierTypes{{
    {6, 1},   // 0 Ethernet destination address
    {6, 1},   // 1 Ethernet source address
    {1, 0},   // 2 VLAN user priority
    {2, 0},   // 3 VLAN identifier
    {1, 0},   // 4 IPv4 type of service
    {1, 0},   // 5 IPv4 protocol
    {4, 2},   // 6 IPv4 source address
    {4, 2},   // 7 IPv4 destination address
    {1, 0},   // 8 IPv6 traffic class
    {3, 0},   // 9 IPv6 flow label
    {16, 3},  // 10 IPv6 source address
    {16, 3},  // 11 IPv6 destination address
    {2, 0},   // 12 TCP source port
    {2, 0},   // 13 TCP destination port
    {2, 0},   // 14 UDP source port
    {2, 0},   // 15 UDP destination port
    {3, 4},   // 16 vendor
    {2, 5},   // 17 vendor
    {1, 0},   // 18 vendor
    {3, 4},   // 19 IPv4 multicast address
    {2, 5},   // 20 vendor
    {1, 0},   // 21 unicast address
    {3, 4},   // 22 vendor
    {2, 5},   // 23 vendor
    {5, 0},   // 24 IGMP
}};

// A type outside the table is the caller's mistake, never the adapter's:
// tables read back are checked before any of their types gets here.
const TClassifierType& ClassifierTypeOf(uint32_t type) {
    if (type >= kClassifierTypes.size())
        PLCMGMT_FATAL("%d", static_cast<int>(type));
    return kClassifierTypes[type];
}

bool IsStoredTypeKnown(uint8_t type) {
    return type < kClassifierTypes.size() || type == PLCMGMT_CLASSIFIER_NONE;
}

bool DoRulesFit(const TQoSTableLayout& layout, uint8_t count, const st_QoSRuleNoDiag* rules) {
    if (count > layout.slots)
        return false;
    return std::all_of(rules, rules + count,
                       [](const st_QoSRuleNoDiag& rule) { return rule.num_classifiers <= kMaxClassifiers; });
}

std::array<uint8_t, kQoSSlotOctets> EncodeSlot(const st_QoSRuleNoDiag& rule, uint8_t ruleMarker) {
    std::array<uint8_t, kQoSSlotOctets> slot;
    slot.fill(kSlotEmpty);
    size_t at = 0;
    slot[at++] = kSlotRule;
    slot[at++] = ruleMarker;
    slot[at++] = static_cast<uint8_t>(rule.cap << kCapShift | kRuleKindBits);
    slot[at++] = kSlotReserved;
    slot[at++] = rule.num_classifiers;
    for (size_t i = 0; i < rule.num_classifiers; ++i)
        slot[at + i] = static_cast<uint8_t>(rule.classifier_types[i]);
    at += kMaxClassifiers;
    // A length above 16 claims more bytes than the record has: take the 16.
    const size_t valueOctets = std::min<size_t>(rule.values_length, kValueOctets);
    std::copy(rule.values, rule.values + valueOctets, slot.begin() + at);
    return slot;
}

// One occupied slot; false when it is not a rule this library can hold.
bool DecodeRuleSlot(TWireReader& in, st_QoSRuleNoDiag& rule) {
    in.Skip(1);  // the family's marker, not checked: both are read alike
    const uint8_t priority = in.ReadU8();
    in.Skip(1);
    const uint8_t numClassifiers = in.ReadU8();
    std::array<uint8_t, kMaxClassifiers> types{};
    in.ReadBytes(types.data(), types.size());
    rule = st_QoSRuleNoDiag{};
    in.ReadBytes(rule.values, kValueOctets);
    if (!in.Ok() || (priority & kRuleKindBits) != kRuleKindBits || numClassifiers > kMaxClassifiers)
        return false;
    rule.cap = priority >> kCapShift;
    rule.num_classifiers = numClassifiers;
    for (size_t i = 0; i < kMaxClassifiers; ++i) {
        if (i < numClassifiers && !IsStoredTypeKnown(types[i]))
            return false;
        rule.classifier_types[i] = i < numClassifiers ? types[i] : PLCMGMT_CLASSIFIER_NONE;
    }
    rule.values_length = static_cast<uint8_t>(
        std::count_if(rule.values, rule.values + kValueOctets, [](uint8_t b) { return b != kUnusedValueByte; }));
    return true;
}

// Writes a whole table to the parameter that holds it.
bool StoreTable(const tS_plcmgmt_QoS_ParameterSel& sel, const std::vector<uint8_t>& table) {
    tS_APFW_SET_U8_PARAM_REQ req{};
    req.param_id = sel.param_id;
    req.width = 1;
    req.count = static_cast<uint16_t>(table.size());
    req.values = table.data();
    tS_APFW_SET_PARAM_Result result{};
    Exec_APFW_SET_U8_PARAM(req, &result);
    return result.status == PLCMGMT_STATUS_DECODED && result.result_code == 0;
}

// Returns a parameter read to the library when it goes out of scope.
class TParamReadGuard {
public:
    explicit TParamReadGuard(tS_APFW_GET_PARAM_Result& result) : m_Result(result) {}
    ~TParamReadGuard() { Free_APFW_GET_PARAM_CNF(&m_Result.cnf); }
    TParamReadGuard(const TParamReadGuard&) = delete;
    TParamReadGuard& operator=(const TParamReadGuard&) = delete;

private:
    tS_APFW_GET_PARAM_Result& m_Result;
};

}  // namespace

TQoSTableLayout QoSTableLayoutOf(const tS_plcmgmt_QoS_ParameterSel& sel) {
    return sel.format == 0 ? kLongTable : kShortTable;
}

uint8_t plcmgmt_classifier_size(uint32_t type) {
    return ClassifierTypeOf(type).sizeOctets;
}

uint8_t plcmgmt_classifier_type(uint32_t type) {
    return ClassifierTypeOf(type).category;
}

tE_SetQoSRulesResult plcmgmt_WriteDataNVRAM(tS_plcmgmt_QoS_ParameterSel sel, uint8_t count,
                                            const st_QoSRuleNoDiag* rules, uint8_t* table) {
    if (count == 0)
        return PLCMGMT_QOS_NO_RULES;
    if (rules == nullptr)
        return PLCMGMT_QOS_NO_RULE_ARRAY;
    PLCMGMT_ASSERT(table != nullptr);
    const TQoSTableLayout layout = QoSTableLayoutOf(sel);
    // Refused whole rather than cut: a table missing some of the caller's
    // rules would give their traffic another priority without a word.
    if (!DoRulesFit(layout, count, rules)) {
        PLCMGMT_TRACE("<plcmgmt_WriteDataNVRAM> %u rules do not fit the %zu slots of the table", unsigned{count},
                      layout.slots);
        return PLCMGMT_QOS_RULES_DO_NOT_FIT;
    }
    std::fill(table, table + layout.sizeOctets, kSlotEmpty);
    for (size_t i = 0; i < count; ++i) {
        const std::array<uint8_t, kQoSSlotOctets> slot = EncodeSlot(rules[i], layout.ruleMarker);
        std::copy(slot.begin(), slot.end(), table + i * kQoSSlotOctets);
    }
    return PLCMGMT_QOS_RULES_STORED;
}

int plcmgmt_ReadDataNVRAM(tS_plcmgmt_QoS_ParameterSel sel, const uint8_t* table, uint8_t* count,
                          st_QoSRuleNoDiag* rules) {
    if (table == nullptr || count == nullptr || rules == nullptr)
        return 0;
    *count = 0;
    const TQoSTableLayout layout = QoSTableLayoutOf(sel);
    TWireReader in(table, layout.sizeOctets);
    uint8_t decoded = 0;
    for (size_t slot = 0; slot < layout.slots; ++slot) {
        const uint8_t state = in.ReadU8();
        if (state == kSlotEmpty) {
            in.Skip(kQoSSlotOctets - 1);
            continue;
        }
        if (state == kSlotMalformed || !DecodeRuleSlot(in, rules[decoded])) {
            PLCMGMT_TRACE("<plcmgmt_ReadDataNVRAM> slot %zu does not hold a rule", slot);
            return 0;
        }
        ++decoded;
    }
    *count = decoded;
    return 1;
}

tE_SetQoSRulesResult plcmgmt_SetQoSRules(tS_plcmgmt_QoS_ParameterSel sel, uint8_t count,
                                         const st_QoSRuleNoDiag* rules) {
    return CallFromCInterface("plcmgmt_SetQoSRules", PLCMGMT_QOS_RULES_REFUSED, [&] {
        std::vector<uint8_t> table(QoSTableLayoutOf(sel).sizeOctets);
        const tE_SetQoSRulesResult built = plcmgmt_WriteDataNVRAM(sel, count, rules, table.data());
        if (built != PLCMGMT_QOS_RULES_STORED)
            return built;
        return StoreTable(sel, table) ? PLCMGMT_QOS_RULES_STORED : PLCMGMT_QOS_RULES_REFUSED;
    });
}

int plcmgmt_GetQoSRules(tS_plcmgmt_QoS_ParameterSel sel, uint8_t* count, st_QoSRuleNoDiag* rules) {
    if (count == nullptr || rules == nullptr)
        return 0;
    *count = 0;
    return CallFromCInterface("plcmgmt_GetQoSRules", 0, [&] {
        const TQoSTableLayout layout = QoSTableLayoutOf(sel);
        tS_APFW_GET_PARAM_Result result{};
        Exec_APFW_GET_PARAM(sel.param_id, &result);
        const TParamReadGuard freeOnReturn(result);
        if (result.status != PLCMGMT_STATUS_DECODED || result.cnf.count != layout.sizeOctets ||
            result.cnf.values == nullptr) {
            PLCMGMT_TRACE("<plcmgmt_GetQoSRules> status %d with %u values, expected a table of %zu",
                          int{result.status}, unsigned{result.cnf.count}, layout.sizeOctets);
            return 0;
        }
        std::vector<uint8_t> table(layout.sizeOctets);
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<uint8_t>(result.cnf.values[i]);
        return plcmgmt_ReadDataNVRAM(sel, table.data(), count, rules);
    });
}

int plcmgmt_ClearQoSRules(tS_plcmgmt_QoS_ParameterSel sel) {
    return CallFromCInterface("plcmgmt_ClearQoSRules", 0, [&] {
        const std::vector<uint8_t> table(QoSTableLayoutOf(sel).sizeOctets, kSlotEmpty);
        return StoreTable(sel, table) ? 1 : 0;
    });
}

int plcmgmt_ExtractClassifRule(st_ClassifRule rule, st_ClassifEntry* entries) {
    PLCMGMT_ASSERT(entries != nullptr);
    if (rule.num_classifiers > kMaxClassifiers)
        return 0;
    size_t position = 0;
    for (size_t i = 0; i < rule.num_classifiers; ++i) {
        const uint32_t type = rule.classifier_types[i];
        if (type == PLCMGMT_CLASSIFIER_NONE)
            continue;
        const uint8_t size = ClassifierTypeOf(type).sizeOctets;
        if (position + size > kValueOctets)
            return 0;
        st_ClassifEntry entry{};
        entry.type = type;
        entry.size = size;
        std::copy(rule.values + position, rule.values + position + size, entry.value);
        // Type 18 shows the byte after its one-byte value as well; the next
        // classifier still starts right after that value.
        if (type == kVendorClassifierWithSecondByte && position + size < kValueOctets)
            entry.value[size] = rule.values[position + size];
        entries[i] = entry;
        position += size;
    }
    return 1;
}
