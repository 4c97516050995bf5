/*
 * Rebuilds large channel-monitor indications so the layers above see their cells back to back, and
 * passes everything else through in both directions. Handle_Receive picks out the indications by
 * MMTYPE and marks them clear. For those of 490 octets or more, it copies each cell as a fragment
 * into a new packet with the same MMTYPE and source MAC, stepping over the gaps with a
 * TWireReader. The layer is a singleton managed through TSingletonAccess. A missing upper or lower
 * layer drops the packet with a trace.
 */
#include "n2/channel_mon_fragment_layer.h"

#include <algorithm>
#include <cstddef>

#include "n2/log.h"
#include "n2/singleton.h"
#include "n2/wire_reader.h"

TChannelMonFragmentLayer* TChannelMonFragmentLayer::m_Instance = nullptr;

namespace {

constexpr size_t kFirstCellOctets = 490;
constexpr size_t kCellOctets = 480;
constexpr size_t kLongGapOctets = 32;   // the first gap, and every other one
constexpr size_t kShortGapOctets = 13;
constexpr size_t kGaplessMarkerPosition = 2;
constexpr unsigned char kGaplessMarker = 0xFF;

bool IsChannelMonitorIndication(const TRxPacket& packet) {
    return packet.HasMMTYPE() && packet.MMTYPE() == kMmtypeChannelMonitorInd;
}

// Octet 2 of the body decides. A body too short to have it leaves the reader not Ok, so that body
// counts as gapped.
bool IsGapless(const TRxPacket& packet) {
    TWireReader in(packet);
    in.Skip(kGaplessMarkerPosition);
    return in.ReadU8() == kGaplessMarker && in.Ok();
}

void MoveOctets(TWireReader& in, size_t n, TRxPacket& out) {
    PLCMGMT_TRACE("\t extract '%d' bytes from the received packet", static_cast<int>(n));
    // n is narrowed to unsigned short. No cell exceeds 511 octets (480 plus a tail of under 32),
    // and the first is 490.
    out.Add_Fragment(TOctetStream(in.Current(), static_cast<unsigned short>(n)));
    in.Skip(n);
    PLCMGMT_TRACE("\t added fragment of '%d' bytes", static_cast<int>(n));
}

// Copies the cells of indication into cells without the gaps between them.
// False when the octets end inside a gap that should precede a cell.
bool UnpackCells(const TRxPacket& indication, TRxPacket& cells) {
    const bool gapless = IsGapless(indication);
    if (gapless)
        PLCMGMT_TRACE("Found TISA CHANNEL_MONITOR_IND message of size %d bytes \n", indication.size());

    TWireReader in(indication);
    PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s> Procesando celda 1:", "Handle_Receive");
    // Handle_Receive calls this only with 490 octets or more, so the first cell is always whole.
    MoveOctets(in, kFirstCellOctets, cells);
    PLCMGMT_TRACE("\t Contenido celda 1: ");

    PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s> Procesando resto de celdas:", "Handle_Receive");
    size_t gap = gapless ? 0 : kLongGapOctets;
    while (in.Remaining() > 0) {
        PLCMGMT_TRACE("\t tamaño restante del paquete recibido: %d", static_cast<int>(in.Remaining()));
        PLCMGMT_TRACE("\t extract an offset of %d bytes", static_cast<int>(gap));
        // For 500 octets, 10 remain after the first cell, too few for the 32-octet gap, so the
        // whole indication is dropped.
        if (gap > in.Remaining()) {
            PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s> %d octets left cannot hold a gap of %d: indication dropped",
                          "Handle_Receive", static_cast<int>(in.Remaining()), static_cast<int>(gap));
            return false;
        }
        in.Skip(gap);
        // Gaps run 32, 13, 32, 13 and so on. In a gapless indication they stay at 0, which slices
        // plain 480-octet cells.
        const size_t nextGap = gapless ? 0 : (gap == kLongGapOctets ? kShortGapOctets : kLongGapOctets);
        size_t cell = std::min(kCellOctets, in.Remaining());
        // A tail too short for the next gap cannot start another cell; it
        // stays with this one (a 1500-octet indication ends in a cell of 485).
        if (in.Remaining() - cell < nextGap)
            cell = in.Remaining();
        MoveOctets(in, cell, cells);
        gap = nextGap;
    }
    PLCMGMT_TRACE("\tinput pkt size: %d", indication.size());
    PLCMGMT_TRACE("\toutput pkt size: %d", cells.size());
    return true;
}

}  // namespace

TChannelMonFragmentLayer* TChannelMonFragmentLayer::GetInstance() {
    return TSingletonAccess::GetOrCreate(m_Instance);
}

void TChannelMonFragmentLayer::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

void TChannelMonFragmentLayer::Transmit(TTxPacket& packet) {
    if (Get_Lower_Layer() == nullptr) {
        PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s> no lower layer: packet dropped", __func__);
        return;
    }
    Get_Lower_Layer()->Transmit(packet);
}

void TChannelMonFragmentLayer::PassUp(TRxPacket& packet) {
    if (Get_Upper_Layer() == nullptr) {
        PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s> no upper layer: packet dropped", __func__);
        return;
    }
    Get_Upper_Layer()->Handle_Receive(packet);
}

void TChannelMonFragmentLayer::Handle_Receive(TRxPacket& packet) {
    PLCMGMT_TRACE("<TChannelMonFragmentLayer::%s>", __func__);
    if (!IsChannelMonitorIndication(packet)) {
        PassUp(packet);
        return;
    }
    // Channel-monitor indications are never encrypted.
    if (packet.size() < kFirstCellOctets) {
        // Too short for cells: only the encrypted flag is cleared, and the octets go up as they
        // are.
        packet.Encrypted(0);
        PassUp(packet);
        return;
    }
    // The cells go into a new packet with the same type and source, and the original is left as it
    // was. Nothing goes up if unpacking fails.
    TRxPacket cells;
    cells.Encrypted(0);
    cells.MMTYPE(kMmtypeChannelMonitorInd);
    cells.SetSrcMAC(packet.GetSrcMAC());
    if (UnpackCells(packet, cells))
        PassUp(cells);
}
