/*
 * Checks that ParseRichTip turns tooltip markup into a flat sequence of pieces: text runs that
 * carry the style of the open font tag, line breaks, and rules with their colour. Markup it cannot
 * read stays literal text, such as an unknown tag, an unclosed tag or a lone "<".
 */
#include "rich_tooltip.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tesso;

namespace {

using Kind = TTipPiece::Kind;

// The style that <font color=blue size=10pt style=b> sets: colour blue, size 10 from "10pt", and
// bold from style=b. It applies to each text piece until </font>.
const TTipStyle kBoldBlue{"blue", 10, true};

TEST(RichTipTest, ReadsTheMarkupOfTheTips) {
    struct Row {
        const char* name;
        const char* markup;
        std::vector<TTipPiece> expected;
    };
    const std::vector<Row> rows = {
        {"selected adapter",
         "<font color=blue size=10pt style=b>00:B0:52:00:00:01",
         {{Kind::kText, "00:B0:52:00:00:01", kBoldBlue, false}}},
        {"remote slot",
         "<font color=blue size=10pt style=b>00:B0:52:00:00:03<br><hr color=blue><br><left>Transmit:   85"
         "<left><br><left>Receive:     120<left></font>",
         {{Kind::kText, "00:B0:52:00:00:03", kBoldBlue, false},
          {Kind::kLineBreak, "", {}, false},
          {Kind::kRule, "", {"blue", 0, false}, false},
          {Kind::kLineBreak, "", {}, false},
          {Kind::kText, "Transmit:   85", kBoldBlue, true},
          {Kind::kLineBreak, "", {}, false},
          {Kind::kText, "Receive:     120", kBoldBlue, true}}},
        {"plain text", "plain", {{Kind::kText, "plain", {}, false}}},
        {"font closed", "<font color=blue size=10pt style=b>a</font>b",
         {{Kind::kText, "a", kBoldBlue, false}, {Kind::kText, "b", {}, false}}},
        {"attributes left out", "<font color=red>x", {{Kind::kText, "x", {"red", 0, false}, false}}},
        {"a bad size is the tip's", "<font size=big>x", {{Kind::kText, "x", {}, false}}},
        {"an unknown tag is text", "a<b>c", {{Kind::kText, "a<b>c", {}, false}}},
        {"an unclosed tag is text", "a<br", {{Kind::kText, "a<br", {}, false}}},
        {"a lone <", "1 < 2", {{Kind::kText, "1 < 2", {}, false}}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Whole vectors are compared, so a missing, extra or reordered piece fails the row, and
        // empty markup must give no pieces at all.
        EXPECT_EQ(ParseRichTip(row.markup), row.expected);
    }
}

}  // namespace
