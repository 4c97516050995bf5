#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "byte_reader.h"
#include "frame_codec.h"

namespace plcsim {

// A 1500-byte Ethernet payload less the 8-byte header with OUI, or the 5-byte
// header of later fragments; a last fragment is never shorter than 41 bytes
// (46, the minimum payload, less 5).
inline constexpr size_t kMaxSingleBodyOctets = 1492;
inline constexpr size_t kMaxLaterFragmentOctets = 1495;
inline constexpr size_t kMinLastFragmentOctets = 41;
// The fragment count travels in a nibble.
inline constexpr size_t kMaxFragments = 16;
inline constexpr size_t kMaxFragmentedBodyOctets = kMaxSingleBodyOctets + (kMaxFragments - 1) * kMaxLaterFragmentOctets;

// Body sizes of the frames a message of bodyOctets is sent in: one size when
// it fits a single frame.
std::vector<size_t> FragmentSizes(size_t bodyOctets);

// The frames of one message: a single frame, or fragments with the count
// nibble and fragment number in the fragment byte, the same FMSN in each, and
// the OUI in the first only. header's fragment fields and OUI flag are set
// here. Bodies above kMaxFragmentedBodyOctets are the caller's error.
std::vector<TBytes> BuildMessageFrames(TOutboundHeader header, const TBytes& body, uint8_t fmsn);

// Joins fragmented requests from the host. Fragments must come in order, at
// most two seconds apart; anything else discards the message.
class TFragmentReassembler {
public:
    static constexpr uint64_t kTimeoutUs = 2'000'000;

    // The whole body once the last fragment of its message arrived.
    std::optional<TBytes> Add(const TInboundFrame& fragment, uint64_t nowUs);

private:
    struct TEntry {
        uint8_t lastNumber = 0;
        uint8_t expectedNext = 0;
        uint16_t mmtype = 0;
        uint64_t updatedUs = 0;
        TBytes body;
    };
    // By sender and FMSN.
    std::map<std::pair<TMac, uint8_t>, TEntry> m_Entries;
};

}  // namespace plcsim
