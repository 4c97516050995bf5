// The checksum and key part of the C interface: the stack's CRC-32 and key
// derivations behind the length rules of the interface.
#include <cstring>
#include <exception>
#include <string>

#include "n2/crc32.h"
#include "n2/key_derivation.h"
#include "plcmgmt/session.h"

namespace {

// Lengths the library interface accepts for its two password keys.
constexpr size_t kMinNetworkPasswordChars = 8;
constexpr size_t kMinDevicePasswordChars = 16;
constexpr size_t kMaxPasswordChars = kMaxKeyPasswordOctets;

// The record of plcmgmt_GenerateDPW: a length byte, then the text area.
constexpr size_t kDpwRecordTextOctets = 64;

// ASCII only: the result must not depend on the process locale.
char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The key of a password whose length the interface accepts: 1 with the key
// written, else 0 with key untouched.
int GeneratePasswordKey(const char* password, size_t minChars, bool (*derive)(std::string, unsigned char*),
                        unsigned char* key) {
    if (password == nullptr || key == nullptr)
        return 0;
    const size_t length = strnlen(password, kMaxPasswordChars + 1);
    if (length < minChars || length > kMaxPasswordChars)
        return 0;
    try {
        return derive(std::string(password, length), key) ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

extern "C" {

uint32_t plcmgmt_CRC32(const unsigned char* data, int32_t length) {
    if (data == nullptr || length <= 0)
        return Crc32(nullptr, 0);
    return Crc32(data, static_cast<size_t>(length));
}

int plcmgmt_GenerateNMK(const char* npw, unsigned char* nmk) {
    return GeneratePasswordKey(npw, kMinNetworkPasswordChars, plcmgmt_crypt::GenerateNMK, nmk);
}

int plcmgmt_GenerateDAK(const char* dpw, unsigned char* dak) {
    return GeneratePasswordKey(dpw, kMinDevicePasswordChars, plcmgmt_crypt::GenerateDAK, dak);
}

void plcmgmt_GenerateNID(const unsigned char* nmk, unsigned char level, unsigned char* nid) {
    if (nmk != nullptr && nid != nullptr)
        plcmgmt_crypt::GenerateNID(nmk, level, nid);
}

int plcmgmt_GenerateDPW(const char* text, unsigned char* record) {
    if (text == nullptr || record == nullptr)
        return 0;
    try {
        std::string normalised;
        const TScopedWipe wipeText(normalised);
        normalised.reserve(std::strlen(text));  // growing would free copies unwiped
        for (const char* c = text; *c != '\0'; ++c)
            if (*c != ':')
                normalised.push_back(ToUpperAscii(*c));
        std::string dpw;
        const TScopedWipe wipePassword(dpw);
        if (!plcmgmt_crypt::GenerateDPW(normalised, dpw))
            return 0;
        record[0] = static_cast<unsigned char>(dpw.size());
        std::memset(record + 1, 0, kDpwRecordTextOctets);
        std::memcpy(record + 1, dpw.c_str(), dpw.size() + 1);
        return 1;
    } catch (const std::exception&) {
        return 0;
    }
}

}  // extern "C"
