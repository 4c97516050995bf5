// Feeds arbitrary captured frames to the capture callback of an enabled
// session: the frame filter, the building of the received packet and, for
// frames that pass, everything above the capture. A small bottom layer hands
// packets straight to the fragmentation layer's processing so that each
// input is handled completely before the next one.
#include <pcap.h>

#include <cstddef>
#include <cstdint>

#include "n2/channel_mon_fragment_layer.h"
#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/l2_layer.h"
#include "n2/protocol_stack.h"
#include "n2/sniff_session.h"

namespace {

class TSynchronousBottom : public IProtocolLayer {
public:
    void Transmit(TTxPacket&) override {}
    void Handle_Receive(TRxPacket& packet) override { TFragmentationLayer::GetInstance()->ProcessQueuedPacket(packet); }
};

void IgnoreIndication(unsigned char*, unsigned short) {}

SniffSession* BuildSessionAndStack() {
    static TSynchronousBottom bottom;
    TProtocolStack* stack = TProtocolStack::GetInstance();
    stack->Add_Layer(&bottom, TProtocolStack::ON_TOP, nullptr);
    TFragmentationLayer* fragmentation = TFragmentationLayer::GetInstance();
    stack->Add_Layer(fragmentation, TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TChannelMonFragmentLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TEncryptionLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    stack->Add_Layer(TL2Layer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
    TEncryptionLayer::GetInstance()->SetDPW("WQEMTRAZKHBNUVYD", false);
    TL2Layer::GetInstance()->Subscribe(IgnoreIndication, 0xA012);
    // Host 02:00:00:00:00:01, station 02:00:00:00:00:02; the interface does
    // not exist, so the session never captures anything of its own.
    auto* session = new SniffSession("plcfuzz0", "02:00:00:00:00:01");
    session->Enable("02:00:00:00:00:02");
    return session;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SniffSession* session = BuildSessionAndStack();
    pcap_pkthdr header{};
    header.caplen = static_cast<bpf_u_int32>(size);
    header.len = header.caplen;
    packet_handler(reinterpret_cast<unsigned char*>(session), &header, data);
    return 0;
}
