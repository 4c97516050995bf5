// The checks of what a user types and the texts shown for an adapter.
#include "text_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exit_codes.h"

namespace {

using namespace plccli;

// Each of the six colon-separated groups is padded to two digits and its hex letters are
// upper-cased, so "0:1f:84:a:0:1" becomes "00:1F:84:0A:00:01", while an already normal text comes
// back unchanged.
TEST(TextValuesTest, MacTextsAreNormalisedOrRefused) {
    EXPECT_EQ(NormaliseMacText("0:1f:84:a:0:1"), "00:1F:84:0A:00:01");
    EXPECT_EQ(NormaliseMacText("00:1F:84:10:00:01"), "00:1F:84:10:00:01");
    // The refused texts are empty input, five or seven groups, dashes as separators, a non-hex
    // digit and a three-digit group, and each must throw CliFailure carrying the usage exit code.
    for (const char* bad : {"", "00:1F:84:10:00", "00:1F:84:10:00:01:02", "00-1F-84-10-00-01", "00:1F:84:10:00:0G",
                            "001:F:84:10:00:01"}) {
        SCOPED_TRACE(bad);
        try {
            NormaliseMacText(bad);
            // Reaching this line means no exception was thrown, so the test records a failure for
            // that input.
            ADD_FAILURE() << "accepted";
        } catch (const CliFailure& failure) {
            EXPECT_EQ(failure.Code(), ExitCode::kUsage);
        }
    }
}

// The second argument is the inclusive upper limit, and both decimal and 0x-prefixed hex are
// accepted, with hex letters in either case.
TEST(TextValuesTest, NumbersWithinTheirLimit) {
    EXPECT_EQ(ParseUnsigned("0", 10, "n"), 0u);
    EXPECT_EQ(ParseUnsigned("0xffFF", 0xFFFF, "n"), 0xFFFFu);
    // 4294967295 is the largest 32-bit unsigned value, so this checks that a value equal to the
    // limit is accepted.
    EXPECT_EQ(ParseUnsigned("4294967295", 0xFFFFFFFF, "n"), 0xFFFFFFFFu);
    // The rejected texts include a bare prefix, a sign, a fraction, trailing letters, one past
    // 0xFFFF in both decimal and hex, and a number too large for 64 bits.
    for (const char* bad : {"", "0x", "-1", "1.5", "65536", "0x10000", "99999999999999999999", "12a"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseUnsigned(bad, 0xFFFF, "n"), CliFailure);
    }
}

// Control bytes and malformed UTF-8 bytes are written as lowercase \xNN, and a backslash is
// doubled. Well-formed UTF-8 above the C1 range passes through unchanged.
TEST(TextValuesTest, AdapterTextsAreMadeSafeForTheTerminal) {
    struct Row {
        const char* name;
        std::string text;
        const char* expected;
    };
    // In the invalid UTF-8 rows, including overlong forms, surrogates and code points past
    // U+10FFFF, every offending byte is escaped separately.
    const Row rows[] = {
        {"plain text", "sim local 1.2.3", "sim local 1.2.3"},
        {"empty", "", ""},
        // What an adapter sends to print a false line over the real one.
        {"escape, carriage return, bell", "x\x1b[2K\rFirmware: 9.9.9\a", "x\\x1b[2K\\x0dFirmware: 9.9.9\\x07"},
        {"line feed and tab", "a\nb\tc", "a\\x0ab\\x09c"},
        {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
        {"DEL", "a\x7f", "a\\x7f"},
        // Else an adapter could write "\x1b" and look as if it had been escaped.
        {"backslash", "C:\\x1b", "C:\\\\x1b"},
        {"two-byte UTF-8 kept", "Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"three-byte UTF-8 kept", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
        {"four-byte UTF-8 kept", "\xf0\x9f\x94\x8c", "\xf0\x9f\x94\x8c"},
        {"no-break space kept (first after the C1 range)", "a\xc2\xa0" "b", "a\xc2\xa0" "b"},
        {"C1 control CSI in UTF-8", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
        {"C1 control CSI as a single byte", "\x9b" "2J", "\\x9b2J"},
        {"lone continuation byte", "a\x80", "a\\x80"},
        {"lead byte at the end", "a\xc3", "a\\xc3"},
        {"lead byte before ASCII", "\xc3(", "\\xc3("},
        {"cut three-byte sequence", "\xe2\x82", "\\xe2\\x82"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three-byte", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"never a lead byte", "\xff\xfe", "\\xff\\xfe"},
    };
    // SCOPED_TRACE labels a failure with the row name, since the texts themselves may hold
    // unprintable bytes.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TerminalSafeText(row.text), row.expected);
    }
}

}  // namespace
