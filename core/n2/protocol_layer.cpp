/*
 * Gives layers without a receive thread their default: ask the layer below.
 */
#include "n2/protocol_layer.h"

IProtocolLayer::~IProtocolLayer() = default;

bool IProtocolLayer::PassUpWaitingPacket() {
    return m_LowerLayer != nullptr && m_LowerLayer->PassUpWaitingPacket();
}
