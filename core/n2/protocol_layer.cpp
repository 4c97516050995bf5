#include "n2/protocol_layer.h"

IProtocolLayer::~IProtocolLayer() = default;
