/*
 * Reads or writes a single byte of a file at a parsed offset using positioned I/O, after
 * confirming the file is regular and long enough. Each operation opens the file through a small
 * owner that closes it on every return path. Failures come back as text built from errno.
 */
#include "pib_byte.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace standin {

namespace {

// Owns a descriptor from open. A failed open leaves -1, which Get exposes for the caller to test,
// and the destructor then skips the close.
class TFile {
public:
    TFile(const std::string& path, int flags) : m_Fd(::open(path.c_str(), flags | O_CLOEXEC)) {}
    ~TFile() {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    int Get() const { return m_Fd; }

private:
    int m_Fd;
};

std::string SystemError(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// The file must be a regular one that holds the byte at offset.
bool CheckReaches(const TFile& file, const std::string& path, uint32_t offset, std::string& error) {
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = SystemError("cannot examine", path);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    // The offset must be strictly below the size: a 16-byte file accepts offsets 0x0 to 0xF, so a
    // write never extends the file.
    if (static_cast<uint64_t>(info.st_size) <= offset) {
        char limit[64];
        std::snprintf(limit, sizeof limit, " bytes, too short for offset 0x%X", static_cast<unsigned>(offset));
        error = path + " holds " + std::to_string(info.st_size) + limit;
        return false;
    }
    return true;
}

}  // namespace

std::optional<uint32_t> ParseHexOffset(const std::string& text) {
    std::string digits = text;
    // The prefix is stripped only when something follows it, so "0x" alone is kept and then fails
    // the digit check on 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        digits = digits.substr(2);
    // At most eight digits keeps the value within 32 bits, so the loop below cannot overflow:
    // "FFFFFFFF" gives 0xFFFFFFFF.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    uint32_t offset = 0;
    for (char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const uint32_t digit = std::isdigit(static_cast<unsigned char>(c))
                                   ? static_cast<uint32_t>(c - '0')
                                   : static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        offset = offset * 16 + digit;
    }
    return offset;
}

std::optional<uint8_t> ParseByteValue(const std::string& text) {
    // Three digits bound the value to 999 before the range check; "007" is accepted as 7.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

std::optional<uint8_t> ReadFileByte(const std::string& path, uint32_t offset, std::string& error) {
    TFile file(path, O_RDONLY);
    if (file.Get() < 0) {
        error = SystemError("cannot open", path);
        return std::nullopt;
    }
    if (!CheckReaches(file, path, offset, error))
        return std::nullopt;
    uint8_t value = 0;
    // pread reads at the offset without moving the file position; a short or failed read becomes
    // an error.
    if (::pread(file.Get(), &value, 1, static_cast<off_t>(offset)) != 1) {
        error = SystemError("cannot read", path);
        return std::nullopt;
    }
    return value;
}

bool WriteFileByte(const std::string& path, uint32_t offset, uint8_t value, std::string& error) {
    TFile file(path, O_RDWR);
    if (file.Get() < 0) {
        error = SystemError("cannot open", path);
        return false;
    }
    // The check runs before any write, so an irregular or too-short file is refused and left as it
    // was.
    if (!CheckReaches(file, path, offset, error))
        return false;
    if (::pwrite(file.Get(), &value, 1, static_cast<off_t>(offset)) != 1) {
        error = SystemError("cannot write", path);
        return false;
    }
    return true;
}

}  // namespace standin
