// The tool's own text handling: chip and firmware texts from the station
// information, the command line, and the checks of what a user types.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "adapter_link.h"
#include "chip_text.h"
#include "cli_options.h"
#include "exit_codes.h"
#include "line_writer.h"
#include "text_values.h"

namespace {

using namespace plccli;

TEST(ChipTextTest, ChipIdentifierFromChipWord) {
    struct Row {
        const char* name;
        uint32_t chipWord;
        const char* expected;
    };
    const Row rows[] = {
        {"new family, model 0x24E", 0x017F024E, "KRLN605"},
        {"new family, model 0x24F", 0x017F024F, "KRLN603"},
        {"new family, other model", 0x017F0250, "KRLN"},
        // Bits 12-15 belong to neither field: only bits 0-11 name the model.
        {"new family, model bits above 11 ignored", 0x017FF24E, "KRLN605"},
        // Bits 28-31 lie outside the family field.
        {"family field is bits 16-27", 0xF17F024F, "KRLN603"},
        {"old chip, model byte 3", 0x00000003, "KRLN321"},
        {"old chip, model byte 6", 0x00000006, "KRLN321"},
        {"old chip, model byte 5", 0x00000005, "KRLN"},
        {"old chip, 6 above the low byte", 0x00000106, "KRLN321"},
        {"model 0x24E without the family", 0x0000024E, "KRLN"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChipIdentifier(row.chipWord), row.expected);
    }
}

TEST(ChipTextTest, FirmwareTextAndChipParameters) {
    EXPECT_EQ(FirmwareText(0x00020A03), "2.10.3");
    EXPECT_EQ(FirmwareText(0xFFFFFFFF), "255.255.255");  // bits 24-31 are not part of it
    EXPECT_EQ(QosParameterFor("KRLN321").param_id, 70);
    EXPECT_EQ(QosParameterFor("KRLN321").format, 0u);
    EXPECT_EQ(QosParameterFor("KRLN605").param_id, 105);
    EXPECT_EQ(StandbyParameterFor("KRLN321"), 92);
    EXPECT_EQ(StandbyParameterFor("KRLN"), 41);
}

TEST(TextValuesTest, MacTextsAreNormalisedOrRefused) {
    EXPECT_EQ(NormaliseMacText("0:1f:84:a:0:1"), "00:1F:84:0A:00:01");
    EXPECT_EQ(NormaliseMacText("00:1F:84:10:00:01"), "00:1F:84:10:00:01");
    for (const char* bad : {"", "00:1F:84:10:00", "00:1F:84:10:00:01:02", "00-1F-84-10-00-01", "00:1F:84:10:00:0G",
                            "001:F:84:10:00:01"}) {
        SCOPED_TRACE(bad);
        try {
            NormaliseMacText(bad);
            ADD_FAILURE() << "accepted";
        } catch (const CliFailure& failure) {
            EXPECT_EQ(failure.Code(), ExitCode::kUsage);
        }
    }
}

TEST(TextValuesTest, NumbersWithinTheirLimit) {
    EXPECT_EQ(ParseUnsigned("0", 10, "n"), 0u);
    EXPECT_EQ(ParseUnsigned("0xffFF", 0xFFFF, "n"), 0xFFFFu);
    EXPECT_EQ(ParseUnsigned("4294967295", 0xFFFFFFFF, "n"), 0xFFFFFFFFu);
    for (const char* bad : {"", "0x", "-1", "1.5", "65536", "0x10000", "99999999999999999999", "12a"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseUnsigned(bad, 0xFFFF, "n"), CliFailure);
    }
}

TEST(TextValuesTest, AdapterTextsAreMadeSafeForTheTerminal) {
    struct Row {
        const char* name;
        std::string text;
        const char* expected;
    };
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
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TerminalSafeText(row.text), row.expected);
    }
}

TEST(CliOptionsTest, OptionsAnywhereAndErrors) {
    const CliOptions options = ParseCommandLine(
        {"--json", "param", "set", "local", "41", "--width=2", "0x803C", "--iface", "eth1", "--timeout", "200"});
    EXPECT_EQ(options.command, "param");
    EXPECT_EQ(options.arguments, (std::vector<std::string>{"set", "local", "41", "0x803C"}));
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.iface, "eth1");
    EXPECT_EQ(options.width, 2u);
    EXPECT_EQ(options.discoveryMs, 200u);
    // After "--" a word that starts with '-' is an argument.
    EXPECT_EQ(ParseCommandLine({"keys", "nmk", "--", "--secret--"}).arguments,
              (std::vector<std::string>{"nmk", "--secret--"}));

    // The options of one command only.
    const CliOptions upgrade = ParseCommandLine({"upgrade", "local", "image.bin", "--kind=paramconfig00"});
    EXPECT_EQ(upgrade.kind, "paramconfig00");
    EXPECT_EQ(upgrade.arguments, (std::vector<std::string>{"local", "image.bin"}));
    EXPECT_FALSE(ParseCommandLine({"upgrade", "local", "package.tar"}).kind.has_value());
    EXPECT_TRUE(ParseCommandLine({"monitor", "--coredump", "local"}).coredump);

    const std::vector<std::vector<std::string>> bad = {
        {"info", "--bogus"}, {"info", "--iface"}, {"--mmv", "256"}, {"--width", "5"}, {"--width", "0"},
        {"upgrade", "--kind"}};
    for (const auto& words : bad) {
        SCOPED_TRACE(words[1]);
        EXPECT_THROW(ParseCommandLine(words), CliFailure);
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
    tS_APL2C_ERROR_CNF error{};
    error.error_code = 3;
    error.error_subcode = 4;
    error.error_argument = 0xA020;
    EXPECT_NO_THROW(CheckStatus(PLCMGMT_STATUS_DECODED, error, "02:00:00:00:00:01", "restart"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            CheckStatus(row.status, error, "02:00:00:00:00:01", "restart");
            ADD_FAILURE() << "no failure";
        } catch (const CliFailure& failure) {
            EXPECT_EQ(failure.Code(), row.code);
            EXPECT_STREQ(failure.what(), row.message);
        }
    }
}

// The read end's bytes so far, without waiting for more.
std::string ReadWaiting(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(count));
    return text;
}

class LineWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A write to a pipe without reader must fail, not end the test program.
        m_OldPipeAction = signal(SIGPIPE, SIG_IGN);
        ASSERT_EQ(pipe2(m_Pipe, O_NONBLOCK), 0);
        fcntl(m_Pipe[1], F_SETFL, 0);  // the writer blocks as on a real standard output
        ASSERT_GT(fcntl(m_Pipe[0], F_SETPIPE_SZ, 4096), 0);
    }
    void TearDown() override {
        for (int& end : m_Pipe)
            if (end >= 0)
                close(end);
        signal(SIGPIPE, m_OldPipeAction);
    }
    int m_Pipe[2] = {-1, -1};
    sighandler_t m_OldPipeAction = SIG_DFL;
};

TEST_F(LineWriterTest, LinesArriveInOrder) {
    LineWriter writer(m_Pipe[1]);
    writer.Post("first");
    writer.Post("");
    writer.Post("third");
    EXPECT_TRUE(writer.Finish(std::chrono::seconds(5)));
    EXPECT_EQ(writer.NotWritten(), 0u);
    EXPECT_EQ(ReadWaiting(m_Pipe[0]), "first\n\nthird\n");
}

// Nobody reads: posting still returns at once, and Finish gives up after its
// limit, counting every line that did not get through.
TEST_F(LineWriterTest, AStalledReaderHoldsNeitherPostNorFinish) {
    const std::string line(99, 'x');  // 100 octets with the line feed
    constexpr size_t kPosted = LineWriter::kMaxWaitingLines + 100;
    constexpr size_t kFitting = 4096 / 100 + 1;  // in the pipe, and the one in the blocked write
    {
        LineWriter writer(m_Pipe[1]);
        for (size_t i = 0; i < kPosted; ++i)
            writer.Post(line);
        EXPECT_FALSE(writer.Finish(std::chrono::milliseconds(100)));
        writer.Post(line);  // after Finish: counted only
        EXPECT_GE(writer.NotWritten(), kPosted + 1 - kFitting);
        EXPECT_LE(writer.NotWritten(), kPosted + 1);
    }
    // With room again, the writer left behind completes the line it was
    // writing and nothing more: the lines it had dropped stay dropped.
    std::string read = ReadWaiting(m_Pipe[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    read += ReadWaiting(m_Pipe[0]);
    EXPECT_LE(read.size(), kFitting * 100);
}

TEST_F(LineWriterTest, AFailedWriteCountsTheLinesNotWritten) {
    close(m_Pipe[0]);
    m_Pipe[0] = -1;
    LineWriter writer(m_Pipe[1]);
    writer.Post("lost");
    writer.Post("lost too");
    EXPECT_FALSE(writer.Finish(std::chrono::seconds(5)));
    EXPECT_EQ(writer.NotWritten(), 2u);
}

}  // namespace
