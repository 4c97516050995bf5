#include "n2/iface_address.h"

#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "n2/log.h"
#include "n2/mac_address.h"

namespace {

// Closes the query socket on every path.
class TQuerySocket {
public:
    TQuerySocket() : m_Fd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~TQuerySocket() {
        if (m_Fd >= 0)
            close(m_Fd);
    }
    TQuerySocket(const TQuerySocket&) = delete;
    TQuerySocket& operator=(const TQuerySocket&) = delete;

    int Fd() const { return m_Fd; }

private:
    int m_Fd;
};

}  // namespace

bool ReadInterfaceMacText(const char* name, char* out) {
    if (name == nullptr || out == nullptr)
        return false;
    ifreq request{};
    // The kernel needs room for the terminating NUL inside ifr_name.
    if (std::strlen(name) >= sizeof request.ifr_name) {
        PLCMGMT_TRACE("ReadInterfaceMacText() interface name '%s' is longer than %zu characters", name,
                      sizeof request.ifr_name - 1);
        return false;
    }
    std::memcpy(request.ifr_name, name, std::strlen(name));

    // The socket is opened in the calling thread's network namespace, so
    // the address is that of the interface the caller's captures see.
    TQuerySocket query;
    if (query.Fd() < 0) {
        PLCMGMT_TRACE("ReadInterfaceMacText() socket failed: %s", std::strerror(errno));
        return false;
    }
    if (ioctl(query.Fd(), SIOCGIFHWADDR, &request) != 0) {
        PLCMGMT_TRACE("ReadInterfaceMacText() SIOCGIFHWADDR on %s failed: %s", name, std::strerror(errno));
        return false;
    }
    if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER) {
        PLCMGMT_TRACE("ReadInterfaceMacText() %s is not an Ethernet interface (hardware type %u)", name,
                      static_cast<unsigned>(request.ifr_hwaddr.sa_family));
        return false;
    }

    unsigned char mac[kMacOctets];
    std::memcpy(mac, request.ifr_hwaddr.sa_data, sizeof mac);
    WriteMacText(mac, out);
    return true;
}
