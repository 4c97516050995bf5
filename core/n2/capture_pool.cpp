#include "n2/capture_pool.h"

#include <linux/sockios.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <pcap.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <utility>

#include "n2/log.h"

namespace {

// Where a capture receives: its network namespace (the inode of the
// namespace file) and the index of the interface it is bound to.
struct TCaptureSite {
    dev_t namespaceDevice = 0;
    ino_t namespaceInode = 0;
    int interfaceIndex = 0;

    bool operator==(const TCaptureSite& other) const {
        return namespaceDevice == other.namespaceDevice && namespaceInode == other.namespaceInode &&
               interfaceIndex == other.interfaceIndex;
    }
};

struct TKeptCapture {
    std::string name;
    TCaptureSite site;
    TCaptureHandle handle;
};

// The kept captures, oldest first.
struct TPool {
    std::mutex lock;
    std::deque<TKeptCapture> captures;
};

TPool& Pool() {
    // Never destroyed: at exit the kernel closes the sockets, and a
    // destructor would make every exit wait for the grace periods.
    static TPool* pool = new TPool;
    return *pool;
}

// The site the capture's socket is in; false when it cannot be read.
bool SiteOfCapture(pcap_t* handle, TCaptureSite* site) {
    const int fd = pcap_get_selectable_fd(handle);
    if (fd < 0)
        return false;
    sockaddr_ll bound{};
    socklen_t length = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || bound.sll_ifindex == 0)
        return false;
    const int namespaceFd = ioctl(fd, SIOCGSKNS);
    if (namespaceFd < 0)
        return false;
    struct stat status{};
    const bool isRead = fstat(namespaceFd, &status) == 0;
    close(namespaceFd);
    if (!isRead)
        return false;
    *site = {status.st_dev, status.st_ino, bound.sll_ifindex};
    return true;
}

// The site a new capture on the interface called name would have, seen from
// the calling thread; false when there is no such interface.
bool SiteOfInterface(const std::string& name, TCaptureSite* site) {
    struct stat status{};
    if (stat("/proc/thread-self/ns/net", &status) != 0)
        return false;
    const unsigned int index = if_nametoindex(name.c_str());
    if (index == 0)
        return false;
    *site = {status.st_dev, status.st_ino, static_cast<int>(index)};
    return true;
}

// True when the capture's socket has seen no error (an interface that went
// down or away leaves one), clearing what it reads.
bool HasNoPendingError(pcap_t* handle) {
    const int fd = pcap_get_selectable_fd(handle);
    int error = 0;
    socklen_t length = sizeof error;
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool InstallProgram(pcap_t* handle, unsigned int acceptedOctets) {
    bpf_insn verdict = {static_cast<unsigned short>(BPF_RET | BPF_K), 0, 0, acceptedOctets};
    bpf_program program{1, &verdict};
    return pcap_setfilter(handle, &program) == 0;
}

void DiscardFrame(unsigned char*, const pcap_pkthdr*, const unsigned char*) {}

// Stops the capture taking frames and drops those it holds.
bool Quiesce(pcap_t* handle) {
    char errorText[PCAP_ERRBUF_SIZE] = "";
    if (!InstallProgram(handle, 0) || pcap_setnonblock(handle, 1, errorText) != 0)
        return false;
    int read = 0;
    while ((read = pcap_dispatch(handle, -1, DiscardFrame, nullptr)) > 0) {
    }
    return read == 0 && pcap_setnonblock(handle, 0, errorText) == 0;
}

// Frames up to this length pass a capture that was handed out again, as on
// a fresh one.
constexpr unsigned int kWholeFrame = 262144;

}  // namespace

TCaptureHandle TCapturePool::Take(const std::string& name) {
    TCaptureSite wanted;
    if (!SiteOfInterface(name, &wanted))
        return nullptr;
    TCaptureHandle taken;
    {
        TPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.lock);
        for (auto kept = pool.captures.begin(); kept != pool.captures.end(); ++kept) {
            if (kept->name == name && kept->site == wanted) {
                taken = std::move(kept->handle);
                pool.captures.erase(kept);
                break;
            }
        }
    }
    // A capture that does not come back whole is closed here (the handle
    // goes out of scope); the caller opens a fresh one.
    if (!taken || !HasNoPendingError(taken.get()) || !InstallProgram(taken.get(), kWholeFrame))
        return nullptr;
    return taken;
}

void TCapturePool::Keep(const std::string& name, TCaptureHandle handle) {
    if (!handle)
        return;
    TKeptCapture kept{name, {}, nullptr};
    if (!SiteOfCapture(handle.get(), &kept.site) || !Quiesce(handle.get())) {
        PLCMGMT_TRACE("TCapturePool::%s() %s: closed, not kept", "Keep", name.c_str());
        return;
    }
    kept.handle = std::move(handle);
    // Closed outside the lock: each close waits for the kernel.
    std::deque<TKeptCapture> closing;
    {
        TPool& pool = Pool();
        std::lock_guard<std::mutex> lock(pool.lock);
        // Captures whose interface went away since are of no further use;
        // they would keep its namespace alive.
        for (auto entry = pool.captures.begin(); entry != pool.captures.end();) {
            if (HasNoPendingError(entry->handle.get())) {
                ++entry;
                continue;
            }
            closing.push_back(std::move(*entry));
            entry = pool.captures.erase(entry);
        }
        pool.captures.push_back(std::move(kept));
        while (pool.captures.size() > MAX_KEPT) {
            closing.push_back(std::move(pool.captures.front()));
            pool.captures.pop_front();
        }
    }
}

size_t TCapturePool::KeptCount() {
    TPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.lock);
    return pool.captures.size();
}
