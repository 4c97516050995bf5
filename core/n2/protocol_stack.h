#pragma once

#include "n2/export.h"
#include "n2/protocol_layer.h"
#include "n2/uncopyable.h"

// Holds the two ends of the chain of layers: received packets enter at the
// bottom, packets to send at the top.
class PLCMGMT_API TProtocolStack : private Uncopyable {
public:
    enum Placement { ON_TOP = 0, ABOVE = 1, BELOW = 2 };

    static TProtocolStack* GetInstance();
    static void Destroy();

    // Links layer into the chain relative to reference (which must be null
    // for ON_TOP and on an empty stack) and returns layer.
    IProtocolLayer* Add_Layer(IProtocolLayer* layer, Placement where, IProtocolLayer* reference);
    void Handle_Transmit(TTxPacket& packet);
    void Handle_Receive(TRxPacket& packet);

    IProtocolLayer* Bottom() const { return m_Bottom; }
    IProtocolLayer* Top() const { return m_Top; }

private:
    TProtocolStack() = default;
    ~TProtocolStack() = default;
    friend class TSingletonAccess;

    IProtocolLayer* m_Bottom = nullptr;
    IProtocolLayer* m_Top = nullptr;

    static TProtocolStack* m_Instance;
};
