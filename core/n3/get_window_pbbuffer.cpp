/*
 * Asks the adapter for its packet-buffer statistics through the debug query and decodes the answer
 * into a C record, printing each value as it is read. Exec_GET_WINDOW_PBBUFFER runs ExecuteCommand
 * with the decoder bound to stdout. The decoder reads fixed cells and ratios, then an RX and a TX
 * link list, and checks each list's count against the remaining bytes before allocating it.
 * TStatisticsPrinter shares the decoder's reader and prints only while that reader reports Ok. The
 * lists are built with TLinkedRecords and go back through Free_GET_WINDOW_PBBUFFER_CNF.
 */
#include "n3/get_window_pbbuffer.h"

#include <cstdlib>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/log.h"
#include "n2/wire_writer.h"

namespace {

constexpr uint8_t kPacketBufferDebugId = 0x07;
// Bytes per RX link: the four one-byte head fields plus the 16-bit wanted_window_size, 4 + 2 = 6.
constexpr size_t kRxLinkOctets = 6;
// Bytes per TX link: the same four-byte head, the 16-bit afford_n_segments and the 32-bit score, 4
// + 2 + 4 = 10.
constexpr size_t kTxLinkOctets = 10;

// Reads count links with readLink, in payload order, into a list for a C
// caller, who returns it through Free_GET_WINDOW_PBBUFFER_CNF. The caller has
// checked that the payload holds them.
template <typename Link, typename ReadLink>
Link* ReadLinks(TWireReader& in, uint8_t count, ReadLink readLink) {
    TLinkedRecords<Link> links;
    // i has the same width as count, and count is at most 255, so i stops at count without
    // wrapping.
    for (uint8_t i = 0; i < count; ++i)
        readLink(in, links.Append());
    return links.Release();
}

// Shows the statistics on out (none when null) as they are read: each value
// as soon as it is whole, so that a cut answer shows what came before the
// cut.
class TStatisticsPrinter {
public:
    // The printer holds a reference to the reader, so the reader must outlive it, and Show looks
    // at the reader's state at each call.
    TStatisticsPrinter(const TWireReader& in, std::FILE* out) : m_In(in), m_Out(out) {}

    void Show(const char* format, int value) const {
        // This test runs after the read that produced value, so the failing read is the first one
        // left unprinted.
        if (m_Out != nullptr && m_In.Ok())
            std::fprintf(m_Out, format, value);
    }

    // The blank line that closes a whole answer.
    void Close() const {
        if (m_Out == nullptr)
            return;
        std::fprintf(m_Out, "\n\n");
        // Flushing makes the printed block appear at once, even when out is buffered.
        std::fflush(m_Out);
    }

private:
    const TWireReader& m_In;
    std::FILE* m_Out;
};

template <typename Link>
void ReadLinkHead(TWireReader& in, const TStatisticsPrinter& print, Link& link) {
    link.tei = in.ReadU8();
    print.Show("\ntei %d", link.tei);
    link.priority = in.ReadU8();
    print.Show("\npriority %d", link.priority);
    link.mgmt_link = in.ReadU8();
    print.Show("\nmgmt_link %d", link.mgmt_link);
    link.broadcast = in.ReadU8();
    print.Show("\nbroadcast %d", link.broadcast);
}

// Reads a field and prints it, keeping each field of the decoder to one line. The value is
// returned whether or not it was printed.
uint8_t ReadU8Shown(TWireReader& in, const TStatisticsPrinter& print, const char* format) {
    const uint8_t value = in.ReadU8();
    print.Show(format, value);
    return value;
}

uint16_t ReadU16LeShown(TWireReader& in, const TStatisticsPrinter& print, const char* format) {
    const uint16_t value = in.ReadU16Le();
    print.Show(format, value);
    return value;
}

}  // namespace

TOctetStream EncodeGetWindowPbbuffer() {
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU8(kPacketBufferDebugId);
    out.PutU8(0x00);
    return payload;
}

int DecodeGetWindowPbbufferConfirmation(TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& result, std::FILE* out) {
    // The caller's cnf is cleared first, so every refused answer leaves it with null lists.
    // Decoded values go into the local cnf, which is copied over only on success.
    result.cnf = tS_GET_WINDOW_PBBUFFER_CNF{};
    const TStatisticsPrinter print(in, out);
    tS_GET_WINDOW_PBBUFFER_CNF cnf{};
    // Twelve little-endian 16-bit values and five single bytes, 24 + 5 = 29 bytes, run up to the
    // RX link count.
    cnf.total_cells = ReadU16LeShown(in, print, "\nTotal cells  %d");
    cnf.ratio_eth_tx = ReadU8Shown(in, print, "\nratio_eth_tx  %d");
    cnf.ratio_pb_rx = ReadU8Shown(in, print, "\nratio_pb_rx %d");
    cnf.ratio_eth_rx = ReadU8Shown(in, print, "\nratio_eth_rx  %d");
    cnf.ratio_pb_tx = ReadU8Shown(in, print, "\nratio_pb_tx  %d");
    cnf.max_pb_rx_cells_to_be_used = ReadU16LeShown(in, print, "\nmax_pb_rx_cells_to_be_used  %d");
    cnf.pb_rx_cells = ReadU16LeShown(in, print, "\npb_rx_cells  %d");
    cnf.eth_fw_cells = ReadU16LeShown(in, print, "\neth_fw_cells  %d");
    cnf.pb_tx_cells = ReadU16LeShown(in, print, "\npb_tx_cells  %d");
    cnf.eth_tx_cells = ReadU16LeShown(in, print, "\neth_tx_cells  %d");
    cnf.eth_rx_cells = ReadU16LeShown(in, print, "\neth_rx_cells  %d");
    cnf.current_eth_rx = ReadU16LeShown(in, print, "\ncurrent eth_rx value %d");
    cnf.current_eth_tx = ReadU16LeShown(in, print, "\ncurrent eth_tx value %d");
    cnf.current_eth_fw = ReadU16LeShown(in, print, "\ncurrent eth_fw value %d");
    cnf.current_pb_rx = ReadU16LeShown(in, print, "\ncurrent pb_rx value %d");
    cnf.current_pb_tx = ReadU16LeShown(in, print, "\ncurrent pb_tx value %d");
    cnf.num_rx_links = ReadU8Shown(in, print, "\nNumber of RX active links  %d");
    // The links are counted before anything is allocated: a count the
    // answer cannot hold refuses the answer.
    if (!in.Ok() || size_t{cnf.num_rx_links} * kRxLinkOctets > in.Remaining())
        return PLCMGMT_STATUS_UNEXPECTED;
    // The check above guarantees count × 6 bytes, so every read in the loop stays inside the
    // payload; for example, 3 links need 18 bytes.
    cnf.rx_links = ReadLinks<tS_PBBUFFER_RX_LINK>(in, cnf.num_rx_links, [&](TWireReader& r, tS_PBBUFFER_RX_LINK& link) {
        ReadLinkHead(r, print, link);
        link.wanted_window_size = ReadU16LeShown(r, print, "\nwanted_window_size  %d");
    });
    // The two TCP flags and the TX count are read without a length check of their own. A short
    // read here fails the Ok test below, before any TX allocation.
    cnf.tcp_detected = ReadU8Shown(in, print, "\ntcp_detected  %d");
    cnf.tcp_bidirdetected = ReadU8Shown(in, print, "\ntcp_bidirdetected  %d");
    cnf.num_tx_links = ReadU8Shown(in, print, "\nNum of active Tx links  %d");
    // For example, num_tx_links 4 needs at least 40 bytes left.
    if (!in.Ok() || size_t{cnf.num_tx_links} * kTxLinkOctets > in.Remaining()) {
        // The RX list exists only in the local cnf at this point, so it has to be freed here.
        // result.cnf still holds the nulls from the reset.
        FreeLinkedRecords(cnf.rx_links);
        return PLCMGMT_STATUS_UNEXPECTED;
    }
    cnf.tx_links = ReadLinks<tS_PBBUFFER_TX_LINK>(in, cnf.num_tx_links, [&](TWireReader& r, tS_PBBUFFER_TX_LINK& link) {
        ReadLinkHead(r, print, link);
        link.afford_n_segments = ReadU16LeShown(r, print, "\nafford_n_segments %d");
        // The score is 32-bit, so it is read directly and converted to int for the %d format.
        link.score_100kbps = r.ReadU32Le();
        print.Show("\nscore_100kbps %d", static_cast<int>(link.score_100kbps));
    });
    // Only a fully decoded answer reaches this point, so a refused answer gets no closing empty
    // line.
    print.Close();
    // From here the lists belong to the caller until Free_GET_WINDOW_PBBUFFER_CNF.
    result.cnf = cnf;
    return PLCMGMT_STATUS_DECODED;
}

void Exec_GET_WINDOW_PBBUFFER(tS_GET_WINDOW_PBBUFFER_Result* result) {
    RunCommandBehindCInterface("Exec_GET_WINDOW_PBBUFFER", result, [&] {
        ExecuteCommand(kGetWindowPbbufferMessage, EncodeGetWindowPbbuffer(), result,
                       [](TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& decoded) {
                           // The C entry point always prints to stdout. Other callers of the
                           // decoder may pass another stream, or null to print nothing.
                           return DecodeGetWindowPbbufferConfirmation(in, decoded, stdout);
                       });
    });
}

// Frees both lists and then zeroes the whole record, so the counts and pointers no longer describe
// freed lists.
void Free_GET_WINDOW_PBBUFFER_CNF(tS_GET_WINDOW_PBBUFFER_CNF* cnf) {
    if (cnf == nullptr)
        return;
    FreeLinkedRecords(cnf->rx_links);
    FreeLinkedRecords(cnf->tx_links);
    *cnf = tS_GET_WINDOW_PBBUFFER_CNF{};
}
