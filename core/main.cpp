// The session part of the C interface: the driver object's life, the choice
// of host adapter and target adapter, the host adapter's address, and the
// versions. The adapter list is in plcmgmt_adapters.cpp.
#include <pcap.h>

#include "interface_edge.h"
#include "n2/channel_mon_fragment_layer.h"
#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/l2_layer.h"
#include "n2/plcmgmt_object.h"
#include "n2/protocol_stack.h"
#include "n2/raw_device.h"
#include "plcmgmt/session.h"

namespace {

// The library's version as callers compare it; the shared library's file
// version (1.49.18306) says the same.
constexpr uint8_t kVersionMajor = 1;
constexpr uint8_t kVersionMinor = 49;
constexpr uint32_t kVersionBuild = 18306;
// Always zero here; plcmgmt_version copies all four constants unchanged into the caller's
// structure.
constexpr uint8_t kVersionExtra = 0;

// The part the five open functions share: their arguments are checked
// before the driver object is built, so that a refused call builds nothing.
template <typename Select>
unsigned char OpenTarget(const char* function, bool hasAllArguments, Select select) {
    // A refused call answers 0, the same as a failed open, and never reaches CallFromCInterface.
    if (!hasAllArguments) {
        PLCMGMT_TRACE("%s(): an argument is null", function);
        return 0;
    }
    // The typed 0 fixes the result type of the call and serves as its fallback result.
    return CallFromCInterface(
        function, static_cast<unsigned char>(0),
        [&] {
            // The select lambda works on the object this use holds. Its bool becomes 1 or 0, the
            // truth values of the C interface.
            TDriverObjectUse object;
            return static_cast<unsigned char>(select(*object.Get()) ? 1 : 0);
        },
        TOutOfMemory::kFailure);
}

}  // namespace

extern "C" {

// The TDriverObjectUse is a temporary: only the pointer it gives reaches the caller, and null
// comes back if the call fails.
PlcmgmtObject* plcmgmt_ini(void) {
    return CallFromCInterface(
        "plcmgmt_ini", static_cast<PlcmgmtObject*>(nullptr), [] { return TDriverObjectUse().Get(); },
        TOutOfMemory::kFailure);
}

// Like plcmgmt_ini but with a host adapter name; iface goes to TDriverObjectUse without a null
// check here.
PlcmgmtObject* plcmgmt_ini_iface(const char* iface) {
    return CallFromCInterface(
        "plcmgmt_ini_iface", static_cast<PlcmgmtObject*>(nullptr), [iface] { return TDriverObjectUse(iface).Get(); },
        TOutOfMemory::kFailure);
}

// Goes straight to the static PlcmgmtObject::Close; no driver object use is taken first.
void plcmgmt_close(void) {
    CallFromCInterface("plcmgmt_close", [] { PlcmgmtObject::Close(); });
}

// The final argument is false here and true in the _Legacy variant, the only difference between
// the two.
unsigned char plcmgmt_open_by_MAC(const char* host_mac, const char* device_mac, const char* dpw) {
    return OpenTarget("plcmgmt_open_by_MAC", host_mac && device_mac && dpw, [&](PlcmgmtObject& object) {
        return object.setL2EndpointByMAC(host_mac, device_mac, dpw, false);
    });
}

unsigned char plcmgmt_open_by_MAC_Legacy(const char* host_mac, const char* device_mac, const char* dpw) {
    return OpenTarget("plcmgmt_open_by_MAC_Legacy", host_mac && device_mac && dpw, [&](PlcmgmtObject& object) {
        return object.setL2EndpointByMAC(host_mac, device_mac, dpw, true);
    });
}

// Names the host adapter by device name instead of MAC. Like the MAC form, it has a _Legacy twin
// that passes true.
unsigned char plcmgmt_open_by_devicename(const char* device_name, const char* device_mac, const char* dpw) {
    return OpenTarget("plcmgmt_open_by_devicename", device_name && device_mac && dpw, [&](PlcmgmtObject& object) {
        return object.setL2EndpointByDevicename(device_name, device_mac, dpw, false);
    });
}

unsigned char plcmgmt_open_by_devicename_Legacy(const char* device_name, const char* device_mac, const char* dpw) {
    return OpenTarget("plcmgmt_open_by_devicename_Legacy", device_name && device_mac && dpw,
                      [&](PlcmgmtObject& object) {
                          return object.setL2EndpointByDevicename(device_name, device_mac, dpw, true);
                      });
}

// Takes no host adapter argument, only the device MAC and password, and has no legacy form.
unsigned char plcmgmt_open(const char* device_mac, const char* dpw) {
    return OpenTarget("plcmgmt_open", device_mac && dpw,
                      [&](PlcmgmtObject& object) { return object.setL2Endpoint(device_mac, dpw, false); });
}

unsigned char plcmgmt_getMAC_by_devicename(const char* device_name, uint8_t len, uint8_t* out) {
    // len must be exactly TRawDevice::MAC_ADDR_SIZE. A different length or a null pointer returns
    // 0 with no trace and no driver object use.
    if (device_name == nullptr || out == nullptr || len != TRawDevice::MAC_ADDR_SIZE)
        return 0;
    return CallFromCInterface(
        "plcmgmt_getMAC_by_devicename", static_cast<unsigned char>(0),
        [&] {
            TDriverObjectUse object;
            return static_cast<unsigned char>(object->GetMACByDevicename(device_name, len, out) ? 1 : 0);
        },
        TOutOfMemory::kFailure);
}

void plcmgmt_set_mmv(uint8_t mmv) {
    // Any value is stored in the global MMV_used as given, with no range check or lock.
    MMV_used = mmv;
}

plcmgmt_version_info* plcmgmt_version(plcmgmt_version_info* info) {
    // A null info writes nothing and comes back as null.
    if (info != nullptr) {
        info->major = kVersionMajor;
        info->minor = kVersionMinor;
        info->build = kVersionBuild;
        info->extra = kVersionExtra;
    }
    return info;
}

const char* plcmgmt_pcap_version(void) {
    // The string belongs to libpcap; callers read it and must not free it.
    return pcap_lib_version();
}

}  // extern "C"
