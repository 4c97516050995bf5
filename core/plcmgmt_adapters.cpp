// The host adapters of the C interface: a C copy of the adapter table
// (NICVector) that the caller owns, and the address of an interface.
#include <cstdlib>
#include <cstring>
#include <string>

#include "c_records.h"
#include "interface_edge.h"
#include "n2/iface_address.h"
#include "n2/log.h"
#include "n2/raw_device.h"
#include "plcmgmt/session.h"

namespace {

char* CopyText(const std::string& text) {
    return CopyCText(text.data(), text.size());
}

// Each address string is copied into its own record, in the order of the adapter's address vector.
net_dev_address* CopyAddresses(const std::vector<std::string>& addresses) {
    TLinkedRecords<net_dev_address> list;
    for (const std::string& address : addresses)
        list.Append().address = CopyText(address);
    return list.Release();
}

// The record holds its own copies of the adapter's texts and addresses, so it needs nothing from
// NICVector after the copy.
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

// The adapter table is scanned again only when it is empty or refresh is exactly 1; any other
// value reuses the table as it stands.
net_dev* plcmgmt_findalldevs(int32_t refresh) {
    return CallFromCInterface("plcmgmt_findalldevs", static_cast<net_dev*>(nullptr), [refresh] {
        if (NICVector.empty() || refresh == 1)
            findNICs();
        TLinkedRecords<net_dev, plcmgmt_freealldevs> list;
        for (const t_NIC& nic : NICVector)
            list.Adopt(CopyAdapter(nic));
        return list.Release();
    });
}

// Frees every adapter's address records and their texts, then its own texts and record; each next
// pointer is read before its record is freed, and null frees nothing.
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

// Returns 1 when the MAC text was written to out, otherwise 0.
int plcmgmt_GetMacAddress(const char* name, char* out) {
    return ReadInterfaceMacText(name, out) ? 1 : 0;
}

}  // extern "C"
