#include "sdram_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>

namespace sdram {

const ConfigFile kSdram16Mb = {
    "sdram16mb.cfg",
    {0x01000000, 0x00142F68, 0x01E1D492, 0x000883D6, 0x00003288, 0x000006DB, 0, 0}};

const ConfigFile kSdram64Mb = {
    "sdram64mb.cfg",
    {0x04000000, 0x00143188, 0x01E1D491, 0x00012BE3, 0x00003089, 0x00000366, 0x00000100, 0}};

namespace {

uint32_t ReadU32Le(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32Le(uint32_t value, unsigned char* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Writes all of data, retrying after interrupted or partial writes.
bool WriteAll(int fd, const unsigned char* data, size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0)
            return false;
        data += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

uint32_t compute_value(const unsigned char* buffer, size_t lengthOctets, uint32_t seed) {
    uint32_t value = seed;
    for (size_t word = 0; word < lengthOctets / 4; ++word)
        value ^= ReadU32Le(buffer + 4 * word);
    return ~value;
}

std::array<unsigned char, 36> EncodeConfigFile(const ConfigBlock& block) {
    std::array<unsigned char, 36> bytes{};
    for (size_t i = 0; i < block.size(); ++i)
        WriteU32Le(block[i], bytes.data() + 4 * i);
    WriteU32Le(compute_value(bytes.data(), 32, 0), bytes.data() + 32);
    return bytes;
}

namespace {

// Opens the file for writing, creating it read-only or truncating it. A file
// without any write permission bit is refused even for a privileged user, who
// would otherwise overwrite the read-only files of an earlier run.
int OpenForWriting(const char* fileName) {
    const int fd = open(fileName, O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    struct stat existing {};
    if (stat(fileName, &existing) != 0 || (existing.st_mode & 0222) == 0)
        return -1;
    return open(fileName, O_WRONLY | O_TRUNC);
}

}  // namespace

WriteResult WriteConfigFile(const ConfigFile& file) {
    const int fd = OpenForWriting(file.fileName);
    if (fd < 0)
        return WriteResult::kNotCreated;
    std::printf("writing %s\n", file.fileName);
    std::fflush(stdout);
    const auto bytes = EncodeConfigFile(file.block);
    WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    return WriteResult::kWritten;
}

}  // namespace sdram
