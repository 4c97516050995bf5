// pcapdevs
// Lists the computer's Ethernet adapters as the capture library sees them,
// one per line, numbered from 1:
//     1 02:00:5E:10:00:01 eth0 'Intel Ethernet'
// number, MAC address text (upper case), capture device name, and the
// description between apostrophes. Loopback adapters and devices without an
// Ethernet address (the "any" pseudo device, netlink, USB, ...) are left
// out. Readers cut the description at its first apostrophe, so apostrophes
// and line ends inside it are printed as blanks. When the capture library
// cannot list the devices, one line goes to standard error and the exit
// status is 1.
#include <net/if.h>
#include <net/if_arp.h>
#include <pcap.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

class TSocket {
public:
    TSocket() : m_Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~TSocket() {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

// The adapter's Ethernet address as text; nullopt when it has none.
std::optional<std::string> EthernetAddress(const TSocket& socket, const char* name) {
    if (socket.Get() < 0 || std::strlen(name) >= IFNAMSIZ)
        return std::nullopt;
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    if (::ioctl(socket.Get(), SIOCGIFHWADDR, &request) != 0 || request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return std::nullopt;
    const auto* octets = reinterpret_cast<const unsigned char*>(request.ifr_hwaddr.sa_data);
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", octets[0], octets[1], octets[2], octets[3],
                  octets[4], octets[5]);
    return std::string(text);
}

std::string PrintableDescription(const char* description) {
    std::string text = description != nullptr && description[0] != '\0' ? description : "No description available";
    for (char& c : text) {
        if (c == '\'' || c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    return text;
}

}  // namespace

int main() {
    char error[PCAP_ERRBUF_SIZE] = {};
    pcap_if_t* devices = nullptr;
    if (pcap_findalldevs(&devices, error) != 0) {
        std::fprintf(stderr, "pcapdevs: cannot list the capture devices: %s\n", error);
        return 1;
    }
    const TSocket socket;
    int number = 0;
    for (const pcap_if_t* device = devices; device != nullptr; device = device->next) {
        if ((device->flags & PCAP_IF_LOOPBACK) != 0 || device->name == nullptr)
            continue;
        const auto mac = EthernetAddress(socket, device->name);
        if (!mac)
            continue;
        std::printf("%d %s %s '%s'\n", ++number, mac->c_str(), device->name,
                    PrintableDescription(device->description).c_str());
    }
    pcap_freealldevs(devices);
    return 0;
}
