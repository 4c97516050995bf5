// The host adapter list of the C interface: a C copy of the adapter table
// (NICVector) that the caller owns.
#include <cstdlib>
#include <cstring>
#include <string>

#include "interface_edge.h"
#include "n2/log.h"
#include "n2/raw_device.h"
#include "plcmgmt/session.h"

namespace {

// Running out of memory while copying the table ends the process, as it does
// wherever the library allocates records for its callers.
template <typename Record>
Record* AllocateRecord() {
    void* memory = std::calloc(1, sizeof(Record));
    if (memory == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    return static_cast<Record*>(memory);
}

char* CopyText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        PLCMGMT_FATAL("bad_alloc");
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

net_dev_address* CopyAddresses(const std::vector<std::string>& addresses) {
    net_dev_address* head = nullptr;
    net_dev_address** tail = &head;
    for (const std::string& address : addresses) {
        net_dev_address* record = AllocateRecord<net_dev_address>();
        record->address = CopyText(address);
        *tail = record;
        tail = &record->next;
    }
    return head;
}

net_dev* CopyAdapter(const t_NIC& nic) {
    net_dev* record = AllocateRecord<net_dev>();
    record->index = nic.index;
    record->name = CopyText(nic.name);
    record->description = CopyText(nic.description);
    record->mac = CopyText(nic.mac);
    record->addresses = CopyAddresses(nic.addresses);
    return record;
}

}  // namespace

extern "C" {

net_dev* plcmgmt_findalldevs(int32_t refresh) {
    return CallFromCInterface("plcmgmt_findalldevs", static_cast<net_dev*>(nullptr), [refresh] {
        if (NICVector.empty() || refresh == 1)
            findNICs();
        net_dev* head = nullptr;
        net_dev** tail = &head;
        for (const t_NIC& nic : NICVector) {
            *tail = CopyAdapter(nic);
            tail = &(*tail)->next;
        }
        return head;
    });
}

void plcmgmt_freealldevs(net_dev* devs) {
    while (devs != nullptr) {
        net_dev* next = devs->next;
        for (net_dev_address* address = devs->addresses; address != nullptr;) {
            net_dev_address* nextAddress = address->next;
            std::free(address->address);
            std::free(address);
            address = nextAddress;
        }
        std::free(devs->name);
        std::free(devs->description);
        std::free(devs->mac);
        std::free(devs);
        devs = next;
    }
}

}  // extern "C"
