#pragma once

#include <mutex>
#include <stdexcept>
#include <string>

#include "n2/export.h"
#include "n2/l2_layer.h"
#include "n2/protocol_packet.h"
#include "n2/uncopyable.h"

class TProtocolStack;
class TRawDevice;
class TFragmentationLayer;
class TChannelMonFragmentLayer;
class TEncryptionLayer;

// The library's driver object: builds the stack (from the wire upwards: raw
// device, fragmentation, channel-monitor reassembly, encryption, L2), opens
// communication with one adapter and one station, and runs transactions.
// One per process. The C interface reaches it only through TDriverObjectUse,
// so that Close, from any thread, never destroys it under a call in progress.
class PLCMGMT_API PlcmgmtObject : private Uncopyable {
public:
    // Room for a capture device name and its terminating NUL.
    static const unsigned int ADAPTER_NAME_SIZE = 512;

    // The driver object, built on first call: for the named capture device
    // only, or, when adapter is null or empty, for every usable interface
    // (the interface list is scanned then). Later calls ignore adapter.
    // An allocation failure reaches the caller as std::bad_alloc.
    static PlcmgmtObject* GetInstance(const char* adapter);
    // Destroys the object and every layer, joining the library's threads.
    // Safe twice. Only for a thread that knows no other one uses the object;
    // the C interface calls Close.
    static void Destroy();
    // Destroy for callers on any thread: the transaction in progress, if
    // any, ends at once as failed; calls that use the object (holders of a
    // TDriverObjectUse) are waited for, and new ones wait until Close is
    // done (they then build a new object). A subscriber callback that is
    // running is waited for too: it must return. Must not be called from a
    // callback. Safe twice and from several threads at once.
    static void Close();

    // Destroys every layer of the stack there is, in teardown order; also
    // those a driver object left behind when building it failed half-way.
    static void DestroyLayers();

    // A copy of text with only the letters a to f upper-cased ("" for null).
    static std::string toUpper(const char* text);

    // Selects adapter and the station dst ("AA:BB:CC:DD:EE:FF", either case)
    // and derives the keys of the device password dpw. False, with nothing
    // changed, when dst is not that full form, dpw is longer than 64
    // characters or an argument is null. An adapter that cannot be opened is
    // not reported: the transactions then time out.
    bool OpenComm(const char* adapter, const char* dst, const char* dpw, bool legacy);
    // OpenComm on the adapter the object was built for; false if none was.
    bool setL2Endpoint(const char* dst, const char* dpw, bool legacy);
    // OpenComm on the first interface whose address text equals mac (the
    // letters a to f of mac compared as upper case); false if none does.
    bool setL2EndpointByMAC(const char* mac, const char* dst, const char* dpw, bool legacy);
    // OpenComm on the interface with exactly this capture device name.
    bool setL2EndpointByDevicename(const char* name, const char* dst, const char* dpw, bool legacy);
    // Writes the 6-byte address of the named interface to out (len must be
    // 6). On an object built for one adapter that adapter's address is
    // written whatever the name. False, with out untouched, on bad arguments,
    // an unknown name or an interface without address.
    bool GetMACByDevicename(const char* name, unsigned char len, unsigned char* out);

    void Subscribe(TL2Layer::TIndicationCallback callback, unsigned short mmtype);
    void Unsubscribe(TL2Layer::TIndicationCallback callback);
    void SubscribeRich(TL2Layer::TRichIndicationCallback callback);
    void UnsubscribeRich(TL2Layer::TRichIndicationCallback callback);

    // Sends request with the process-wide MMV_used (whatever MMV it carried)
    // and waits for its confirmation. True with the confirmation, or the
    // adapter's error confirmation (MMTYPE 0xA069), in response; false when
    // none arrived within the request's attempts.
    bool ExecTransaction(TTxPacket& request, TRxPacket& response);

    bool IsAdapterGiven() const { return m_AdapterGiven != 0; }
    const char* AdapterName() const { return m_AdapterName; }
    TRawDevice* RawDevice() const { return m_RawDevice; }

private:
    explicit PlcmgmtObject(const char* adapter);
    ~PlcmgmtObject();
    friend class TSingletonAccess;
    friend class TDriverObjectUse;

    void CreateStack(const char* adapter);
    void DestroyStack();

    char m_AdapterName[ADAPTER_NAME_SIZE] = {};
    unsigned char m_AdapterGiven = 0;
    TProtocolStack* m_Stack = nullptr;
    TRawDevice* m_RawDevice = nullptr;
    TFragmentationLayer* m_FragmentationLayer = nullptr;
    TChannelMonFragmentLayer* m_ChannelMonFragmentLayer = nullptr;
    TEncryptionLayer* m_EncryptionLayer = nullptr;
    TL2Layer* m_L2Layer = nullptr;

    static PlcmgmtObject* instance;
};

// Holds the driver object in use for one call of the C interface, building
// it first (as PlcmgmtObject::GetInstance(adapter) does) when there is none.
// PlcmgmtObject::Close waits until every holder has let go. A thread may
// hold several at once (a command inside an open call). On the thread that
// runs subscriber callbacks, while a Close is in progress, the constructor
// throws TDriverObjectClosing instead of waiting: Close may be joining that
// very thread. Building failures (std::bad_alloc, thread start-up) are
// thrown after every layer built so far has been destroyed again.
class TDriverObjectUse : private Uncopyable {
public:
    explicit TDriverObjectUse(const char* adapter = nullptr);
    // Holds the driver object only when there is one (Get() is null
    // otherwise); never builds it.
    struct TExistingOnly {};
    explicit TDriverObjectUse(TExistingOnly);
    ~TDriverObjectUse();

    PlcmgmtObject* Get() const { return m_Object; }
    PlcmgmtObject* operator->() const { return m_Object; }

private:
    // Waits for a Close in progress (see above); the gate's mutex is held.
    static void WaitForClose(std::unique_lock<std::mutex>& lock);

    PlcmgmtObject* m_Object = nullptr;
};

struct TDriverObjectClosing : std::runtime_error {
    TDriverObjectClosing() : std::runtime_error("the driver object is being closed") {}
};

// The commands' way to the L2 layer, each through a TDriverObjectUse.
PLCMGMT_API bool ExecTransaction(TTxPacket& request, TRxPacket& response);
PLCMGMT_API void Subscribe(TL2Layer::TIndicationCallback callback, unsigned short mmtype);
PLCMGMT_API void Unsubscribe(TL2Layer::TIndicationCallback callback);
PLCMGMT_API void SubscribeRich(TL2Layer::TRichIndicationCallback callback);
PLCMGMT_API void UnsubscribeRich(TL2Layer::TRichIndicationCallback callback);
