#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plcsim {

// A raw AF_PACKET socket bound to one interface: every Ethernet frame that
// reaches the interface, whatever its destination address, and frames sent
// as they are. (The library captures through libpcap; the simulator uses the
// kernel interface directly so that the two capture paths differ.)
class TRawSocket {
public:
    TRawSocket() = default;
    ~TRawSocket();
    TRawSocket(const TRawSocket&) = delete;
    TRawSocket& operator=(const TRawSocket&) = delete;

    // False with a sentence naming the failed call in error.
    bool Open(const std::string& interfaceName, std::string& error);
    int Descriptor() const { return m_Socket; }

    // One frame that arrived on the interface (copies of our own sends are
    // skipped). Returns its length, 0 when none is waiting, -1 on failure.
    long Receive(uint8_t* buffer, size_t capacity, std::string& error);
    bool Send(const uint8_t* frame, size_t n, std::string& error);

private:
    int m_Socket = -1;
};

}  // namespace plcsim
