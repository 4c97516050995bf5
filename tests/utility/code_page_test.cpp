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

enum class Direction {
    kBoth,       // the code page holds the text: converted to it and back unchanged
    kToNarrow,   // UTF-8 to the code page only
    kToUtf8,     // the code page to UTF-8 only
};

}  // namespace

// What a code page cannot hold becomes one "?" per character, and the rest
// of the text still comes through.
TEST(CodePage, ConvertsNodeNamesBetweenUtf8AndTheCodePage) {
    struct Row {
        const char* name;
        int codePage;
        std::string utf8;
        std::string narrow;
        Direction direction;
    };
    const Row rows[] = {
        {"Cyrillic in 1251", 1251, "Привет Ёж",
         "\xCF\xF0\xE8\xE2\xE5\xF2"  // П р и в е т
         " \xA8\xE6",                // space Ё ж
         Direction::kBoth},
        {"accented Latin in 1252", 1252, "Café Äß ñ",
         "Caf\xE9"    // é
         " \xC4\xDF"  // Ä ß
         " \xF1",     // ñ
         Direction::kBoth},
        {"the euro sign in 1252", 1252, "5 €", "5 \x80", Direction::kBoth},
        {"the euro sign in 1251", 1251, "€", "\x88", Direction::kBoth},
        {"ASCII in either", 1251, "Node_1-A", "Node_1-A", Direction::kBoth},
        {"no code page chosen yet means 1252", 0, "é", "\xE9", Direction::kBoth},
        {"an unknown code page means 1252", 437, "é", "\xE9", Direction::kBoth},
        {"empty", 1252, "", "", Direction::kBoth},
        {"longer than one conversion step", 1251, Repeat("Ж", 300), Repeat("\xC6", 300), Direction::kBoth},
        {"a NUL byte stays one character", 1252, std::string("a\0b", 3), std::string("a\0b", 3), Direction::kBoth},

        {"Cyrillic in 1252", 1252, "Дом 1", "??? 1", Direction::kToNarrow},
        {"accented Latin in 1251", 1251, "Café", "Caf?", Direction::kToNarrow},
        {"Chinese", 1251, "a中b", "a?b", Direction::kToNarrow},
        {"a character beyond 16 bits", 1252, "x😀y", "x?y", Direction::kToNarrow},
        {"a byte that is no UTF-8", 1252, "a\xFF" "b", "a?b", Direction::kToNarrow},
        {"a continuation byte alone", 1252, "a\x80" "b", "a?b", Direction::kToNarrow},
        {"a sequence cut at the end", 1251, "ab\xD0", "ab?", Direction::kToNarrow},
        {"a sequence cut in the middle", 1251, "a\xE4\xB8" "b", "a?b", Direction::kToNarrow},

        {"0x81 is undefined in 1252", 1252, "a?b", "a\x81" "b", Direction::kToUtf8},
        {"0x98 is undefined in 1251", 1251, "a?b", "a\x98" "b", Direction::kToUtf8},
        {"0x98 in 1252 is a small tilde", 1252, "˜", "\x98", Direction::kToUtf8},
        {"0xFF in 1251 is the last letter", 1251, "я", "\xFF", Direction::kToUtf8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.direction != Direction::kToUtf8) {
            EXPECT_EQ(ConvertUtf8ToCodePage(row.utf8, row.codePage), row.narrow);
        }
        if (row.direction != Direction::kToNarrow) {
            EXPECT_EQ(ConvertCodePageToUtf8(row.narrow, row.codePage), row.utf8);
        }
    }
}
