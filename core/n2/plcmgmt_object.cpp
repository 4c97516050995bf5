#include "n2/plcmgmt_object.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "n2/channel_mon_fragment_layer.h"
#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/key_derivation.h"
#include "n2/log.h"
#include "n2/mac_address.h"
#include "n2/protocol_stack.h"
#include "n2/raw_device.h"
#include "n2/singleton.h"

namespace {

// An interface's address text as listed, up to a line feed if it has one.
std::string MacTextOf(const t_NIC& nic) {
    return nic.mac.substr(0, nic.mac.find('\n'));
}

}  // namespace

PlcmgmtObject* PlcmgmtObject::instance = nullptr;

namespace {

// Who uses the driver object: the gate between the calls of the C interface
// and Close. Building happens under the mutex, destroying outside it but
// only while no one holds a use and new holders wait.
struct TDriverObjectGate {
    std::mutex Mutex;
    std::condition_variable Changed;
    unsigned int Users = 0;
    bool IsClosing = false;
};

TDriverObjectGate& Gate() {
    static TDriverObjectGate gate;
    return gate;
}

// Uses this thread holds: a nested use must not wait for a Close that
// waits for the outer one.
thread_local unsigned int t_UsesHeld = 0;

}  // namespace

PlcmgmtObject* PlcmgmtObject::GetInstance(const char* adapter) {
    return TSingletonAccess::GetOrCreateThrowing(instance, adapter);
}

void PlcmgmtObject::Destroy() {
    TSingletonAccess::Destroy(instance);
}

void PlcmgmtObject::Close() {
    // From a callback Close would wait for the thread it runs on.
    if (TL2Layer::IsDispatchingOnThisThread()) {
        PLCMGMT_TRACE("PlcmgmtObject::%s() refused inside a subscriber callback", __func__);
        return;
    }
    TDriverObjectGate& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.Mutex);
    gate.Changed.wait(lock, [&] { return !gate.IsClosing; });
    gate.IsClosing = true;
    // The object cannot go away meanwhile: only a Close destroys it.
    if (instance != nullptr && instance->m_L2Layer != nullptr)
        instance->m_L2Layer->AbortTransactions();
    gate.Changed.wait(lock, [&] { return gate.Users == 0; });
    // Destroying joins the receive thread; a callback on it may want the
    // gate (to unsubscribe) and must find it unlocked.
    lock.unlock();
    Destroy();
    DestroyLayers();
    lock.lock();
    gate.IsClosing = false;
    gate.Changed.notify_all();
}

void TDriverObjectUse::WaitForClose(std::unique_lock<std::mutex>& lock) {
    TDriverObjectGate& gate = Gate();
    if (t_UsesHeld == 0) {
        if (gate.IsClosing && TL2Layer::IsDispatchingOnThisThread())
            throw TDriverObjectClosing();
        gate.Changed.wait(lock, [&] { return !gate.IsClosing; });
    }
}

TDriverObjectUse::TDriverObjectUse(TExistingOnly) {
    TDriverObjectGate& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.Mutex);
    WaitForClose(lock);
    m_Object = PlcmgmtObject::instance;
    ++gate.Users;
    ++t_UsesHeld;
}

TDriverObjectUse::TDriverObjectUse(const char* adapter) {
    TDriverObjectGate& gate = Gate();
    std::unique_lock<std::mutex> lock(gate.Mutex);
    WaitForClose(lock);
    try {
        m_Object = PlcmgmtObject::GetInstance(adapter);
    } catch (...) {
        // Building stopped half-way: what was built must not stay for the
        // next attempt. No one else holds a use of an object that does not
        // exist yet.
        PlcmgmtObject::Destroy();
        PlcmgmtObject::DestroyLayers();
        throw;
    }
    ++gate.Users;
    ++t_UsesHeld;
}

TDriverObjectUse::~TDriverObjectUse() {
    TDriverObjectGate& gate = Gate();
    std::lock_guard<std::mutex> lock(gate.Mutex);
    --gate.Users;
    --t_UsesHeld;
    gate.Changed.notify_all();
}

PlcmgmtObject::PlcmgmtObject(const char* adapter) {
    PLCMGMT_TRACE("Ctor %s\n", "PlcmgmtObject");
    CreateStack(adapter);
    if (!IsAdapterGiven())
        findNICs();
}

PlcmgmtObject::~PlcmgmtObject() {
    PLCMGMT_TRACE("Dtor %s\n", "~PlcmgmtObject");
    DestroyStack();
}

void PlcmgmtObject::CreateStack(const char* adapter) {
    if (adapter != nullptr && adapter[0] != '\0') {
        // Longer names are cut to the room there is; no Linux interface name
        // comes near it.
        std::strncpy(m_AdapterName, adapter, ADAPTER_NAME_SIZE - 1);
        m_AdapterName[ADAPTER_NAME_SIZE - 1] = '\0';
        m_AdapterGiven = 1;
        DestroyStack();
    }
    m_Stack = TProtocolStack::GetInstance();
    m_RawDevice = TRawDevice::GetInstance(adapter);
    m_FragmentationLayer = TFragmentationLayer::GetInstance();
    m_ChannelMonFragmentLayer = TChannelMonFragmentLayer::GetInstance();
    m_EncryptionLayer = TEncryptionLayer::GetInstance();
    m_L2Layer = TL2Layer::GetInstance();

    m_Stack->Add_Layer(m_RawDevice, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(m_FragmentationLayer, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(m_ChannelMonFragmentLayer, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(m_EncryptionLayer, TProtocolStack::ON_TOP, nullptr);
    m_Stack->Add_Layer(m_L2Layer, TProtocolStack::ON_TOP, nullptr);

    // Channel-monitor and core-dump indications come from any station as far
    // as the raw device is concerned; the stack takes them only from the
    // stations this object was opened towards (OpenComm). A flood from
    // elsewhere then never reaches the receive queue or a subscriber.
    m_FragmentationLayer->RestrictIndicationSources();

    m_RawDevice->StartCaptures();
}

void PlcmgmtObject::DestroyLayers() {
    // From the wire upwards: the capture threads end first, then the
    // receive thread that hands their packets to the layers above.
    TRawDevice::Destroy();
    TFragmentationLayer::Destroy();
    TChannelMonFragmentLayer::Destroy();
    TEncryptionLayer::Destroy();
    TL2Layer::Destroy();
    TProtocolStack::Destroy();
}

void PlcmgmtObject::DestroyStack() {
    DestroyLayers();
    m_RawDevice = nullptr;
    m_FragmentationLayer = nullptr;
    m_ChannelMonFragmentLayer = nullptr;
    m_EncryptionLayer = nullptr;
    m_L2Layer = nullptr;
    m_Stack = nullptr;
}

std::string PlcmgmtObject::toUpper(const char* text) {
    std::string result = text != nullptr ? text : "";
    for (char& c : result)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

bool PlcmgmtObject::OpenComm(const char* adapter, const char* dst, const char* dpw, bool legacy) {
    PLCMGMT_TRACE("%s() dst: %s\n", "OpenComm", dst != nullptr ? dst : "");
    // Everything is checked before the keys or the station change, so that
    // a refused open leaves the session working as it was. The short form
    // "0:1F:84:10:0:1" is refused, not guessed at: read by fixed positions it
    // would address another station.
    unsigned char station[kMacOctets];
    if (adapter == nullptr || dpw == nullptr || !ParseMacText(dst, station))
        return false;
    // Longer passwords cannot be stretched into a key (see
    // kMaxKeyPasswordOctets); they are counted without being copied.
    const size_t passwordLength = strnlen(dpw, kMaxKeyPasswordOctets + 1);
    if (passwordLength > kMaxKeyPasswordOctets) {
        PLCMGMT_TRACE("%s() device password of more than %u characters refused\n", "OpenComm",
                      kMaxKeyPasswordOctets);
        return false;
    }
    std::string password(dpw, passwordLength);
    const TScopedWipe wipePassword(password);
    if (!m_EncryptionLayer->SetDPW(password, legacy))
        return false;
    m_FragmentationLayer->AddKnownStation(station);
    // The raw device gets our own text of the parsed address.
    m_RawDevice->Start(adapter, FormatMacText(station).c_str());
    return true;
}

bool PlcmgmtObject::setL2Endpoint(const char* dst, const char* dpw, bool legacy) {
    if (dst == nullptr || dpw == nullptr || !IsAdapterGiven())
        return false;
    return OpenComm(m_AdapterName, dst, dpw, legacy);
}

bool PlcmgmtObject::setL2EndpointByMAC(const char* mac, const char* dst, const char* dpw, bool legacy) {
    if (mac == nullptr || dst == nullptr || dpw == nullptr)
        return false;
    const std::string wanted = toUpper(mac);
    for (const t_NIC& nic : NICVector)
        if (MacTextOf(nic) == wanted)
            return OpenComm(nic.name.c_str(), dst, dpw, legacy);
    return false;
}

bool PlcmgmtObject::setL2EndpointByDevicename(const char* name, const char* dst, const char* dpw, bool legacy) {
    if (name == nullptr || dst == nullptr || dpw == nullptr)
        return false;
    for (const t_NIC& nic : NICVector)
        if (nic.name == name)
            return OpenComm(name, dst, dpw, legacy);
    return false;
}

bool PlcmgmtObject::GetMACByDevicename(const char* name, unsigned char len, unsigned char* out) {
    if (name == nullptr || out == nullptr || len != TRawDevice::MAC_ADDR_SIZE)
        return false;
    if (IsAdapterGiven()) {
        m_RawDevice->GetIfaceMAC(out);
        return true;
    }
    // A name that no interface has is a failure: callers go on with the
    // address they get only when the result is true.
    bool isWritten = false;
    for (const t_NIC& nic : NICVector) {
        if (nic.name != name)
            continue;
        if (nic.mac.empty())
            return false;
        ConvertMacTextAtPositions(nic.mac.c_str(), out);
        isWritten = true;
    }
    return isWritten;
}

void PlcmgmtObject::Subscribe(TL2Layer::TIndicationCallback callback, unsigned short mmtype) {
    m_L2Layer->Subscribe(callback, mmtype);
}

void PlcmgmtObject::Unsubscribe(TL2Layer::TIndicationCallback callback) {
    m_L2Layer->Unsubscribe(callback);
}

void PlcmgmtObject::SubscribeRich(TL2Layer::TRichIndicationCallback callback) {
    m_L2Layer->SubscribeRich(callback);
}

void PlcmgmtObject::UnsubscribeRich(TL2Layer::TRichIndicationCallback callback) {
    m_L2Layer->UnsubscribeRich(callback);
}

bool PlcmgmtObject::ExecTransaction(TTxPacket& request, TRxPacket& response) {
    request.MMV(MMV_used);
    m_Stack->Handle_Transmit(request);
    return m_L2Layer->Get_Response_Message(response);
}

bool ExecTransaction(TTxPacket& request, TRxPacket& response) {
    return TDriverObjectUse()->ExecTransaction(request, response);
}

void Subscribe(TL2Layer::TIndicationCallback callback, unsigned short mmtype) {
    TDriverObjectUse()->Subscribe(callback, mmtype);
}

void Unsubscribe(TL2Layer::TIndicationCallback callback) {
    TDriverObjectUse()->Unsubscribe(callback);
}

void SubscribeRich(TL2Layer::TRichIndicationCallback callback) {
    TDriverObjectUse()->SubscribeRich(callback);
}

void UnsubscribeRich(TL2Layer::TRichIndicationCallback callback) {
    TDriverObjectUse()->UnsubscribeRich(callback);
}
