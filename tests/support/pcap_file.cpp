/*
 * Splits a classic pcap savefile into its captured frames. It skips the 24-byte file header, then
 * walks each 16-byte record header, taking the captured length from it and copying that many bytes
 * as one frame.
 */
#include "support/pcap_file.h"

#include <cstring>

#include "support/temp_dir.h"

namespace plctest {

namespace {

constexpr size_t kFileHeaderOctets = 24;
constexpr size_t kRecordHeaderOctets = 16;

uint32_t ReadU32(const std::string& bytes, size_t at, bool swapped) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return swapped ? __builtin_bswap32(value) : value;
}

}  // namespace

std::vector<std::vector<uint8_t>> ReadPcapFrames(const std::string& path) {
    const std::string bytes = ReadFile(path);
    std::vector<std::vector<uint8_t>> frames;
    if (bytes.size() < kFileHeaderOctets)
        return frames;
    const uint32_t magic = ReadU32(bytes, 0, false);
    // The magic is read in host order; its byte-swapped forms mean the writer had the other byte
    // order, so every record field must be swapped as well.
    const bool swapped = magic == 0xD4C3B2A1u || magic == 0x4D3CB2A1u;
    size_t at = kFileHeaderOctets;
    // The subtraction cannot wrap because at never passes bytes.size(); a record header cut short
    // ends the loop.
    while (bytes.size() - at >= kRecordHeaderOctets) {
        const uint32_t captured = ReadU32(bytes, at + 8, swapped);
        at += kRecordHeaderOctets;
        // Compared against the remainder instead of adding captured to at, so a huge captured
        // length cannot overflow the offset.
        if (captured > bytes.size() - at)
            break;
        const auto* first = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        frames.emplace_back(first, first + captured);
        at += captured;
    }
    return frames;
}

}  // namespace plctest
