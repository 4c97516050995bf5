/*
 * Exercises the packet-buffer statistics command from request to printed text: the two-byte
 * request, a hand-built confirmation decoded field by field into the result record with its RX and
 * TX link lists, the text the decoder prints as it reads, the refusal of every truncated answer,
 * and a run against the simulated adapter. DecodePrinting sends the decoder's printing into a
 * temporary file and reads it back so the text can be compared. Any record decoded with links is
 * released with Free_GET_WINDOW_PBBUFFER_CNF, which the tests also call twice and on null.
 */
#include "n3/get_window_pbbuffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::DecodePayload;

// One RX and one TX link; every field its own value, so that a field read
// from the wrong offset shows.
const Bytes kStatistics = {
    0x00, 0x04,                                // total_cells 1024
    0x01, 0x02, 0x03, 0x04,                    // ratios eth_tx, pb_rx, eth_rx, pb_tx
    0x11, 0x00,                                // max_pb_rx_cells_to_be_used
    0x12, 0x00, 0x13, 0x00, 0x14, 0x00,        // pb_rx, eth_fw, pb_tx cells
    0x15, 0x00, 0x16, 0x00,                    // eth_tx, eth_rx cells
    0x21, 0x00, 0x22, 0x00, 0x23, 0x00,        // current eth_rx, eth_tx, eth_fw
    0x24, 0x00, 0x25, 0x00,                    // current pb_rx, pb_tx
    0x01,                                      // RX links
    0x05, 0x01, 0x00, 0x01, 0x40, 0x00,        // tei, priority, mgmt, broadcast, window 64
    0x01, 0x00,                                // tcp_detected, tcp_bidirdetected
    0x01,                                      // TX links
    0x06, 0x02, 0x01, 0x00, 0x20, 0x00,        // tei, priority, mgmt, broadcast, segments 32
    0xE8, 0x03, 0x00, 0x00,                    // score 1000
};

// The exact text the decoder prints for kStatistics: one line per field in wire order, values in
// decimal (0x11 becomes 17), then a closing blank line. Spacing is compared byte for byte, so any
// change to the decoder's format strings shows here.
const char kPrinted[] =
    "\nTotal cells  1024\nratio_eth_tx  1\nratio_pb_rx 2\nratio_eth_rx  3\nratio_pb_tx  4"
    "\nmax_pb_rx_cells_to_be_used  17\npb_rx_cells  18\neth_fw_cells  19\npb_tx_cells  20"
    "\neth_tx_cells  21\neth_rx_cells  22\ncurrent eth_rx value 33\ncurrent eth_tx value 34"
    "\ncurrent eth_fw value 35\ncurrent pb_rx value 36\ncurrent pb_tx value 37"
    "\nNumber of RX active links  1\ntei 5\npriority 1\nmgmt_link 0\nbroadcast 1\nwanted_window_size  64"
    "\ntcp_detected  1\ntcp_bidirdetected  0\nNum of active Tx links  1"
    "\ntei 6\npriority 2\nmgmt_link 1\nbroadcast 0\nafford_n_segments 32\nscore_100kbps 1000\n\n";

// Decodes payload as the command does, printing as it goes; returns what
// was printed.
std::string DecodePrinting(const Bytes& payload, tS_GET_WINDOW_PBBUFFER_Result& result, int& status) {
    // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions
    // returning void.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    // DecodePayload hands the decoder a reader over an exact-size heap copy of the payload; the
    // lambda adds the file the decoder prints to.
    status = DecodePayload(payload, result, [&](TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& decoded) {
        return DecodeGetWindowPbbufferConfirmation(in, decoded, file);
    });
    // The decoder's writes leave the file position at the end, so it must be rewound before the
    // text is read back.
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

TEST(GetWindowPbbufferRequest, IsTheDebugIdOfTheStatistics) {
    // The request is the two-byte value 7, low byte first.
    EXPECT_EQ(keyparamtest::BytesOf(EncodeGetWindowPbbuffer()), (Bytes{0x07, 0x00}));
}

TEST(GetWindowPbbufferDecode, ReadsEveryFieldAndLink) {
    tS_GET_WINDOW_PBBUFFER_Result result;
    // Filled with 0xA5 so that a field the decoder fails to set cannot pass by happening to be
    // zero.
    std::memset(&result, 0xA5, sizeof result);
    int status = 0;
    const std::string printed = DecodePrinting(kStatistics, result, status);
    ASSERT_EQ(status, PLCMGMT_STATUS_DECODED);
    const tS_GET_WINDOW_PBBUFFER_CNF& cnf = result.cnf;
    // Fields from the start, the ratios, the cell counts and the current values; with 2-byte
    // fields little-endian, 0x00 0x04 gives 1024, and a shifted offset would give another value.
    EXPECT_EQ(cnf.total_cells, 1024);
    EXPECT_EQ(cnf.ratio_pb_tx, 4);
    EXPECT_EQ(cnf.eth_rx_cells, 0x16);
    EXPECT_EQ(cnf.current_pb_tx, 0x25);
    ASSERT_EQ(cnf.num_rx_links, 1);
    ASSERT_NE(cnf.rx_links, nullptr);
    // Each list holds exactly one link, so its next pointer must end the list.
    EXPECT_EQ(cnf.rx_links->next, nullptr);
    EXPECT_EQ(cnf.rx_links->tei, 5);
    EXPECT_EQ(cnf.rx_links->wanted_window_size, 64);
    EXPECT_EQ(cnf.tcp_detected, 1);
    EXPECT_EQ(cnf.tcp_bidirdetected, 0);
    ASSERT_EQ(cnf.num_tx_links, 1);
    ASSERT_NE(cnf.tx_links, nullptr);
    EXPECT_EQ(cnf.tx_links->next, nullptr);
    EXPECT_EQ(cnf.tx_links->mgmt_link, 1);
    EXPECT_EQ(cnf.tx_links->afford_n_segments, 32);
    EXPECT_EQ(cnf.tx_links->score_100kbps, 1000u);
    EXPECT_EQ(printed, kPrinted);
    // Free clears the lists, the counts and the totals, so a second call finds nothing to release;
    // a null record is accepted as well.
    Free_GET_WINDOW_PBBUFFER_CNF(&result.cnf);
    EXPECT_EQ(result.cnf.rx_links, nullptr);
    EXPECT_EQ(result.cnf.tx_links, nullptr);
    EXPECT_EQ(result.cnf.num_rx_links, 0);
    EXPECT_EQ(result.cnf.total_cells, 0);
    Free_GET_WINDOW_PBBUFFER_CNF(&result.cnf);
    Free_GET_WINDOW_PBBUFFER_CNF(nullptr);
}

TEST(GetWindowPbbufferDecode, WithoutLinksTheFlagsFollowTheCountsAtOnce) {
    // Bytes 0 to 27 are the fixed fields; offset 28 is the RX link count, as in kStatistics. With
    // no RX link the two TCP flags come straight after it.
    Bytes noLinks(kStatistics.begin(), kStatistics.begin() + 28);
    noLinks.insert(noLinks.end(), {
                                      0x00,  // RX links, offset 28
                                      0x01,  // tcp_detected, offset 29
                                      0x01,  // tcp_bidirdetected
                                      0x00,  // TX links, offset 31
                                  });
    // Zero-initialised, so pointers the decoder never sets compare equal to null and Free has
    // nothing to release.
    tS_GET_WINDOW_PBBUFFER_Result result{};
    int status = 0;
    DecodePrinting(noLinks, result, status);
    ASSERT_EQ(status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.cnf.tcp_detected, 1);
    EXPECT_EQ(result.cnf.tcp_bidirdetected, 1);
    EXPECT_EQ(result.cnf.rx_links, nullptr);
    EXPECT_EQ(result.cnf.tx_links, nullptr);
    Free_GET_WINDOW_PBBUFFER_CNF(&result.cnf);
}

// Each value is printed as soon as it is read, so a cut answer shows what
// came before the cut; the closing blank line marks a whole answer.
TEST(GetWindowPbbufferDecode, EveryCutIsRefusedWithNothingAllocatedAfterPrintingWhatCameFirst) {
    // Every proper prefix, from 0 up to 47 of the 48 bytes, must be refused.
    for (size_t length = 0; length < kStatistics.size(); ++length) {
        SCOPED_TRACE(length);
        tS_GET_WINDOW_PBBUFFER_Result result{};
        int status = 0;
        const std::string printed =
            DecodePrinting(Bytes(kStatistics.begin(), kStatistics.begin() + length), result, status);
        EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
        EXPECT_EQ(result.cnf.rx_links, nullptr);
        EXPECT_EQ(result.cnf.tx_links, nullptr);
        // What was printed must be a leading part of kPrinted. Since kPrinted holds "\n\n" only at
        // its end, a cut answer must never print that closing blank line.
        EXPECT_EQ(std::string(kPrinted).compare(0, printed.size(), printed), 0) << printed;
        EXPECT_EQ(printed.find("\n\n"), std::string::npos) << printed;
    }
    struct TCut {
        const char* name;
        size_t length;
        const char* lastPrinted;  // the end of what is printed
    };
    // Cut at 7, only the first byte of max_pb_rx_cells_to_be_used is present, so printing stops
    // after the ratios. Cut at 40, the TX link's tei and priority have been read, yet the last
    // line is still the TX count, so a link's lines appear only once the whole link is read.
    const TCut cuts[] = {
        {"nothing", 0, ""},
        {"inside max_pb_rx_cells_to_be_used", 7, "\nratio_pb_tx  4"},
        {"after the RX link count", 29, "\nNumber of RX active links  1"},
        {"inside the TX link", 40, "\nNum of active Tx links  1"},
    };
    for (const TCut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        tS_GET_WINDOW_PBBUFFER_Result result{};
        int status = 0;
        const std::string printed =
            DecodePrinting(Bytes(kStatistics.begin(), kStatistics.begin() + cut.length), result, status);
        const std::string last = cut.lastPrinted;
        // Guards the substr below, which would throw if printed were shorter than the expected
        // ending.
        ASSERT_GE(printed.size(), last.size());
        EXPECT_EQ(printed.substr(printed.size() - last.size()), last);
    }
}

TEST(GetWindowPbbufferEndToEnd, PrintsAndKeepsTheAdaptersStatistics) {
    plctest::SimSession session;
    ASSERT_TRUE(session.Open("02:00:00:00:00:02", "REMOTE-DEVICE-PASSWORD", 1));
    tS_GET_WINDOW_PBBUFFER_Result result;
    testing::internal::CaptureStdout();
    Exec_GET_WINDOW_PBBUFFER(&result);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Under MMV 1 the logged request carries no padding, so it must read exactly 07 00.
    EXPECT_EQ(keyparamtest::SentPayload(session, 0xA060, 1), "07 00");
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.cnf.total_cells, 1024);
    // One link each way, to the local adapter (TEI 1) at 250 Mbit/s.
    ASSERT_EQ(result.cnf.num_rx_links, 1);
    EXPECT_EQ(result.cnf.rx_links->tei, 1);
    ASSERT_EQ(result.cnf.num_tx_links, 1);
    // score_100kbps counts units of 100 kbit/s: 2500 is 250 Mbit/s.
    EXPECT_EQ(result.cnf.tx_links->score_100kbps, 2500u);
    EXPECT_EQ(printed,
              "\nTotal cells  1024\nratio_eth_tx  25\nratio_pb_rx 25\nratio_eth_rx  25\nratio_pb_tx  25"
              "\nmax_pb_rx_cells_to_be_used  512\npb_rx_cells  256\neth_fw_cells  64\npb_tx_cells  256"
              "\neth_tx_cells  128\neth_rx_cells  128\ncurrent eth_rx value 3\ncurrent eth_tx value 1"
              "\ncurrent eth_fw value 0\ncurrent pb_rx value 5\ncurrent pb_tx value 2"
              "\nNumber of RX active links  1\ntei 1\npriority 1\nmgmt_link 0\nbroadcast 0\nwanted_window_size  64"
              "\ntcp_detected  0\ntcp_bidirdetected  0\nNum of active Tx links  1"
              "\ntei 1\npriority 1\nmgmt_link 0\nbroadcast 0\nafford_n_segments 32\nscore_100kbps 2500\n\n");
    // The decoded lists are heap-allocated and must be released.
    Free_GET_WINDOW_PBBUFFER_CNF(&result.cnf);
}

}  // namespace
