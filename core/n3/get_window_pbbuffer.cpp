#include "n3/get_window_pbbuffer.h"

#include <cstdlib>

#include "n2/log.h"
#include "n3/answer_code.h"

namespace {

constexpr uint8_t kPacketBufferDebugId = 0x07;
constexpr size_t kRxLinkOctets = 6;
constexpr size_t kTxLinkOctets = 10;

// Links go to a C caller, who returns them through Free_GET_WINDOW_PBBUFFER_CNF.
template <typename Link>
Link* AllocateLink() {
    void* block = std::calloc(1, sizeof(Link));
    if (block == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    return static_cast<Link*>(block);
}

template <typename Link>
void FreeLinks(Link*& first) {
    while (first != nullptr) {
        Link* next = first->next;
        std::free(first);
        first = next;
    }
}

// Reads count links with readLink, appending them in payload order. The
// caller has checked that the payload holds them.
template <typename Link, typename ReadLink>
Link* ReadLinks(TWireReader& in, uint8_t count, ReadLink readLink) {
    Link* first = nullptr;
    Link** tail = &first;
    for (uint8_t i = 0; i < count; ++i) {
        Link* link = AllocateLink<Link>();
        readLink(in, *link);
        *tail = link;
        tail = &link->next;
    }
    return first;
}

void ReadLinkHead(TWireReader& in, uint8_t& tei, uint8_t& priority, uint8_t& mgmtLink, uint8_t& broadcast) {
    tei = in.ReadU8();
    priority = in.ReadU8();
    mgmtLink = in.ReadU8();
    broadcast = in.ReadU8();
}

void PrintLinkHead(std::FILE* out, uint8_t tei, uint8_t priority, uint8_t mgmtLink, uint8_t broadcast) {
    std::fprintf(out, "\ntei %d", tei);
    std::fprintf(out, "\npriority %d", priority);
    std::fprintf(out, "\nmgmt_link %d", mgmtLink);
    std::fprintf(out, "\nbroadcast %d", broadcast);
}

}  // namespace

TOctetStream EncodeGetWindowPbbuffer() {
    TOctetStream payload;
    payload.push_back(static_cast<unsigned char>(kPacketBufferDebugId));
    payload.push_back(static_cast<unsigned char>(0x00));
    return payload;
}

int DecodeGetWindowPbbufferConfirmation(TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& result) {
    result.cnf = tS_GET_WINDOW_PBBUFFER_CNF{};
    tS_GET_WINDOW_PBBUFFER_CNF cnf{};
    cnf.total_cells = in.ReadU16Le();
    cnf.ratio_eth_tx = in.ReadU8();
    cnf.ratio_pb_rx = in.ReadU8();
    cnf.ratio_eth_rx = in.ReadU8();
    cnf.ratio_pb_tx = in.ReadU8();
    cnf.max_pb_rx_cells_to_be_used = in.ReadU16Le();
    cnf.pb_rx_cells = in.ReadU16Le();
    cnf.eth_fw_cells = in.ReadU16Le();
    cnf.pb_tx_cells = in.ReadU16Le();
    cnf.eth_tx_cells = in.ReadU16Le();
    cnf.eth_rx_cells = in.ReadU16Le();
    cnf.current_eth_rx = in.ReadU16Le();
    cnf.current_eth_tx = in.ReadU16Le();
    cnf.current_eth_fw = in.ReadU16Le();
    cnf.current_pb_rx = in.ReadU16Le();
    cnf.current_pb_tx = in.ReadU16Le();
    cnf.num_rx_links = in.ReadU8();
    // The links are counted before anything is allocated: a count the
    // answer cannot hold refuses the answer.
    if (!in.Ok() || size_t{cnf.num_rx_links} * kRxLinkOctets > in.Remaining())
        return PLCMGMT_STATUS_UNEXPECTED;
    cnf.rx_links = ReadLinks<tS_PBBUFFER_RX_LINK>(in, cnf.num_rx_links, [](TWireReader& r, tS_PBBUFFER_RX_LINK& link) {
        ReadLinkHead(r, link.tei, link.priority, link.mgmt_link, link.broadcast);
        link.wanted_window_size = r.ReadU16Le();
    });
    cnf.tcp_detected = in.ReadU8();
    cnf.tcp_bidirdetected = in.ReadU8();
    cnf.num_tx_links = in.ReadU8();
    if (!in.Ok() || size_t{cnf.num_tx_links} * kTxLinkOctets > in.Remaining()) {
        FreeLinks(cnf.rx_links);
        return PLCMGMT_STATUS_UNEXPECTED;
    }
    cnf.tx_links = ReadLinks<tS_PBBUFFER_TX_LINK>(in, cnf.num_tx_links, [](TWireReader& r, tS_PBBUFFER_TX_LINK& link) {
        ReadLinkHead(r, link.tei, link.priority, link.mgmt_link, link.broadcast);
        link.afford_n_segments = r.ReadU16Le();
        link.score_100kbps = r.ReadU32Le();
    });
    result.cnf = cnf;
    return PLCMGMT_STATUS_DECODED;
}

void PrintPacketBufferStatistics(const tS_GET_WINDOW_PBBUFFER_CNF& cnf, std::FILE* out) {
    std::fprintf(out, "\nTotal cells  %d", cnf.total_cells);
    std::fprintf(out, "\nratio_eth_tx  %d", cnf.ratio_eth_tx);
    std::fprintf(out, "\nratio_pb_rx %d", cnf.ratio_pb_rx);
    std::fprintf(out, "\nratio_eth_rx  %d", cnf.ratio_eth_rx);
    std::fprintf(out, "\nratio_pb_tx  %d", cnf.ratio_pb_tx);
    std::fprintf(out, "\nmax_pb_rx_cells_to_be_used  %d", cnf.max_pb_rx_cells_to_be_used);
    std::fprintf(out, "\npb_rx_cells  %d", cnf.pb_rx_cells);
    std::fprintf(out, "\neth_fw_cells  %d", cnf.eth_fw_cells);
    std::fprintf(out, "\npb_tx_cells  %d", cnf.pb_tx_cells);
    std::fprintf(out, "\neth_tx_cells  %d", cnf.eth_tx_cells);
    std::fprintf(out, "\neth_rx_cells  %d", cnf.eth_rx_cells);
    std::fprintf(out, "\ncurrent eth_rx value %d", cnf.current_eth_rx);
    std::fprintf(out, "\ncurrent eth_tx value %d", cnf.current_eth_tx);
    std::fprintf(out, "\ncurrent eth_fw value %d", cnf.current_eth_fw);
    std::fprintf(out, "\ncurrent pb_rx value %d", cnf.current_pb_rx);
    std::fprintf(out, "\ncurrent pb_tx value %d", cnf.current_pb_tx);
    std::fprintf(out, "\nNumber of RX active links  %d", cnf.num_rx_links);
    for (const tS_PBBUFFER_RX_LINK* link = cnf.rx_links; link != nullptr; link = link->next) {
        PrintLinkHead(out, link->tei, link->priority, link->mgmt_link, link->broadcast);
        std::fprintf(out, "\nwanted_window_size  %d", link->wanted_window_size);
    }
    std::fprintf(out, "\ntcp_detected  %d", cnf.tcp_detected);
    std::fprintf(out, "\ntcp_bidirdetected  %d", cnf.tcp_bidirdetected);
    std::fprintf(out, "\nNum of active Tx links  %d", cnf.num_tx_links);
    for (const tS_PBBUFFER_TX_LINK* link = cnf.tx_links; link != nullptr; link = link->next) {
        PrintLinkHead(out, link->tei, link->priority, link->mgmt_link, link->broadcast);
        std::fprintf(out, "\nafford_n_segments %d", link->afford_n_segments);
        std::fprintf(out, "\nscore_100kbps %d", static_cast<int>(link->score_100kbps));
    }
    std::fprintf(out, "\n\n");
    std::fflush(out);
}

void Exec_GET_WINDOW_PBBUFFER(tS_GET_WINDOW_PBBUFFER_Result* result) {
    RunCommandBehindCInterface("Exec_GET_WINDOW_PBBUFFER", result, [&] {
        ExecuteCommand(kGetWindowPbbufferMessage, EncodeGetWindowPbbuffer(), result,
                       [](TWireReader& in, tS_GET_WINDOW_PBBUFFER_Result& decoded) {
                           const int status = DecodeGetWindowPbbufferConfirmation(in, decoded);
                           if (status == PLCMGMT_STATUS_DECODED)
                               PrintPacketBufferStatistics(decoded.cnf, stdout);
                           return status;
                       });
    });
}

void Free_GET_WINDOW_PBBUFFER_CNF(tS_GET_WINDOW_PBBUFFER_CNF* cnf) {
    if (cnf == nullptr)
        return;
    FreeLinks(cnf->rx_links);
    FreeLinks(cnf->tx_links);
    *cnf = tS_GET_WINDOW_PBBUFFER_CNF{};
}
