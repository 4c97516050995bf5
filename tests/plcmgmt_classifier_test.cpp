/*
 * Tests the QoS rule helpers: the value size and category of each classifier type, and
 * plcmgmt_WriteDataNVRAM packing rules into 25-byte slots of a 1300- or 1000-byte table. It also
 * covers plcmgmt_ReadDataNVRAM turning such a table back into rules, plcmgmt_ExtractClassifRule
 * splitting a rule's value bytes into per-classifier entries, and set, get and clear against the
 * simulated adapters. A tS_plcmgmt_QoS_ParameterSel chooses the table, and round trips show that a
 * written table reads back as equal rules.
 */
#include "plcmgmt_classifier.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "n2/log.h"
#include "n3/key_param_testing.h"
#include "support/sim_session.h"
#include "support/temp_dir.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::SentPayload;

// The second value is the parameter that holds the table (70 and 105 in the end-to-end tests);
// with 25-byte slots, 1300 / 25 gives 52 rules and 1000 / 25 gives 40.
const tS_plcmgmt_QoS_ParameterSel kLong = {0, 70};    // 1300 bytes, 52 slots
const tS_plcmgmt_QoS_ParameterSel kShort = {1, 105};  // 1000 bytes, 40 slots

// Five value bytes, the size classifier type 24 takes.
const uint8_t kIgmpValue[5] = {0xE0, 0x00, 0x00, 0xFB, 0x11};

// Priority 3 for IGMP traffic: the rule of the worked slot.
st_QoSRuleNoDiag IgmpRule() {
    // Unused types and value bytes are filled as the reader fills them back (NONE and 0xFF), so
    // SameRule, which compares all 16 value bytes, matches after a round trip.
    st_QoSRuleNoDiag rule{};
    rule.cap = PLCMGMT_CAP_3;
    rule.num_classifiers = 1;
    rule.classifier_types[0] = 24;
    std::fill(rule.classifier_types + 1, rule.classifier_types + 4, PLCMGMT_CLASSIFIER_NONE);
    rule.values_length = 5;
    std::copy(std::begin(kIgmpValue), std::end(kIgmpValue), rule.values);
    std::fill(rule.values + 5, rule.values + 16, 0xFF);
    return rule;
}

// Priority 1 for an IPv4 destination and a UDP destination port.
st_QoSRuleNoDiag AddressAndPortRule() {
    st_QoSRuleNoDiag rule{};
    rule.cap = PLCMGMT_CAP_1;
    rule.num_classifiers = 2;
    // Types 7 and 15 take 4 and 2 value bytes, hence a values_length of 6; the other 10 bytes are
    // 0xFF padding.
    const uint32_t types[4] = {7, 15, PLCMGMT_CLASSIFIER_NONE, PLCMGMT_CLASSIFIER_NONE};
    std::copy(std::begin(types), std::end(types), rule.classifier_types);
    const uint8_t values[16] = {0xC0, 0xA8, 0x01, 0x0A, 0x13, 0x89, 0xFF, 0xFF,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(values), std::end(values), rule.values);
    rule.values_length = 6;
    return rule;
}

// One slot as the writer lays it out for the long table: state, marker, priority byte, reserved,
// count, four type bytes, then 16 value bytes, 25 in all.
const Bytes kIgmpSlot = {
    0x00,                          // a rule
    0x14,                          // marker of the 1300-byte table
    0x78,                          // priority 3 << 5, rule bits 0x18
    0x00,                          // reserved
    0x01,                          // one classifier
    0x18, 0xFF, 0xFF, 0xFF,        // IGMP, three unused
    0xE0, 0x00, 0x00, 0xFB, 0x11,  // the IGMP value
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

::testing::AssertionResult SameRule(const st_QoSRuleNoDiag& a, const st_QoSRuleNoDiag& b) {
    // Compares every field, including the padding past values_length.
    if (a.cap == b.cap && a.num_classifiers == b.num_classifiers &&
        std::equal(a.classifier_types, a.classifier_types + 4, b.classifier_types) &&
        a.values_length == b.values_length && std::equal(a.values, a.values + 16, b.values))
        return ::testing::AssertionSuccess();
    // int{} widens the uint8_t counts so they print as numbers rather than characters.
    return ::testing::AssertionFailure() << "rules differ (cap " << a.cap << " vs " << b.cap << ", classifiers "
                                         << int{a.num_classifiers} << " vs " << int{b.num_classifiers}
                                         << ", value bytes " << int{a.values_length} << " vs "
                                         << int{b.values_length} << ")";
}

// Each row is a type, its value size in bytes and its category; type 24, for instance, takes the 5
// bytes of the IGMP value.
TEST(ClassifierTypes, SizeAndCategoryOfEachKind) {
    struct {
        uint32_t type;
        uint8_t size;
        uint8_t category;
    } const rows[] = {
        {0, 6, 1},  {6, 4, 2},  {9, 3, 0},  {10, 16, 3}, {15, 2, 0},
        {16, 3, 4}, {17, 2, 5}, {18, 1, 0}, {19, 3, 4},  {24, 5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(plcmgmt_classifier_size(row.type), row.size);
        EXPECT_EQ(plcmgmt_classifier_type(row.type), row.category);
    }
}

// Any type above 24 ends the process with code 1 and logs the type. The temporary directory keeps
// the error log to these two calls.
TEST(ClassifierTypes, TypeAbove24IsTheCallersFatalError) {
    GTEST_FLAG_SET(death_test_style, "fast");
    plctest::TempDir dir;
    plctest::ScopedChdir inside(dir.Path());
    EXPECT_EXIT(plcmgmt_classifier_size(25), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(plcmgmt_classifier_type(255), ::testing::ExitedWithCode(1), "");
    EXPECT_THAT(plctest::ReadFile(kErrorLogFile),
                ::testing::AllOf(::testing::HasSubstr("] 25\n"), ::testing::HasSubstr("] 255\n")));
}

TEST(WriteDataNvram, WorkedSlotThenEmptySlots) {
    const st_QoSRuleNoDiag rules[] = {IgmpRule()};
    Bytes table(1300, 0x00);
    ASSERT_EQ(plcmgmt_WriteDataNVRAM(kLong, 1, rules, table.data()), PLCMGMT_QOS_RULES_STORED);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 25), kIgmpSlot);
    // The writer fills every slot it has no rule for with 0xFF, overwriting the zeros the table
    // started with: the 1275 bytes after the one rule.
    EXPECT_TRUE(std::all_of(table.begin() + 25, table.end(), [](uint8_t b) { return b == 0xFF; }));
}

TEST(WriteDataNvram, ShortTableMarksItsRulesOtherwise) {
    const st_QoSRuleNoDiag rules[] = {AddressAndPortRule(), IgmpRule()};
    Bytes table(1000 + 1, 0x00);  // one byte more: the last must stay untouched
    ASSERT_EQ(plcmgmt_WriteDataNVRAM(kShort, 2, rules, table.data()), PLCMGMT_QOS_RULES_STORED);
    EXPECT_EQ(Bytes(table.begin(), table.begin() + 25), (Bytes{
                                                            0x00,                          // a rule
                                                            0xE8,                          // marker
                                                            0x38,                          // priority 1
                                                            0x00,                          // reserved
                                                            0x02,                          // two classifiers
                                                            0x07, 0x0F, 0xFF, 0xFF,        // IPv4 DA, UDP DP
                                                            0xC0, 0xA8, 0x01, 0x0A,        // 192.168.1.10
                                                            0x13, 0x89,                    // port 5001
                                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  //
                                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        }));
    // Slot 1 starts at offset 25, with the short table's marker 0xE8 and priority 3 with both rule
    // bits, 0x78.
    EXPECT_EQ(table[25 + 1], 0xE8);
    EXPECT_EQ(table[25 + 2], 0x78);
    // Byte 999 ends the 1000-byte table as an empty slot's 0xFF; byte 1000 keeps its zero, so the
    // writer stops at the table's size.
    EXPECT_EQ(table[999], 0xFF);
    EXPECT_EQ(table[1000], 0x00);
}

TEST(WriteDataNvram, RefusesWhatDoesNotFitAndNamesMissingInput) {
    // 53 copies cover the rows that overflow the long table by one.
    std::vector<st_QoSRuleNoDiag> rules(53, IgmpRule());
    st_QoSRuleNoDiag fiveClassifiers = IgmpRule();
    fiveClassifiers.num_classifiers = 5;
    struct {
        const char* name;
        tS_plcmgmt_QoS_ParameterSel sel;
        uint8_t count;
        const st_QoSRuleNoDiag* rules;
        tE_SetQoSRulesResult result;
    } const rows[] = {
        {"no rules", kLong, 0, rules.data(), PLCMGMT_QOS_NO_RULES},
        {"no rule array", kLong, 1, nullptr, PLCMGMT_QOS_NO_RULE_ARRAY},
        {"52 rules fill the long table", kLong, 52, rules.data(), PLCMGMT_QOS_RULES_STORED},
        {"53 rules do not", kLong, 53, rules.data(), PLCMGMT_QOS_RULES_DO_NOT_FIT},
        {"40 rules fill the short table", kShort, 40, rules.data(), PLCMGMT_QOS_RULES_STORED},
        {"41 rules do not", kShort, 41, rules.data(), PLCMGMT_QOS_RULES_DO_NOT_FIT},
        {"five classifiers", kLong, 1, &fiveClassifiers, PLCMGMT_QOS_RULES_DO_NOT_FIT},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes table(1300 + 1, 0x00);
        EXPECT_EQ(plcmgmt_WriteDataNVRAM(row.sel, row.count, row.rules, table.data()), row.result);
        // The extra byte at 1300 stays zero in every row, whether the rules were stored or not.
        EXPECT_EQ(table.back(), 0x00);
        // A refused call must leave every byte zero, so the checks come before the first slot is
        // written.
        if (row.result != PLCMGMT_QOS_RULES_STORED) {
            EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](uint8_t b) { return b == 0x00; }));
        }
    }
}

TEST(WriteDataNvram, ValueLengthAbove16StoresThe16BytesThereAre) {
    st_QoSRuleNoDiag rule = IgmpRule();
    std::fill(rule.values, rule.values + 16, 0x42);
    rule.values_length = 200;
    Bytes table(1300);
    ASSERT_EQ(plcmgmt_WriteDataNVRAM(kLong, 1, &rule, table.data()), PLCMGMT_QOS_RULES_STORED);
    // Only the 16 value bytes, offsets 9 to 24, are written whatever values_length says, and the
    // next slot at 25 still starts with an empty slot's 0xFF.
    EXPECT_EQ(Bytes(table.begin() + 9, table.begin() + 25), Bytes(16, 0x42));
    EXPECT_EQ(table[25], 0xFF);
}

// All 0xFF: every slot is empty, which reads as a valid table with no rules.
Bytes EmptyTable(size_t size = 1300) {
    return Bytes(size, 0xFF);
}

// Slot n starts at byte n * 25.
Bytes WithSlot(Bytes table, size_t slot, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), table.begin() + slot * 25);
    return table;
}

Bytes IgmpSlotWith(size_t offset, uint8_t value) {
    Bytes slot = kIgmpSlot;
    slot[offset] = value;
    return slot;
}

// Result 1 means accepted and 0 refused; a refused table leaves count at 0 even after a good rule
// was read. A state byte of 0xFF marks an empty slot and 0x01 a table that is refused; any other
// value is a rule. The priority byte must carry both rule bits 0x18: 0x60 has neither and 0x70
// only 0x10.
TEST(ReadDataNvram, DecodesRulesAndRefusesWhatIsNoRuleTable) {
    struct {
        const char* name;
        Bytes table;
        int result;
        uint8_t count;
    } const rows[] = {
        {"all empty", EmptyTable(), 1, 0},
        {"the worked slot", WithSlot(EmptyTable(), 0, kIgmpSlot), 1, 1},
        {"rules in slots 3 and 51", WithSlot(WithSlot(EmptyTable(), 3, kIgmpSlot), 51, kIgmpSlot), 1, 2},
        {"rule bits clear", WithSlot(EmptyTable(), 0, IgmpSlotWith(2, 0x60)), 0, 0},
        {"only one rule bit", WithSlot(EmptyTable(), 0, IgmpSlotWith(2, 0x70)), 0, 0},
        {"slot marked 1", WithSlot(EmptyTable(), 7, IgmpSlotWith(0, 0x01)), 0, 0},
        {"a good rule before a slot marked 1",
         WithSlot(WithSlot(EmptyTable(), 0, kIgmpSlot), 1, IgmpSlotWith(0, 0x01)), 0, 0},
        {"five classifiers", WithSlot(EmptyTable(), 0, IgmpSlotWith(4, 0x05)), 0, 0},
        {"classifier type 25", WithSlot(EmptyTable(), 0, IgmpSlotWith(5, 25)), 0, 0},
        {"any other state byte is a rule", WithSlot(EmptyTable(), 0, IgmpSlotWith(0, 0x02)), 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<st_QoSRuleNoDiag> rules(52);
        // 0xAA shows that count is written in every outcome, refusals included.
        uint8_t count = 0xAA;
        EXPECT_EQ(plcmgmt_ReadDataNVRAM(kLong, row.table.data(), &count, rules.data()), row.result);
        EXPECT_EQ(count, row.count);
        // Rules are stored packed from index 0, so slots 3 and 51 give rules 0 and 1.
        for (uint8_t i = 0; i < row.count; ++i)
            EXPECT_TRUE(SameRule(rules[i], IgmpRule())) << "rule " << int{i};
    }
}

// values_length counts the value bytes that are not 0xFF, not the position of the last one: the
// five IGMP bytes plus the 0x00 at index 10 give 6, and that byte stays at index 10.
TEST(ReadDataNvram, ValueLengthCountsTheBytesThatAreNotFF) {
    Bytes slot = kIgmpSlot;
    slot[9 + 10] = 0x00;  // a value byte after a gap of 0xFF
    // Slot 39 is the last of the 40 slots in a 1000-byte table.
    const Bytes table = WithSlot(EmptyTable(1000), 39, slot);
    std::vector<st_QoSRuleNoDiag> rules(40);
    uint8_t count = 0;
    ASSERT_EQ(plcmgmt_ReadDataNVRAM(kShort, table.data(), &count, rules.data()), 1);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rules[0].values_length, 6);
    EXPECT_EQ(rules[0].values[10], 0x00);
}

TEST(ReadDataNvram, ReadsBackWhatWasWritten) {
    const st_QoSRuleNoDiag written[] = {IgmpRule(), AddressAndPortRule()};
    // A zero slot would read as a rule with its rule bits clear, which the reader refuses, so the
    // round trip also proves that the writer fills all 1000 bytes.
    Bytes table(1000);
    ASSERT_EQ(plcmgmt_WriteDataNVRAM(kShort, 2, written, table.data()), PLCMGMT_QOS_RULES_STORED);
    std::vector<st_QoSRuleNoDiag> rules(40);
    uint8_t count = 0;
    ASSERT_EQ(plcmgmt_ReadDataNVRAM(kShort, table.data(), &count, rules.data()), 1);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(SameRule(rules[0], written[0]));
    EXPECT_TRUE(SameRule(rules[1], written[1]));
}

// Unused types are NONE and unused value bytes 0xFF; num_classifiers is the number of types given,
// NONE ones included.
st_ClassifRule ClassifiersOf(std::initializer_list<uint32_t> types, const Bytes& values) {
    st_ClassifRule rule{};
    std::fill(rule.classifier_types, rule.classifier_types + 4, PLCMGMT_CLASSIFIER_NONE);
    std::copy(types.begin(), types.end(), rule.classifier_types);
    rule.num_classifiers = static_cast<uint8_t>(types.size());
    std::fill(rule.values, rule.values + 16, 0xFF);
    std::copy(values.begin(), values.end(), rule.values);
    rule.values_length = static_cast<uint8_t>(values.size());
    return rule;
}

struct TExpectedEntry {
    uint32_t type;
    uint8_t size;
    Bytes value;  // the leading bytes of the 16; the rest must be 0
};

// Each byte equals its index, so an entry's value shows which positions it was taken from.
Bytes Counting(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

// Entries the function must not write are nullopt: they keep the 0xEE the
// test filled them with.
TEST(ExtractClassifRule, SplitsTheValuesByTheTypesSizes) {
    // With a count of five and room for only four entries, nothing at all may be written.
    st_ClassifRule fiveClassifiers = ClassifiersOf({2, 2, 2, 2}, {1, 2, 3, 4});
    fiveClassifiers.num_classifiers = 5;
    const std::nullopt_t untouched = std::nullopt;
    struct {
        const char* name;
        st_ClassifRule rule;
        int result;
        // In {2, NONE, 4} the NONE slot is skipped and consumes no value byte. Type 18 copies the
        // byte after its one-byte value when there is one. Types 0, 1, 9 and 18 take 6 + 6 + 3 + 1
        // = 16 bytes exactly. Type 11 takes all 16, so type 2 finds none left: the result is 0,
        // with only the first entry written.
        std::optional<TExpectedEntry> entries[4];
    } const rows[] = {
        {"IGMP",
         ClassifiersOf({24}, {0xE0, 0x00, 0x00, 0xFB, 0x11}),
         1,
         {TExpectedEntry{24, 5, {0xE0, 0x00, 0x00, 0xFB, 0x11}}, untouched, untouched, untouched}},
        {"address then port",
         ClassifiersOf({7, 15}, {0xC0, 0xA8, 0x01, 0x0A, 0x13, 0x89}),
         1,
         {TExpectedEntry{7, 4, {0xC0, 0xA8, 0x01, 0x0A}}, TExpectedEntry{15, 2, {0x13, 0x89}}, untouched, untouched}},
        {"an unused slot takes no bytes",
         ClassifiersOf({2, PLCMGMT_CLASSIFIER_NONE, 4}, {0x05, 0x2E}),
         1,
         {TExpectedEntry{2, 1, {0x05}}, untouched, TExpectedEntry{4, 1, {0x2E}}, untouched}},
        {"type 18 shows the byte after its value",
         ClassifiersOf({18, 5}, {0x07, 0x11}),
         1,
         {TExpectedEntry{18, 1, {0x07, 0x11}}, TExpectedEntry{5, 1, {0x11}}, untouched, untouched}},
        {"type 18 in the last value byte has no byte after it",
         ClassifiersOf({0, 1, 9, 18}, Counting(16)),
         1,
         {TExpectedEntry{0, 6, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05}},
          TExpectedEntry{1, 6, {0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}}, TExpectedEntry{9, 3, {0x0C, 0x0D, 0x0E}},
          TExpectedEntry{18, 1, {0x0F}}}},
        {"values beyond the 16 bytes",
         ClassifiersOf({11, 2}, Counting(16)),
         0,
         {TExpectedEntry{11, 16, Counting(16)}, untouched, untouched, untouched}},
        {"more than four classifiers", fiveClassifiers, 0, {untouched, untouched, untouched, untouched}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        st_ClassifEntry entries[4];
        // 0xEE marks what the function must leave alone; a written entry shows its own type, size
        // and bytes instead.
        std::memset(entries, 0xEE, sizeof entries);
        EXPECT_EQ(plcmgmt_ExtractClassifRule(row.rule, entries), row.result);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            const Bytes value(entries[i].value, entries[i].value + 16);
            if (!row.entries[i]) {
                EXPECT_EQ(entries[i].type, 0xEEEEEEEEu);
                EXPECT_EQ(value, Bytes(16, 0xEE));
                continue;
            }
            EXPECT_EQ(entries[i].type, row.entries[i]->type);
            EXPECT_EQ(entries[i].size, row.entries[i]->size);
            Bytes expected = row.entries[i]->value;
            // Past the bytes it copied, an entry's 16 value bytes are zero.
            expected.resize(16, 0x00);
            EXPECT_EQ(value, expected);
        }
    }
}

const char* const kRemote = "02:00:00:00:00:02";
const char* const kRemotePassword = "REMOTE-DEVICE-PASSWORD";

// The remote adapter keeps the 1300-byte table in parameter 70 and speaks
// MMV 1, so the logged request is exactly the payload.
TEST(QoSRulesEndToEnd, WorkedSlotWrittenThenReadBackAndCleared) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open(kRemote, kRemotePassword, 1));
    const st_QoSRuleNoDiag rules[] = {IgmpRule()};
    ASSERT_EQ(plcmgmt_SetQoSRules(kLong, 1, rules), PLCMGMT_QOS_RULES_STORED);
    // The set request carries param_id 70 low byte first and width 1, then the count 1300 = 0x0514
    // as 14 05, then the whole table: the worked slot and 1275 bytes of 0xFF.
    Bytes expected = {
        0x46, 0x00,  // param_id 70
        0x01,        // width
        0x14, 0x05,  // count 1300
    };
    expected.insert(expected.end(), kIgmpSlot.begin(), kIgmpSlot.end());
    expected.insert(expected.end(), 1300 - 25, 0xFF);
    // SentPayload waits until the first 0xA058 request shows in the simulator's log.
    EXPECT_EQ(SentPayload(session, 0xA058, 1), keyparamtest::SpacedHex(expected));

    std::vector<st_QoSRuleNoDiag> read(52);
    uint8_t count = 0;
    ASSERT_EQ(plcmgmt_GetQoSRules(kLong, &count, read.data()), 1);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(SameRule(read[0], rules[0]));

    // Clearing sends a table of 1300 0xFF bytes, which then reads back as zero rules.
    ASSERT_EQ(plcmgmt_ClearQoSRules(kLong), 1);
    EXPECT_EQ(SentPayload(session, 0xA058, 2), keyparamtest::SpacedHex([] {
                  Bytes cleared = {0x46, 0x00, 0x01, 0x14, 0x05};
                  cleared.insert(cleared.end(), 1300, 0xFF);
                  return cleared;
              }()));
    ASSERT_EQ(plcmgmt_GetQoSRules(kLong, &count, read.data()), 1);
    EXPECT_EQ(count, 0);

    // The two refused sets send nothing, which the final count of two 0xA058 requests, the set and
    // the clear, bears out.
    EXPECT_EQ(plcmgmt_SetQoSRules(kLong, 0, rules), PLCMGMT_QOS_NO_RULES);
    EXPECT_EQ(plcmgmt_SetQoSRules(kLong, 1, nullptr), PLCMGMT_QOS_NO_RULE_ARRAY);
    EXPECT_EQ(plcmgmt_GetQoSRules(kLong, &count, nullptr), 0);
    EXPECT_EQ(session.Requests(0xA058).size(), 2u);
}

// The local adapter keeps the 1000-byte table in parameter 105, in clear.
TEST(QoSRulesEndToEnd, ShortTableOnAnAdapterSpeakingMmv2) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:01"));
    const st_QoSRuleNoDiag rules[] = {AddressAndPortRule(), IgmpRule()};
    ASSERT_EQ(plcmgmt_SetQoSRules(kShort, 2, rules), PLCMGMT_QOS_RULES_STORED);
    std::vector<st_QoSRuleNoDiag> read(40);
    uint8_t count = 0;
    ASSERT_EQ(plcmgmt_GetQoSRules(kShort, &count, read.data()), 1);
    // Both rules come back in the order written, from slots 0 and 1.
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(SameRule(read[0], rules[0]));
    EXPECT_TRUE(SameRule(read[1], rules[1]));
}

// Parameter 92 holds one 16-bit value: the read gets the wrong number of
// values (and frees them), the adapter refuses a table of bytes for it.
TEST(QoSRulesEndToEnd, ParameterThatHoldsNoTable) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open(kRemote, kRemotePassword, 1));
    const tS_plcmgmt_QoS_ParameterSel standby = {0, 92};
    std::vector<st_QoSRuleNoDiag> read(52);
    uint8_t count = 0xAA;
    // Reading parameter 92 does not give a table, so the read fails and count is reset from 0xAA
    // to 0.
    EXPECT_EQ(plcmgmt_GetQoSRules(standby, &count, read.data()), 0);
    EXPECT_EQ(count, 0);
    const st_QoSRuleNoDiag rules[] = {IgmpRule()};
    // The adapter refuses the write, which gives a result distinct from those of the checks made
    // before sending.
    EXPECT_EQ(plcmgmt_SetQoSRules(standby, 1, rules), PLCMGMT_QOS_RULES_REFUSED);
    EXPECT_EQ(plcmgmt_ClearQoSRules(standby), 0);
}

}  // namespace
