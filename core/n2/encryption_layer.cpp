/*
 * Encrypts the bodies of outgoing version-1 vendor messages and decrypts incoming ones, using the
 * manager SetDPW installs. Transmit encrypts the block-padded body in place under a fresh vector
 * and puts the vector in front. Handle_Receive reads the vector, checks that whole blocks follow,
 * strips the vector and decrypts in place before passing the packet up. The manager sits in a
 * shared pointer behind a mutex, and each packet takes its own copy once, so a password change on
 * another thread cannot swap keys partway through a packet. Without a manager, encrypted traffic
 * is dropped both ways.
 */
#include "n2/encryption_layer.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "n2/key_derivation.h"
#include "n2/log.h"
#include "n2/singleton.h"
#include "n2/wire_reader.h"

using plcmgmt_crypt::TEncryptionManager;

TEncryptionLayer* TEncryptionLayer::m_Instance = nullptr;

namespace {

constexpr unsigned int kIVOctets = TEncryptionManager::PLC_IV_SIZE;
constexpr unsigned int kBlockOctets = TEncryptionManager::CIPHER_BLOCK_SIZE;

}  // namespace

// Only version-1 vendor messages carry the encrypted body.
bool TEncryptionLayer::IsEncryptedForm(const TProtocolPacket& packet) {
    // Decided by EtherType and MMV alone; receiving also consults the message type.
    return packet.MTYPE() == kEtherTypeVendorMme && packet.MMV() == 1;
}

unsigned int TEncryptionLayer::AddedOctets(const TProtocolPacket& packet) {
    // For example, a 64-octet version-1 vendor body leaves Transmit as 80 octets: the 16-octet
    // vector, then the ciphertext.
    return IsEncryptedForm(packet) ? kIVOctets : 0;
}

TEncryptionLayer* TEncryptionLayer::GetInstance() {
    return TSingletonAccess::GetOrCreate(m_Instance);
}

void TEncryptionLayer::Destroy() {
    TSingletonAccess::Destroy(m_Instance);
}

bool TEncryptionLayer::SetDPW(std::string dpw, bool legacy) {
    const TScopedWipe wipePassword(dpw);
    std::shared_ptr<TEncryptionManager> manager;
    // The manager is built before the lock is taken, so the PBKDF1 key derivation never holds up
    // the receive thread's CurrentManager.
    if (TEncryptionManager::IsPasswordUsable(dpw)) {
        try {
            manager = std::make_shared<TEncryptionManager>(dpw, legacy);
        } catch (const std::bad_alloc&) {
            std::printf("bad_alloc: file:'%s' line:'%d'\n", __FILE__, __LINE__);
            std::abort();
        }
    } else {
        PLCMGMT_TRACE("<TEncryptionLayer::%s> device password of %zu characters refused, the limit is %u\n", "SetDPW",
                      dpw.size(), kMaxKeyPasswordOctets);
    }
    // A refused password stores null here, which discards the previous manager.
    std::lock_guard<std::mutex> lock(m_ManagerMutex);
    m_Manager = std::move(manager);
    return m_Manager != nullptr;
}

std::shared_ptr<TEncryptionManager> TEncryptionLayer::CurrentManager() const {
    std::lock_guard<std::mutex> lock(m_ManagerMutex);
    return m_Manager;
}

void TEncryptionLayer::Transmit(TTxPacket& packet) {
    PLCMGMT_ASSERT(Get_Lower_Layer() != nullptr);
    if (IsEncryptedForm(packet)) {
        PLCMGMT_TRACE("<TEncryptionLayer::%s> Encrypted packet\n", "Transmit");
        const std::shared_ptr<TEncryptionManager> manager = CurrentManager();
        if (manager == nullptr) {
            // Lost like a frame on the wire: the L2 layer's time-out ends the
            // transaction.
            PLCMGMT_TRACE("<TEncryptionLayer::%s> no device password set, packet dropped\n", "Transmit");
            return;
        }
        // The L2 layer pads every version-1 body to whole cipher blocks.
        PLCMGMT_ASSERT(packet.size() % kBlockOctets == 0);
        unsigned char iv[kIVOctets];
        // Each call advances the manager's counter, so consecutive packets get different vectors.
        manager->GenerateIV(iv);
        manager->AesEncrypt(iv, packet.ptr(0), packet.size());
        // The vector is prepended after encryption, so it travels in clear ahead of the
        // ciphertext.
        packet.Add_Header(TOctetStream(iv, kIVOctets));
    }
    Get_Lower_Layer()->Transmit(packet);
}

void TEncryptionLayer::Handle_Receive(TRxPacket& packet) {
    PLCMGMT_TRACE("<TEncryptionLayer::%s>\n", "Handle_Receive");
    if (!packet.HasMMTYPE()) {
        PLCMGMT_TRACE("<TEncryptionLayer::%s> packet without MMTYPE dropped\n", "Handle_Receive");
        return;
    }
    if (IsEncryptedForm(packet) && !MessageTypeOf(packet.MMTYPE()).isAlwaysClear) {
        const std::shared_ptr<TEncryptionManager> manager = CurrentManager();
        if (manager == nullptr) {
            PLCMGMT_TRACE("<TEncryptionLayer::%s> no device password set, encrypted packet %.4x dropped\n",
                          "Handle_Receive", packet.MMTYPE());
            return;
        }
        TWireReader reader(packet);
        unsigned char iv[kIVOctets];
        reader.ReadBytes(iv, kIVOctets);
        // At least one whole block after the vector: anything else was cut or
        // forged and would make the cipher run past the body.
        const size_t cipherOctets = reader.Remaining();
        // For example, 16 + 40 octets is dropped because 40 is not whole blocks, and a lone
        // 16-octet vector is dropped too.
        if (!reader.Ok() || cipherOctets == 0 || cipherOctets % kBlockOctets != 0) {
            PLCMGMT_TRACE(
                "<TEncryptionLayer::%s> encrypted body of %u bytes dropped: not a %u-byte vector and "
                "whole %u-byte blocks\n",
                "Handle_Receive", packet.size(), kIVOctets, kBlockOctets);
            return;
        }
        // ReadBytes only copied the vector; removing it makes ptr(0) the first ciphertext block.
        packet.Extract_Header(kIVOctets);
        manager->AesDecrypt(iv, packet.ptr(0), packet.size());
    }
    // With no upper layer the packet ends here, decrypted or not, without a trace.
    if (Get_Upper_Layer() != nullptr)
        Get_Upper_Layer()->Handle_Receive(packet);
}
