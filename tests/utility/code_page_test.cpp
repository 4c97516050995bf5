#include "code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

}  // namespace

// Texts each code page holds: converted to it and back unchanged.
TEST(CodePage, RepresentableTextsConvertBothWays) {
    struct Row {
        const char* name;
        int codePage;
        std::string utf8;
        std::string narrow;
    };
    const Row rows[] = {
        {"Cyrillic in 1251", 1251, "Привет Ёж",
         "\xCF\xF0\xE8\xE2\xE5\xF2"  // П р и в е т
         " \xA8\xE6"},               // space Ё ж
        {"accented Latin in 1252", 1252, "Café Äß ñ",
         "Caf\xE9"        // é
         " \xC4\xDF"      // Ä ß
         " \xF1"},        // ñ
        {"the euro sign in 1252", 1252, "5 €", "5 \x80"},
        {"the euro sign in 1251", 1251, "€", "\x88"},
        {"ASCII in either", 1251, "Node_1-A", "Node_1-A"},
        {"no code page chosen yet means 1252", 0, "é", "\xE9"},
        {"an unknown code page means 1252", 437, "é", "\xE9"},
        {"empty", 1252, "", ""},
        {"longer than one conversion step", 1251, Repeat("Ж", 300), Repeat("\xC6", 300)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertUtf8ToCodePage(row.utf8, row.codePage), row.narrow);
        EXPECT_EQ(ConvertCodePageToUtf8(row.narrow, row.codePage), row.utf8);
    }
}

// What a code page cannot hold becomes one "?" per character, and the rest
// of the text still comes through.
TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
    struct Row {
        const char* name;
        int codePage;
        std::string utf8;
        std::string narrow;
    };
    const Row rows[] = {
        {"Cyrillic in 1252", 1252, "Дом 1", "??? 1"},
        {"accented Latin in 1251", 1251, "Café", "Caf?"},
        {"Chinese", 1251, "a中b", "a?b"},
        {"a character beyond 16 bits", 1252, "x😀y", "x?y"},
        {"a byte that is no UTF-8", 1252, "a\xFF" "b", "a?b"},
        {"a continuation byte alone", 1252, "a\x80" "b", "a?b"},
        {"a sequence cut at the end", 1251, "ab\xD0", "ab?"},
        {"a sequence cut in the middle", 1251, "a\xE4\xB8" "b", "a?b"},
        {"an encoded NUL stays one character", 1252, std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertUtf8ToCodePage(row.utf8, row.codePage), row.narrow);
    }
}

TEST(CodePage, UndefinedBytesBecomeQuestionMarks) {
    struct Row {
        const char* name;
        int codePage;
        std::string narrow;
        std::string utf8;
    };
    const Row rows[] = {
        {"0x81 in 1252", 1252, "a\x81" "b", "a?b"},
        {"0x98 in 1251", 1251, "a\x98" "b", "a?b"},
        {"0x98 in 1252 is a small tilde", 1252, "\x98", "˜"},
        {"0xFF in 1251 is the last letter", 1251, "\xFF", "я"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ConvertCodePageToUtf8(row.narrow, row.codePage), row.utf8);
    }
}
