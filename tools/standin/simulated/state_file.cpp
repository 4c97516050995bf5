/*
 * Reads, locks, edits and atomically rewrites the scenario file the tools answer from. Open checks
 * the path and takes a flock on a lock file beside it. It then reads at most kMaxStateOctets bytes
 * and parses them twice: into the typed scenario the commands query, and into an ordered JSON
 * document that Save writes back. The two Set methods change both views so they stay in step. Save
 * writes the document to a temporary file and renames it over the state. The lock descriptor
 * belongs to the TStateFile and is closed, releasing the lock, when the object is destroyed.
 */
#include "state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text_format.h"

namespace qcasim {

namespace {

// A scenario of a few hundred adapters with full parameter blocks stays far
// below this; anything larger is not a state file of ours.
constexpr off_t kMaxStateOctets = 64 << 20;

// Reads errno when called, so it must follow the failing system call directly.
std::string SystemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = SystemError("cannot open state file", path);
        return false;
    }
    struct stat info {};
    // The size is checked from fstat first and again per chunk below, since the file can grow
    // between fstat and the reads.
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok)
        error = SystemError("cannot read state file", path);
    else if (!S_ISREG(info.st_mode)) {
        error = "state file " + path + " is not a regular file";
        ok = false;
    } else if (info.st_size > kMaxStateOctets) {
        error = "state file " + path + " has " + std::to_string(info.st_size) + " bytes, above the limit of " +
                std::to_string(kMaxStateOctets);
        ok = false;
    }
    text.clear();
    // Reads in 64 KiB chunks until read returns 0; an interrupted read is retried.
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = SystemError("cannot read state file", path);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (text.size() + size_t(got) > size_t(kMaxStateOctets)) {
            // Stops before appending, so text never exceeds the limit.
            error = "state file " + path + " grew beyond the limit while being read";
            ok = false;
        } else {
            text.append(buffer, size_t(got));
        }
    }
    ::close(fd);
    return ok;
}

// Loops over partial writes; a zero-byte write counts as failure rather than spinning.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

}  // namespace

// Order matters: stat, then lock, then read, so a writer reads the state no other tool can change
// before its rename.
std::optional<TStateFile> TStateFile::Open(const std::string& path, bool forWriting, std::string& error) {
    // Checked before the lock file is made, so that a wrong path leaves no
    // lock file behind.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = SystemError("cannot open state file", path);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "state file " + path + " is not a regular file";
        return std::nullopt;
    }
    const std::string lockPath = path + ".lock";
    // O_CREAT makes the lock file on first use, by readers as well as writers.
    int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0 && forWriting) {
        error = SystemError("cannot open lock file", lockPath);
        return std::nullopt;
    }
    // A reader in a folder it may not write to goes without the lock: the
    // rename still keeps it from seeing half a file.
    if (lockFd >= 0) {
        int locked;
        // Blocks until the lock is granted; only an interruption by a signal is retried.
        do
            locked = ::flock(lockFd, forWriting ? LOCK_EX : LOCK_SH);
        while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            error = SystemError("cannot lock", lockPath);
            ::close(lockFd);
            return std::nullopt;
        }
    }
    // From here the state owns lockFd, so every later return of nullopt closes it through the
    // destructor.
    TStateFile state(path, lockFd);
    std::string text;
    if (!ReadWholeFile(path, text, error))
        return std::nullopt;
    try {
        // The typed parse comes first, so a file that fails the scenario's own checks is refused
        // with that message; the ordered document keeps the file's key order and every field the
        // scenario does not model for Save.
        state.m_Scenario = plcsim::ParseScenario(text);
        state.m_Document = nlohmann::ordered_json::parse(text);
    } catch (const std::exception& failure) {
        error = "state file " + path + ": " + failure.what();
        return std::nullopt;
    }
    return state;
}

TStateFile::TStateFile(TStateFile&& other) noexcept
    : m_Path(std::move(other.m_Path)),
      m_LockFd(other.m_LockFd),
      m_Document(std::move(other.m_Document)),
      m_Scenario(std::move(other.m_Scenario)) {
    // The moved-from object gets -1, so its destructor leaves the lock now held by the new one
    // alone.
    other.m_LockFd = -1;
}

TStateFile::~TStateFile() {
    if (m_LockFd >= 0)
        ::close(m_LockFd);  // releases the lock
}

void TStateFile::SetNetworkKey(size_t index, const plcsim::TKey16& nmk) {
    // at() throws for an index past the list; RunTool turns that into a refusal line.
    m_Scenario.adapters.at(index).nmk = nmk;
    auto& adapter = m_Document["adapters"].at(index);
    // The loader takes either a key or a password: the key replaces both.
    adapter.erase("network_password");
    adapter["nmk"] = plcsim::FormatHex(nmk.data(), nmk.size());
}

void TStateFile::SetParameterBlock(size_t index, const plcsim::TBytes& block) {
    plcsim::TQcaConfig& qca = m_Scenario.adapters.at(index).qca;
    qca.pibBytes.clear();
    nlohmann::ordered_json bytes = nlohmann::ordered_json::object();
    // Bytes equal to the fill, and offsets at or past pibOctets, are left out: with pibOctets 4,
    // fill 0xFF and block FF 12 FF 34, only offsets 1 and 3 are stored, as 18 and 52.
    for (size_t offset = 0; offset < block.size() && offset < qca.pibOctets; ++offset) {
        if (block[offset] == qca.pibFill)
            continue;
        qca.pibBytes[uint32_t(offset)] = block[offset];
        char key[24];
        // Offset 0x1A2 becomes "0x01A2"; offsets above 0xFFFF take more digits.
        std::snprintf(key, sizeof key, "0x%04zX", offset);
        bytes[key] = block[offset];
    }
    // Replaces the whole bytes object, so offsets that now equal the fill vanish from the file.
    m_Document["adapters"].at(index)["qca"]["pib"]["bytes"] = std::move(bytes);
}

bool TStateFile::Save(std::string& error) {
    std::string temporary = m_Path + ".XXXXXX";
    // mkstemp fills in the XXXXXX suffix; the temporary sits in the state's folder so the rename
    // stays on one filesystem.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = SystemError("cannot create a temporary file beside", m_Path);
        return false;
    }
    struct stat info {};
    bool ok = true;
    // Gives the temporary the old file's permission bits, so the rewrite keeps them.
    if (::stat(m_Path.c_str(), &info) == 0)
        ok = ::fchmod(fd, info.st_mode & 07777) == 0;
    // dump(2) indents by two spaces; fsync puts the new contents on disk before the rename
    // replaces the old file.
    ok = ok && WriteAll(fd, m_Document.dump(2) + "\n") && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temporary.c_str(), m_Path.c_str()) == 0)
        return true;
    // On any failure the temporary is removed and the old state stays in place.
    error = SystemError("cannot rewrite state file", m_Path);
    ::unlink(temporary.c_str());
    return false;
}

plcsim::TBytes BuildParameterBlock(const plcsim::TQcaConfig& qca) {
    // With pibOctets 4, fill 0xFF and bytes {1: 0x12}, the block is FF 12 FF FF; offsets at or
    // past the size are ignored.
    plcsim::TBytes block(qca.pibOctets, qca.pibFill);
    for (const auto& [offset, value] : qca.pibBytes) {
        if (offset < block.size())
            block[offset] = value;
    }
    return block;
}

}  // namespace qcasim
