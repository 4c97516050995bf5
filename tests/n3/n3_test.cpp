#include "n3/n3.h"

#include <gtest/gtest.h>

#include "n2/l2_layer.h"

namespace {

// Sixteen fragments hold 1492 + 15 x 1495 = 23,917 bytes below the L2 layer.
// There a clear request is its identifier and payload; an encrypted one
// (vendor type, MMV 1) also carries a length, a CRC and padding to whole
// cipher blocks plus one, behind a 16-byte initialisation vector. Standard
// HomePlug AV requests are never encrypted, whatever the MMV.
TEST(FragmentsForRequestTest, CountsWhatTheLayersBelowAdd) {
    struct TRow {
        const char* name;
        unsigned short etherType;
        unsigned char mmv;
        unsigned short payloadOctets;
        size_t fragments;
    };
    const TRow rows[] = {
        {"empty clear request", kEtherTypeVendorMme, 2, 0, 1},
        {"clear request filling one frame", kEtherTypeVendorMme, 2, 1491, 1},
        {"clear request one byte over a frame", kEtherTypeVendorMme, 2, 1492, 2},
        {"clear request filling sixteen fragments", kEtherTypeVendorMme, 2, 23916, 16},
        {"clear request one byte over sixteen fragments", kEtherTypeVendorMme, 2, 23917, 17},
        {"encrypted request filling sixteen fragments", kEtherTypeVendorMme, 1, 23865, 16},
        {"encrypted request one byte over sixteen fragments", kEtherTypeVendorMme, 1, 23866, 17},
        {"standard request under MMV 1 filling sixteen fragments", kEtherTypeHomePlugAv, 1, 23916, 16},
        {"request near the packet limit", kEtherTypeVendorMme, 1, 65000, 17},
    };
    const unsigned char savedMmv = MMV_used;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        MMV_used = row.mmv;
        TTxPacket request(0xA058, row.etherType, TOctetStream(row.payloadOctets));
        EXPECT_EQ(FragmentsForRequest(request), row.fragments);
        // The request itself is left as the command built it.
        EXPECT_EQ(request.size(), row.payloadOctets);
    }
    MMV_used = savedMmv;
    TL2Layer::Destroy();
}

}  // namespace
