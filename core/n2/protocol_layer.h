#pragma once

#include "n2/export.h"
#include "n2/protocol_packet.h"
#include "n2/uncopyable.h"

// One layer of the stack, linked to its neighbours. Transmit adds this
// layer's header and ends by calling the lower layer's Transmit;
// Handle_Receive checks and strips only this layer's header and ends by
// calling the upper layer's Handle_Receive, unless the layer consumes or
// drops the packet.
class PLCMGMT_API IProtocolLayer : private Uncopyable {
public:
    virtual ~IProtocolLayer() = 0;
    virtual void Transmit(TTxPacket& packet) = 0;
    virtual void Handle_Receive(TRxPacket& packet) = 0;
    // Called on a caller's thread that waits for an answer: passes up one
    // received packet that waits for a receive thread below, unless that
    // would change the order in which packets go up or move an indication's
    // callbacks off their thread. True when a packet went up. A layer
    // without a receive thread of its own asks the layer below.
    virtual bool PassUpWaitingPacket();

    void Set_Upper_Layer(IProtocolLayer* layer) { m_UpperLayer = layer; }
    void Set_Lower_Layer(IProtocolLayer* layer) { m_LowerLayer = layer; }
    IProtocolLayer* Get_Upper_Layer() const { return m_UpperLayer; }
    IProtocolLayer* Get_Lower_Layer() const { return m_LowerLayer; }

private:
    IProtocolLayer* m_LowerLayer = nullptr;
    IProtocolLayer* m_UpperLayer = nullptr;
};
