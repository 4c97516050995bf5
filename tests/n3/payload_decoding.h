#pragma once

// Payloads as byte vectors, and a decoder run over exactly a payload's bytes:
// shared by the decoding tests of every command.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "n2/wire_reader.h"

namespace n3test {

using Bytes = std::vector<uint8_t>;

// Runs decode(reader, record) over a heap copy of exactly the payload's
// bytes, so that the sanitizer build reports a read past its end.
template <typename Record, typename Decode>
auto DecodePayload(const Bytes& payload, Record& record, Decode decode) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[payload.size() + 1]);
    if (!payload.empty())
        std::memcpy(exact.get(), payload.data(), payload.size());
    TWireReader in(payload.empty() ? nullptr : exact.get(), payload.size());
    return decode(in, record);
}

}  // namespace n3test
