#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plctest {

// The frames of a classic pcap savefile, in file order. A truncated last
// record is left out; an unreadable file gives no frames.
std::vector<std::vector<uint8_t>> ReadPcapFrames(const std::string& path);

}  // namespace plctest
