#include "n2/encryption_manager.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using plcmgmt_crypt::TEncryptionManager;
using Bytes = std::vector<unsigned char>;

Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// AES-128-CBC without padding, straight from OpenSSL.
Bytes ReferenceCbc(const Bytes& key, const Bytes& iv, const Bytes& input, bool encrypt) {
    Bytes output(input.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int updated = 0, finished = 0;
    EVP_CipherInit_ex2(context, EVP_aes_128_cbc(), key.data(), iv.data(), encrypt ? 1 : 0, nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_CipherUpdate(context, output.data(), &updated, input.data(), static_cast<int>(input.size()));
    EVP_CipherFinal_ex(context, output.data() + updated, &finished);
    EVP_CIPHER_CTX_free(context);
    return output;
}

const Bytes kIV = FromHex("000102030405060708090a0b0c0d0e0f");
// Two equal blocks: CBC must encrypt them differently, ECB would not.
const Bytes kPlaintext = FromHex(
    "0a0001aabbccddeeff00112233445566"
    "0a0001aabbccddeeff00112233445566"
    "00000000000000000000000000000000");

TEST(EncryptionManagerTest, EncryptsWithTheMessageKeyOfTheDevicePassword) {
    struct Row {
        const char* dpw;
        bool legacy;
        const char* messageKeyHex;  // computed outside the library
    };
    const Row rows[] = {
        {"WQEMTRAZKHBNUVYD", false, "b1fb3513e1da9bb2bc86ced83bcbd51b"},
        {"WQEMTRAZKHBNUVYD", true, "b1fb3513e1da9bb2bc86ced83bcbd51b"},
        // The DAK of this password, dcbaac8b5d1bbd136e6918066f006021, has a
        // zero byte, so the legacy message key hashes only its first 13 bytes.
        {"PASSWORD00000031", false, "1915d514874a3a1e3871a4d8fef0f4fc"},
        {"PASSWORD00000031", true, "c536d8733161c8254b65ea28a44863b9"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dpw << (row.legacy ? " legacy" : ""));
        TEncryptionManager manager(row.dpw, row.legacy);
        const Bytes key = FromHex(row.messageKeyHex);

        Bytes data = kPlaintext;
        const Bytes iv = kIV;
        manager.AesEncrypt(iv.data(), data.data(), data.size());
        EXPECT_EQ(data, ReferenceCbc(key, kIV, kPlaintext, true));
        EXPECT_EQ(iv, kIV);

        manager.AesDecrypt(iv.data(), data.data(), data.size());
        EXPECT_EQ(data, kPlaintext);
    }
}

// A manager serves every message of a session with the same cipher
// contexts: each message must start a chain of its own from its vector,
// whatever went through the context before, in either direction.
TEST(EncryptionManagerTest, EachMessageStartsAFreshChainFromItsVector) {
    const Bytes key = FromHex("b1fb3513e1da9bb2bc86ced83bcbd51b");  // of WQEMTRAZKHBNUVYD
    const Bytes otherIV = FromHex("f0e0d0c0b0a090807060504030201000");
    // No block is zero: whatever a message leaves in a context shows.
    const Bytes message = FromHex(
        "00112233445566778899aabbccddeeff"
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0"
        "8899aabbccddeeff0011223344556677");
    TEncryptionManager manager("WQEMTRAZKHBNUVYD", false);
    struct Step {
        const char* name;
        const Bytes& iv;
        bool encrypt;
        size_t blocks;
    };
    const Step steps[] = {
        {"encrypt", kIV, true, 3},
        {"encrypt the same again", kIV, true, 3},
        {"encrypt under another vector", otherIV, true, 3},
        {"encrypt one block", otherIV, true, 1},
        {"decrypt", kIV, false, 3},
        {"decrypt the same again", kIV, false, 3},
        {"decrypt under another vector", otherIV, false, 3},
        {"decrypt one block", otherIV, false, 1},
        {"encrypt after decrypting", kIV, true, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Bytes input(message.begin(), message.begin() + step.blocks * TEncryptionManager::CIPHER_BLOCK_SIZE);
        Bytes data = input;
        if (step.encrypt)
            manager.AesEncrypt(step.iv.data(), data.data(), data.size());
        else
            manager.AesDecrypt(step.iv.data(), data.data(), data.size());
        EXPECT_EQ(data, ReferenceCbc(key, step.iv, input, step.encrypt));
    }
}

// The caller's thread encrypts while the receive thread decrypts, with the
// same manager.
TEST(EncryptionManagerTest, EncryptsAndDecryptsOnTwoThreadsAtOnce) {
    const Bytes key = FromHex("b1fb3513e1da9bb2bc86ced83bcbd51b");  // of WQEMTRAZKHBNUVYD
    const TEncryptionManager manager("WQEMTRAZKHBNUVYD", false);
    const Bytes ciphertext = ReferenceCbc(key, kIV, kPlaintext, true);
    constexpr int kMessages = 2000;
    int wrongDecryptions = 0;
    std::thread receiver([&] {
        for (int i = 0; i < kMessages; ++i) {
            Bytes data = ciphertext;
            manager.AesDecrypt(kIV.data(), data.data(), data.size());
            wrongDecryptions += data != kPlaintext ? 1 : 0;
        }
    });
    int wrongEncryptions = 0;
    for (int i = 0; i < kMessages; ++i) {
        Bytes data = kPlaintext;
        manager.AesEncrypt(kIV.data(), data.data(), data.size());
        wrongEncryptions += data != ciphertext ? 1 : 0;
    }
    receiver.join();
    EXPECT_EQ(wrongEncryptions, 0);
    EXPECT_EQ(wrongDecryptions, 0);
}

TEST(EncryptionManagerTest, InitialisationVectorsNeverRepeat) {
    // Managers made within the same second must not share their vectors
    // either: the vector secret is random, not seeded from the clock.
    std::set<Bytes> seen;
    for (int managerIndex = 0; managerIndex < 4; ++managerIndex) {
        TEncryptionManager manager("WQEMTRAZKHBNUVYD", false);
        for (int i = 0; i < 64; ++i) {
            Bytes iv(TEncryptionManager::PLC_IV_SIZE);
            manager.GenerateIV(iv.data());
            EXPECT_TRUE(seen.insert(iv).second) << "manager " << managerIndex << " vector " << i;
        }
    }
}

// Padding-sized draws across several refills of the pool: no two alike.
TEST(RandomBytesTest, DrawsNeverRepeat) {
    std::set<Bytes> seen;
    for (int i = 0; i < 1000; ++i) {
        Bytes draw(31);
        plcmgmt_crypt::FillRandomBytes(draw.data(), draw.size());
        EXPECT_TRUE(seen.insert(draw).second) << "draw " << i;
    }
    Bytes large(10000);  // more than one refill at once
    plcmgmt_crypt::FillRandomBytes(large.data(), large.size());
    EXPECT_EQ(seen.count(Bytes(large.begin(), large.begin() + 31)), 0u);
}

// A forked child (the utility starts tools) must not hand out the bytes its
// parent is about to.
TEST(RandomBytesTest, AForkedChildDrawsOtherBytesThanItsParent) {
    Bytes warmUp(16);
    plcmgmt_crypt::FillRandomBytes(warmUp.data(), warmUp.size());  // the pool holds bytes now
    int fromChild[2];
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Bytes draw(32);
        plcmgmt_crypt::FillRandomBytes(draw.data(), draw.size());
        const bool isWritten = write(fromChild[1], draw.data(), draw.size()) == static_cast<ssize_t>(draw.size());
        _exit(isWritten ? 0 : 1);
    }
    close(fromChild[1]);
    Bytes parentDraw(32);
    plcmgmt_crypt::FillRandomBytes(parentDraw.data(), parentDraw.size());
    Bytes childDraw(32);
    EXPECT_EQ(read(fromChild[0], childDraw.data(), childDraw.size()), static_cast<ssize_t>(childDraw.size()));
    close(fromChild[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(childDraw, parentDraw);
}

TEST(EncryptionManagerTest, PasswordsUpToSixtyFourBytesAreUsable) {
    EXPECT_TRUE(TEncryptionManager::IsPasswordUsable(""));
    EXPECT_TRUE(TEncryptionManager::IsPasswordUsable(std::string(64, 'a')));
    EXPECT_FALSE(TEncryptionManager::IsPasswordUsable(std::string(65, 'a')));
}

}  // namespace
