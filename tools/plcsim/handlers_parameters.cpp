// Numbered configuration parameters: reads, single and multiple writes. The
// QoS classifier table is one of them, a byte array written whole.
#include "byte_writer.h"
#include "handler.h"
#include "mmtypes.h"

namespace plcsim {

namespace {

constexpr uint8_t kResultStored = 0;
constexpr uint8_t kResultRejected = 1;

struct TParameterWrite {
    uint16_t id = 0;
    TParameter value;
};

// Bytes each value takes in a write request: 3-byte values travel as 4.
size_t WireOctetsOfWidth(uint8_t width) {
    return width == 3 ? 4 : width;
}

uint32_t ReadValue(TByteReader& in, size_t octets) {
    uint32_t value = 0;
    const TBytes bytes = in.ReadBytes(octets);
    for (size_t i = bytes.size(); i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}

// Reads one parameter header (id, width, count) and its values. False when
// the request is too short.
bool ReadParameterWrite(TByteReader& in, TParameterWrite& write) {
    write.id = in.ReadU16Le();
    write.value.width = in.ReadU8();
    const uint16_t count = in.ReadU16Le();
    if (!in.Ok())
        return false;
    // An unknown width carries no values; the write is refused after parsing.
    const size_t octets = write.value.width >= 1 && write.value.width <= 4 ? WireOctetsOfWidth(write.value.width) : 0;
    if (octets * count > in.Remaining())
        return false;
    write.value.values.reserve(count);
    for (uint16_t i = 0; i < count && octets != 0; ++i)
        write.value.values.push_back(ReadValue(in, octets));
    return in.Ok();
}

// A write may change the values of an existing, writable parameter, not its
// shape: the adapter's parameter block has a fixed layout.
bool IsAcceptableWrite(const TParameterStore& store, const TParameterWrite& write) {
    if (write.id >= kFirstDeviceKeyParameter && write.id < kFirstDeviceKeyParameter + kDeviceKeyParameterCount)
        return false;
    const auto found = store.find(write.id);
    if (found == store.end() || found->second.width != write.value.width ||
        found->second.values.size() != write.value.values.size() || write.value.values.empty())
        return false;
    const uint64_t limit = write.value.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * write.value.width)) - 1;
    for (uint32_t value : write.value.values) {
        if (value > limit)
            return false;
    }
    return true;
}

void ConfirmGetParameter(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint16_t id = in.ReadU16Le();
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    TBytes payload;
    TByteWriter out(payload);
    const TParameterStore& store = request.adapter.State().parameters;
    const auto found = store.find(id);
    if (found == store.end()) {
        // Width 0 and no values: the adapter has no such parameter.
        out.PutU8(0);
        out.PutU16Le(0);
        return reply.Confirm(std::move(payload));
    }
    const TParameter& parameter = found->second;
    out.PutU8(parameter.width);
    out.PutU16Le(static_cast<uint16_t>(parameter.values.size()));
    for (uint32_t value : parameter.values)
        out.PutUintLe(value, parameter.width);
    reply.Confirm(std::move(payload));
}

void ConfirmSetParameter(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    TParameterWrite write;
    if (!ReadParameterWrite(in, write))
        return reply.Refuse(refusal::kMalformed);
    TAdapterState& state = request.adapter.State();
    const unsigned number = ++state.parameterWrites;
    if (request.adapter.Config().refusedWrites.count(number) != 0 || !IsAcceptableWrite(state.parameters, write))
        return reply.Confirm({kResultRejected});
    state.parameters[write.id] = write.value;
    reply.Confirm({kResultStored});
}

// All or nothing: one refused node leaves every parameter as it was.
void ConfirmSetMultipleParameters(TRequest& request, TReply& reply) {
    TByteReader in(request.payload);
    const uint16_t count = in.ReadU16Le();
    std::vector<TParameterWrite> writes;
    for (uint16_t i = 0; i < count && in.Ok(); ++i) {
        TParameterWrite write;
        if (!ReadParameterWrite(in, write))
            return reply.Refuse(refusal::kMalformed);
        writes.push_back(std::move(write));
    }
    if (!in.Ok())
        return reply.Refuse(refusal::kMalformed);
    TParameterStore& store = request.adapter.State().parameters;
    for (const TParameterWrite& write : writes) {
        if (!IsAcceptableWrite(store, write))
            return reply.Confirm({kResultRejected});
    }
    for (const TParameterWrite& write : writes)
        store[write.id] = write.value;
    reply.Confirm({kResultStored});
}

}  // namespace

std::vector<THandlerRow> ParameterHandlers() {
    return {
        {mmtype::APFW_GET_PARAM_REQ, "APFW_GET_PARAM", ConfirmGetParameter},
        {mmtype::APFW_SET_PARAM_REQ, "APFW_SET_PARAM", ConfirmSetParameter},
        {mmtype::APFW_SET_MULTIPLE_PARAM_REQ, "APFW_SET_MULTIPLE_PARAM", ConfirmSetMultipleParameters},
    };
}

}  // namespace plcsim
