/*
 * Parses frames from the host down to the management body and builds the adapter's outgoing
 * frames. The two sides order the fragmentation field oppositely: the parser reads FMSN then
 * fragment byte, while BuildFrame writes fragment byte then FMSN.
 */
#include "frame_codec.h"

#include <algorithm>

#include "byte_writer.h"

namespace plcsim {

const char* DescribeFrameParse(EFrameParse result) {
    switch (result) {
        case EFrameParse::OK:
            return "ok";
        case EFrameParse::FOREIGN_ETHERTYPE:
            return "not a management EtherType";
        case EFrameParse::TOO_SHORT:
            return "frame too short for the management header";
        case EFrameParse::BAD_OUI:
            return "OUI is not 00:1F:84";
    }
    return "unknown";
}

EFrameParse ParseInboundFrame(const uint8_t* frame, size_t n, TInboundFrame& out) {
    TByteReader reader(frame, n);
    out.destination = reader.ReadMac();
    out.source = reader.ReadMac();
    out.etherType = reader.ReadU16Be();
    if (!reader.Ok())
        return EFrameParse::TOO_SHORT;
    // Other EtherTypes are rejected before the management header is read, so their length is never
    // judged.
    if (out.etherType != kEtherTypeVendor && out.etherType != kEtherTypeHomePlugAv)
        return EFrameParse::FOREIGN_ETHERTYPE;
    out.mmv = reader.ReadU8();
    out.mmtype = reader.ReadU16Le();
    out.fmsn = reader.ReadU8();
    out.fragmentByte = reader.ReadU8();
    if (!reader.Ok())
        return EFrameParse::TOO_SHORT;
    // The host puts the OUI in every single frame and first fragment, also
    // under 0x88E1.
    if (!out.IsFragment() || out.FragmentNumber() == 0) {
        // A later fragment carries no OUI, so its body starts straight after the header.
        const TBytes oui = reader.ReadBytes(kOuiOctets);
        if (!reader.Ok())
            return EFrameParse::TOO_SHORT;
        if (!std::equal(oui.begin(), oui.end(), std::begin(kVendorOui)))
            return EFrameParse::BAD_OUI;
    }
    // The body keeps any zero padding that brought the frame up to the Ethernet minimum.
    out.body = reader.ReadRest();
    return EFrameParse::OK;
}

TBytes BuildFrame(const TOutboundHeader& header, const TBytes& body) {
    TBytes frame;
    frame.reserve(
        std::max(kMinFrameOctets, kEthernetHeaderOctets + kManagementHeaderOctets + kOuiOctets + body.size()));
    TByteWriter writer(frame);
    writer.PutMac(header.destination);
    writer.PutMac(header.source);
    writer.PutU16Be(header.etherType);
    writer.PutU8(header.mmv);
    writer.PutU16Le(header.mmtype);
    writer.PutU8(header.fragmentByte);
    writer.PutU8(header.fmsn);
    if (header.withOui)
        writer.PutBytes(kVendorOui, kOuiOctets);
    writer.PutBytes(body);
    // An empty body with OUI makes 14 + 5 + 3 = 22 bytes, so 38 zero bytes follow.
    if (frame.size() < kMinFrameOctets)
        writer.PutFill(0, kMinFrameOctets - frame.size());
    return frame;
}

}  // namespace plcsim
