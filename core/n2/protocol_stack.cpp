/*
 * Keeps the process's one chain of layers as a doubly linked list: layers are spliced in relative
 * to an end or to a neighbour, packets to send enter at the top and received packets at the
 * bottom.
 */
#include "n2/protocol_stack.h"

#include "n2/log.h"
#include "n2/singleton.h"

TProtocolStack* TProtocolStack::m_Instance = nullptr;

TProtocolStack* TProtocolStack::GetInstance() {
    return TSingletonAccess::GetOrCreate(m_Instance);
}

void TProtocolStack::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

IProtocolLayer* TProtocolStack::Add_Layer(IProtocolLayer* layer, Placement where, IProtocolLayer* reference) {
    PLCMGMT_ASSERT(layer != nullptr);
    // Links from any earlier chain are dropped, so the layer starts unlinked before it is spliced
    // in.
    layer->Set_Lower_Layer(nullptr);
    layer->Set_Upper_Layer(nullptr);

    // The first layer becomes both ends, and where is not looked at.
    if (m_Top == nullptr) {
        PLCMGMT_ASSERT(reference == nullptr);
        m_Top = m_Bottom = layer;
        return layer;
    }

    switch (where) {
    case ON_TOP:
        PLCMGMT_ASSERT(reference == nullptr);
        // Example: raw device first, then fragmentation ON_TOP gives raw an upper layer of
        // fragmentation, fragmentation a lower layer of raw, and m_Top moves up to fragmentation.
        m_Top->Set_Upper_Layer(layer);
        layer->Set_Lower_Layer(m_Top);
        m_Top = layer;
        break;
    case ABOVE: {
        PLCMGMT_ASSERT(reference != nullptr);
        IProtocolLayer* formerUpper = reference->Get_Upper_Layer();
        layer->Set_Lower_Layer(reference);
        layer->Set_Upper_Layer(formerUpper);
        reference->Set_Upper_Layer(layer);
        // Inserting above the top finds no former upper layer, and m_Top then moves to the new
        // layer.
        if (formerUpper != nullptr)
            formerUpper->Set_Lower_Layer(layer);
        if (reference == m_Top)
            m_Top = layer;
        break;
    }
    case BELOW: {
        PLCMGMT_ASSERT(reference != nullptr);
        IProtocolLayer* formerLower = reference->Get_Lower_Layer();
        layer->Set_Upper_Layer(reference);
        layer->Set_Lower_Layer(formerLower);
        reference->Set_Lower_Layer(layer);
        // Inserting below the bottom finds no former lower layer, and m_Bottom then moves down to
        // the new layer.
        if (formerLower != nullptr)
            formerLower->Set_Upper_Layer(layer);
        if (reference == m_Bottom)
            m_Bottom = layer;
        break;
    }
    default:
        PLCMGMT_FATAL("%d", static_cast<int>(where));
    }
    return layer;
}

void TProtocolStack::Handle_Transmit(TTxPacket& packet) {
    PLCMGMT_ASSERT(m_Top != nullptr);
    m_Top->Transmit(packet);
}

void TProtocolStack::Handle_Receive(TRxPacket& packet) {
    PLCMGMT_ASSERT(m_Bottom != nullptr);
    m_Bottom->Handle_Receive(packet);
}
