#include "upgrade/upgrade_image.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "n2/log.h"
#include "upgrade/upgrade_transfer.h"

namespace {

constexpr size_t kBlockOctets = PLCMGMT_UPGRADE_BLOCK_OCTETS;
// Block numbers are 16 bits wide and start at 1: an image needing more
// blocks than that would wrap onto its first blocks at the adapter.
constexpr size_t kMaxBlocks = 0xFFFF;

std::atomic<plcmgmt_upgrade_progress_fn> g_Progress{nullptr};

void ReportProgress(const char* displayName, uint32_t blocksSent, uint32_t blocksTotal) {
    if (plcmgmt_upgrade_progress_fn progress = g_Progress.load())
        progress(displayName, blocksSent, blocksTotal);
}

struct TFileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// The whole file, or false when it cannot be found, opened or read whole.
bool ReadWholeFile(const char* path, size_t sizeOctets, std::vector<uint8_t>& bytes) {
    std::unique_ptr<FILE, TFileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    bytes.resize(sizeOctets);
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

}  // namespace

bool LoadImageFile(const char* path, const char* kindName, const char* displayName, const TImageLoadPlan& plan,
                   tS_UpgradeErrorInfo* error) {
    struct stat status {};
    if (stat(path, &status) != 0) {
        SetUpgradeError(error, 1, "File not found");
        return false;
    }
    const auto sizeOctets = static_cast<size_t>(status.st_size);
    const size_t fullBlocks = sizeOctets / kBlockOctets;
    const size_t restOctets = sizeOctets % kBlockOctets;
    // Refused before it is read: buffering a file that cannot be sent anyway
    // could only exhaust memory.
    if (fullBlocks + 1 > kMaxBlocks) {
        PLCMGMT_TRACE("upgrade: %s needs %zu blocks, at most %zu can be numbered", path, fullBlocks + 1, kMaxBlocks);
        SetUpgradeError(error, 1, "File too large");
        return false;
    }
    std::vector<uint8_t> image;
    if (!ReadWholeFile(path, sizeOctets, image)) {
        SetUpgradeError(error, 1, "File not found");
        return false;
    }

    const int percentage = plan.percentage;
    const size_t blocksToSend = percentage == 0 ? fullBlocks : fullBlocks * static_cast<size_t>(percentage) / 100;
    const bool sendsLastBlock = percentage != 0 && (restOctets != 0 || plan.sendEmptyLastBlock);
    const auto blocksTotal = static_cast<uint32_t>(blocksToSend + (sendsLastBlock ? 1 : 0));

    if (!FwUpgradeStart(kindName, error))
        return false;
    ReportProgress(displayName, 0, blocksTotal);
    for (size_t i = 0; i < blocksToSend; ++i) {
        const auto blockNumber = static_cast<uint16_t>(i + 1);
        if (!FwSendBlockOfData(image.data() + i * kBlockOctets, blockNumber, kBlockOctets, error))
            return false;
        ReportProgress(displayName, blockNumber, blocksTotal);
    }
    if (percentage == 0)
        return false;
    if (!sendsLastBlock)
        return true;
    // Behind a share of the full blocks the last block still has the size of
    // the file's partial rest but is taken from where sending stopped: the
    // adapter is to see a truncated image.
    const auto lastNumber = static_cast<uint16_t>(blocksToSend + 1);
    const uint8_t* rest = image.data() + blocksToSend * kBlockOctets;
    if (!FwSendBlockOfData(rest, lastNumber, static_cast<uint16_t>(restOctets), error))
        return false;
    ReportProgress(displayName, blocksTotal, blocksTotal);
    return true;
}

void plcmgmt_set_upgrade_progress_callback(plcmgmt_upgrade_progress_fn callback) {
    g_Progress.store(callback);
}
