/*
 * Exports the upgrade entry points of the C interface: loading one image, loading a parameter
 * configuration for older firmware, upgrading from a crv package, and test entries that send
 * deliberately malformed blocks before a possibly truncated package upgrade. Each entry asserts
 * its pointers and runs its work through CallFromCInterface, passing 0 as its fallback result. A
 * package is opened, extracted into a private temporary directory, checked for at least one known
 * image, and then loaded member by member through LoadKind into LoadImageFile. The malformed
 * blocks go straight to FwUpgradeStart and FwSendBlockOfData.
 */
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "interface_edge.h"
#include "n2/log.h"
#include "plcmgmt/upgrade.h"
#include "upgrade/upgrade_image.h"
#include "upgrade/upgrade_tar.h"
#include "upgrade/upgrade_transfer.h"

namespace {

// Recognisable in a capture; the adapter is to take them as a broken image.
constexpr uint8_t kBadPacketPattern[32] = {
    0xBA, 0xD0, 0xBA, 0xD0, 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0xFF, 0x55, 0xAA, 0x12, 0x34, 0x56, 0x78,
    0x87, 0x65, 0x43, 0x21, 0xAA, 0x55, 0xFF, 0x00, 0xEF, 0xBE, 0xAD, 0xDE, 0xD0, 0xBA, 0xD0, 0xBA,
};
// SendBadPackets sends block number 1 a second time, holding only this many leading bytes of the
// same buffer.
constexpr uint16_t kRepeatedBlockOctets = 100;

// Which members a test entry cuts short, and to what share.
struct TPackageCut {
    // LoadKind refuses kinds below 0, so -1 equals no kind it loads, and a default TPackageCut
    // cuts nothing.
    int kind = -1;
    int percentage = 100;
};

struct TFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Members are extracted into a directory of their own, never into the
// working directory where they could replace, and then delete, the user's
// files of the same name. It goes with everything in it.
class TExtractionDirectory {
public:
    // mkdtemp fills in the X characters in place; if it fails, m_Path stays empty and Exists()
    // reports false.
    TExtractionDirectory() {
        std::string pattern = std::string(P_tmpdir) + "/plcmgmt-package-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TExtractionDirectory() {
        if (m_Path.empty())
            return;
        // The error_code overload keeps the destructor from throwing; a directory that cannot be
        // removed is silently left behind.
        std::error_code ignored;
        std::filesystem::remove_all(m_Path, ignored);
    }
    // Copying is deleted because two copies would both remove the same directory.
    TExtractionDirectory(const TExtractionDirectory&) = delete;
    TExtractionDirectory& operator=(const TExtractionDirectory&) = delete;

    bool Exists() const { return !m_Path.empty(); }
    const std::string& Path() const { return m_Path; }
    std::string File(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Examples: 150 gives 100, -5 gives 0, and 40 stays 40.
int ClampPercentage(int percentage) {
    return percentage < 0 ? 0 : percentage > 100 ? 100 : percentage;
}

bool LoadKind(const char* path, int kind, const char* displayName, int percentage, tS_UpgradeErrorInfo* error) {
    // The text is cleared first, so a message from an earlier call cannot outlive a successful
    // load.
    error->text[0] = '\0';
    // A kind out of range gets the same code and text as a missing file.
    if (kind < 0 || kind > kHighestUpgradeType) {
        SetUpgradeError(error, 1, "File not found");
        return false;
    }
    // Only the share is set; sendEmptyLastBlock keeps its default of true.
    TImageLoadPlan plan;
    plan.percentage = ClampPercentage(percentage);
    return LoadImageFile(path, UpgradeTypeName(kind), displayName, plan, error);
}

bool LoadMember(const TExtractionDirectory& directory, const std::string& name, tE_UpgradeType kind,
                const TPackageCut& cut, tS_UpgradeErrorInfo* error) {
    std::printf("Downloading file '%s'\n", name.c_str());
    // Only members of the cut's kind are shortened: with a cut of {2, 40}, a kind-2 member sends
    // 40 percent of its full blocks and every other member sends 100.
    const int percentage = static_cast<int>(kind) == cut.kind ? cut.percentage : 100;
    return LoadKind(directory.File(name).c_str(), kind, name.c_str(), percentage, error);
}

bool HasKnownImage(const TMemberNames& names) {
    for (const std::string& name : names) {
        tE_UpgradeType kind{};
        if (getFileTypeFromFilename(name.c_str(), &kind))
            return true;
    }
    return false;
}

bool UpgradeFromPackage(const char* path, const TPackageCut& cut, tS_UpgradeErrorInfo* error) {
    std::unique_ptr<FILE, TFileCloser> package(std::fopen(path, "rb"));
    if (!package) {
        SetUpgradeError(error, -4, "Cannot open crv file");
        return false;
    }
    TExtractionDirectory directory;
    TMemberNames names;
    // A failed temporary directory and a failed extraction both report -4, the same code as an
    // unopenable package.
    if (!directory.Exists() || untar(package.get(), path, directory.Path(), names) == 0) {
        SetUpgradeError(error, -4, "Cannot read crv file");
        return false;
    }
    package.reset();
    // A package of nothing we can load is not an upgrade: saying it
    // succeeded would leave the user believing the adapter was updated.
    if (!HasKnownImage(names)) {
        SetUpgradeError(error, -4, "Cannot read crv file: no member is a known image");
        return false;
    }

    // Everything but the main firmware first, in archive order; the main
    // firmware last, so that it starts with the rest already in place.
    for (const std::string& name : names) {
        tE_UpgradeType kind{};
        // Because of short-circuiting, LoadMember runs only for recognised non-main members; the
        // first failure stops the loop and leaves its details in error.
        if (getFileTypeFromFilename(name.c_str(), &kind) && kind != PLCMGMT_UPGRADE_BINIMAGE &&
            !LoadMember(directory, name, kind, cut, error))
            return false;
    }
    // Only the first main-firmware member in archive order is loaded, and its result becomes the
    // package's result.
    for (const std::string& name : names) {
        tE_UpgradeType kind{};
        if (getFileTypeFromFilename(name.c_str(), &kind) && kind == PLCMGMT_UPGRADE_BINIMAGE)
            return LoadMember(directory, name, kind, cut, error);
    }
    // Reached when the package has no main firmware but every other known member has loaded.
    return true;
}

// patternOctets must not exceed the 32 bytes of the pattern; the rest of the block stays zero. The
// result depends on the sign of error->code left by the last call, not on the bool results of the
// sends.
bool SendBadPackets(size_t patternOctets, bool stopAfterFailure, tS_UpgradeErrorInfo* error) {
    *error = tS_UpgradeErrorInfo{};
    uint8_t block[PLCMGMT_UPGRADE_BLOCK_OCTETS] = {};
    std::memcpy(block, kBadPacketPattern, patternOctets);
    const bool started = FwUpgradeStart(UpgradeTypeName(PLCMGMT_UPGRADE_BINIMAGE), error);
    // Without stopAfterFailure, blocks are sent even when the start request failed.
    if (!started && stopAfterFailure)
        return error->code >= 0;
    const bool firstSent = FwSendBlockOfData(block, 1, PLCMGMT_UPGRADE_BLOCK_OCTETS, error);
    if (!firstSent && stopAfterFailure)
        return error->code >= 0;
    FwSendBlockOfData(block, 1, kRepeatedBlockOctets, error);
    return error->code >= 0;
}

unsigned char ToBooleanByte(bool value) {
    return value ? 1 : 0;
}

}  // namespace

unsigned char plcmgmt_upgrade(const char* path, tE_UpgradeType kind, tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(path != nullptr && error != nullptr);
    // The path also serves as the name the progress callback sees.
    return CallFromCInterface("plcmgmt_upgrade", static_cast<unsigned char>(0),
                              [&] { return ToBooleanByte(LoadKind(path, kind, path, 100, error)); });
}

// Unlike plcmgmt_upgrade, this entry checks no kind range and always sends the whole file, but
// omits the empty last block.
unsigned char plcmgmt_upgrade_paramconfig_oldFWversions(const char* path, tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(path != nullptr && error != nullptr);
    return CallFromCInterface("plcmgmt_upgrade_paramconfig_oldFWversions", static_cast<unsigned char>(0), [&] {
        error->text[0] = '\0';
        TImageLoadPlan plan;
        plan.sendEmptyLastBlock = false;
        return ToBooleanByte(
            LoadImageFile(path, UpgradeTypeName(PLCMGMT_UPGRADE_PARAMCONFIG), path, plan, error));
    });
}

unsigned char plcmgmt_upgrade_crv(const char* path, tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(path != nullptr && error != nullptr);
    return CallFromCInterface("plcmgmt_upgrade_crv", static_cast<unsigned char>(0),
                              [&] { return ToBooleanByte(UpgradeFromPackage(path, TPackageCut{}, error)); });
}

unsigned char plcmgmt_upgrade_send_bad_pkt(tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(error != nullptr);
    // The two bad-packet entries differ only in pattern length (16 against 32 bytes) and in
    // whether they stop after the first failure.
    return CallFromCInterface("plcmgmt_upgrade_send_bad_pkt", static_cast<unsigned char>(0),
                              [&] { return ToBooleanByte(SendBadPackets(16, false, error)); });
}

unsigned char plcmgmt_upgrade_send_bad_pkt_tisa(tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(error != nullptr);
    return CallFromCInterface("plcmgmt_upgrade_send_bad_pkt_tisa", static_cast<unsigned char>(0),
                              [&] { return ToBooleanByte(SendBadPackets(32, true, error)); });
}

unsigned char plcmgmt_upgrade_test_crv(const char* path, tE_UpgradeType kind, int percentage,
                                       tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(path != nullptr && error != nullptr);
    return CallFromCInterface("plcmgmt_upgrade_test_crv", static_cast<unsigned char>(0), [&] {
        // The outcome of the bad-packet phase is discarded; only the package upgrade decides the
        // returned value.
        SendBadPackets(16, false, error);
        return ToBooleanByte(UpgradeFromPackage(path, TPackageCut{kind, percentage}, error));
    });
}

unsigned char plcmgmt_upgrade_test_crv_tisa(const char* path, tE_UpgradeType kind, int percentage,
                                            tS_UpgradeErrorInfo* error) {
    PLCMGMT_ASSERT(path != nullptr && error != nullptr);
    return CallFromCInterface("plcmgmt_upgrade_test_crv_tisa", static_cast<unsigned char>(0), [&] {
        SendBadPackets(32, true, error);
        return ToBooleanByte(UpgradeFromPackage(path, TPackageCut{kind, percentage}, error));
    });
}
