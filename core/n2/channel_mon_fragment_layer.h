#pragma once

#include "n2/export.h"
#include "n2/protocol_layer.h"
#include "n2/protocol_packet.h"

// Unpacks the cell structure of large channel-monitor indications: a first
// cell of 490 octets, then cells of up to 480 octets, separated by gaps that
// alternate between 32 and 13 octets (no gaps when body octet 2 is 0xFF).
// The layers above see the cells back to back. Sending passes through.
class PLCMGMT_API TChannelMonFragmentLayer : public IProtocolLayer {
public:
    static TChannelMonFragmentLayer* GetInstance();
    static void Destroy();

    void Transmit(TTxPacket& packet) override;
    // Channel-monitor indications go up in clear (encrypted flag 0), those
    // of 490 octets or more rebuilt without their gaps; one whose octets end
    // inside the first gap is dropped. Everything else goes up unchanged.
    void Handle_Receive(TRxPacket& packet) override;

private:
    TChannelMonFragmentLayer() = default;
    ~TChannelMonFragmentLayer() override = default;
    friend class TSingletonAccess;

    void PassUp(TRxPacket& packet);

    static TChannelMonFragmentLayer* m_Instance;
};
