#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace plctest {

// Clear (MMV 2) vendor requests to one station with nothing of the library
// between: a raw AF_PACKET socket on the host interface. Benchmarks measure
// it as the floor the library is compared with.
class BareRequestSocket {
public:
    // hostMac and station as "AA:BB:CC:DD:EE:FF". Ends the program when the
    // socket cannot be opened (benchmarks need root).
    BareRequestSocket(const std::string& interface, const std::string& hostMac, const std::string& station,
                      unsigned short requestMmtype);
    ~BareRequestSocket();
    BareRequestSocket(const BareRequestSocket&) = delete;
    BareRequestSocket& operator=(const BareRequestSocket&) = delete;

    // Sends the request with the next message identifier and payload (zero
    // padded to a 60-byte frame) and waits up to a second for the station's
    // confirmation carrying that identifier.
    bool RoundTrip(const unsigned char* payload, size_t length);

    // Sends a whole frame as it stands (a request the library built, say an
    // encrypted one) and waits up to a second for the next frame from the
    // station.
    bool ReplayRoundTrip(const std::vector<unsigned char>& frame);

private:
    // isAnswer sees replies from the station of at least the header's size.
    bool SendAndAwait(const std::vector<unsigned char>& frame,
                      const std::function<bool(const unsigned char* reply)>& isAnswer);

    int m_Socket = -1;
    unsigned char m_Station[6] = {};
    unsigned short m_ConfirmationMmtype;
    std::vector<unsigned char> m_Frame;
    unsigned char m_MessageId = 0;
};

}  // namespace plctest
