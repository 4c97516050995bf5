#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "n2/encryption_manager.h"
#include "n2/export.h"
#include "n2/protocol_layer.h"

// Encrypts the bodies of version-1 vendor messages on their way down and
// decrypts them on their way up. The encrypted body is a 16-byte
// initialisation vector in clear followed by AES-128-CBC ciphertext whose
// length is a multiple of 16; the plaintext's length, CRC and padding are the
// L2 layer's business. The message types marked always clear (channel-monitor
// indications) are passed up as they came, whatever their MMV.
class PLCMGMT_API TEncryptionLayer : public IProtocolLayer {
public:
    static TEncryptionLayer* GetInstance();
    static void Destroy();

    // Replaces the key material with keys derived from the device password
    // (legacy: the derivation of older adapters). A password longer than
    // kMaxKeyPasswordOctets is refused: the old keys are discarded all the
    // same, encrypted traffic is dropped until the next call, and the result
    // is false.
    bool SetDPW(std::string dpw, bool legacy);

    void Transmit(TTxPacket& packet) override;
    void Handle_Receive(TRxPacket& packet) override;

    // True for the packets this layer encrypts and decrypts: version-1
    // vendor messages.
    static bool IsEncryptedForm(const TProtocolPacket& packet);
    // Octets Transmit puts in front of packet: the initialisation vector of
    // the encrypted form, nothing otherwise.
    static unsigned int AddedOctets(const TProtocolPacket& packet);

private:
    TEncryptionLayer() = default;
    ~TEncryptionLayer() override = default;
    friend class TSingletonAccess;

    std::shared_ptr<plcmgmt_crypt::TEncryptionManager> CurrentManager() const;

    // SetDPW runs on the caller's thread while the receive thread may be
    // decrypting: each side works on its own reference to the manager, so a
    // replaced manager lives until the last packet that uses it is done.
    mutable std::mutex m_ManagerMutex;
    std::shared_ptr<plcmgmt_crypt::TEncryptionManager> m_Manager;

    static TEncryptionLayer* m_Instance;
};
