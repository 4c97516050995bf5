// Feeds arbitrary received bytes (from the Ethernet type on, as the raw device
// hands them up) through everything above the capture: management header and
// reassembly, channel-monitor cells, decryption, L2 classification and the
// dispatch of indications. No input may crash, assert, exit or leak.
#include <cstddef>
#include <cstdint>

#include "n2/channel_mon_fragment_layer.h"
#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/l2_layer.h"
#include "n2/protocol_stack.h"

namespace {

size_t g_bytesSeen = 0;

void CountPlain(unsigned char* data, unsigned short len) {
    for (unsigned short i = 0; i < len; ++i)
        g_bytesSeen += data[i];
}

void CountRich(unsigned char* data, unsigned short len, unsigned char* srcMac) {
    CountPlain(data, len);
    CountPlain(srcMac, 6);
}

bool BuildStack() {
    TProtocolStack* stack = TProtocolStack::GetInstance();
    stack->Add_Layer(TFragmentationLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TChannelMonFragmentLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TEncryptionLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TL2Layer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    TEncryptionLayer::GetInstance()->SetDPW("WQEMTRAZKHBNUVYD", false);
    for (unsigned short mmtype : {0xA012, 0xA042, 0xA09E})
        TL2Layer::GetInstance()->Subscribe(CountPlain, mmtype);
    TL2Layer::GetInstance()->SubscribeRich(CountRich);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool built = BuildStack();
    (void)built;
    // A capture never holds more than a full Ethernet frame minus the addresses.
    if (size > 1518 - 12)
        return 0;
    const unsigned char source[6] = {0x00, 0x0B, 0x5D, 0x12, 0x34, 0x56};
    TRxPacket packet(data, static_cast<unsigned short>(size), source);
    TFragmentationLayer::GetInstance()->ProcessQueuedPacket(packet);
    return 0;
}
