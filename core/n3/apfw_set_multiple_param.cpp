#include "n3/apfw_set_multiple_param.h"

#include <cstdio>
#include <vector>

#include "interface_edge.h"
#include "n2/log.h"
#include "n3/apfw_set_param.h"

namespace {

// Bytes each value of a node takes; 0 for widths that carry no values.
// 24-bit values travel as 4 bytes, as in a single write: sending none would
// let the adapter take the bytes after the header (the next node, or the
// padding of a short frame) for the values the count announces.
size_t ValueOctetsOfWidth(uint8_t width) {
    switch (width) {
    case 1:
    case 2:
        return width;
    case 3:
    case 4:
        return 4;
    default:
        return 0;
    }
}

template <typename Value>
void PutValues(TWireWriter& out, const void* values, uint16_t count) {
    const Value* typed = static_cast<const Value*>(values);
    for (uint16_t i = 0; i < count; ++i)
        PutSetParamValue(out, typed[i]);
}

void PutNode(TWireWriter& out, const tS_APFW_PARAM_NODE& node) {
    PutSetParamHeader(out, {node.param_id, node.width, node.count});
    const uint8_t width = static_cast<uint8_t>(node.width);
    if (ValueOctetsOfWidth(width) == 0 || node.count == 0)
        return;
    PLCMGMT_ASSERT(node.values != nullptr);
    switch (ValueOctetsOfWidth(width)) {
    case 1:
        std::printf(" value %d\n", static_cast<const uint8_t*>(node.values)[0]);
        PutValues<uint8_t>(out, node.values, node.count);
        break;
    case 2:
        PutValues<uint16_t>(out, node.values, node.count);
        break;
    default:
        PutValues<uint32_t>(out, node.values, node.count);
        break;
    }
}

}  // namespace

std::optional<TOctetStream> EncodeSetMultipleParam(const tS_APFW_SET_MULTIPLE_PARAM_REQ& req) {
    std::vector<const tS_APFW_PARAM_NODE*> nodes;
    size_t payloadOctets = 2;
    for (const tS_APFW_PARAM_NODE* node = req.first_param; node != nullptr && nodes.size() < req.num_params;
         node = node->next) {
        nodes.push_back(node);
        payloadOctets += kSetParamHeaderOctets + size_t{node->count} * ValueOctetsOfWidth(uint8_t(node->width));
    }
    if (nodes.size() != req.num_params)
        PLCMGMT_TRACE("<APFW_SET_MULTIPLE_PARAM> the list ends after %zu of %u nodes", nodes.size(),
                      unsigned{req.num_params});
    if (payloadOctets > kMaxSetParamPayloadOctets) {
        PLCMGMT_TRACE("<APFW_SET_MULTIPLE_PARAM> %zu payload bytes exceed the %zu of a message: not sent",
                      payloadOctets, kMaxSetParamPayloadOctets);
        return std::nullopt;
    }
    // The count sent is the number of nodes sent, whatever the caller
    // counted: a larger count would make the adapter take the padding of the
    // frame for further nodes.
    TOctetStream payload;
    TWireWriter out(payload);
    out.PutU16Le(static_cast<uint16_t>(nodes.size()));
    for (const tS_APFW_PARAM_NODE* node : nodes)
        PutNode(out, *node);
    return payload;
}

void Exec_APFW_SET_MULTIPARAM(const TOctetStream& payload, tS_APFW_SET_PARAM_Result* result) {
    ExecuteCommand(kApfwSetMultipleParamMessage, payload, result, DecodeSetParamConfirmation);
    if (result->status != PLCMGMT_STATUS_NO_CONFIRMATION && result->status != PLCMGMT_STATUS_REQUEST_TOO_LONG)
        std::printf("response arrived from sta %s %d\n", __FILE__, __LINE__);
}

void Exec_APFW_SET_MULTIPLE_PARAM(const tS_APFW_SET_MULTIPLE_PARAM_REQ* req, tS_APFW_SET_PARAM_Result* result) {
    RunCommandBehindCInterface("Exec_APFW_SET_MULTIPLE_PARAM", result, [&] {
        PLCMGMT_ASSERT(req != nullptr);
        const std::optional<TOctetStream> payload = EncodeSetMultipleParam(*req);
        if (payload)
            Exec_APFW_SET_MULTIPARAM(*payload, result);
        else
            result->status = PLCMGMT_STATUS_REQUEST_TOO_LONG;
    });
}
