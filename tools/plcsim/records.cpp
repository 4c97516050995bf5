/*
 * Writes the two run records: a pcap capture of frames and a log of JSON events, one per line.
 * Each writer owns a FILE that its Open creates, truncating any existing file, and that its
 * destructor closes. Write on a writer that was never opened does nothing, so an empty path simply
 * turns that record off. Writes only buffer; the caller decides when Flush makes them visible in
 * the file.
 */
#include "records.h"

#include <sys/time.h>

#include <cerrno>
#include <cstring>

#include "byte_writer.h"

namespace plcsim {

namespace {

constexpr uint32_t kPcapMagic = 0xA1B2C3D4;
constexpr uint16_t kPcapMajor = 2;
constexpr uint16_t kPcapMinor = 4;
constexpr uint32_t kPcapSnapLength = 65535;
constexpr uint32_t kLinkTypeEthernet = 1;

FILE* OpenForWriting(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        error = "cannot create " + path + ": " + std::strerror(errno);
    return file;
}

}  // namespace

uint64_t WallClockUs() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Example: 2 s and 500 µs give 2000500.
    return uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_usec);
}

TPcapWriter::~TPcapWriter() {
    if (m_File != nullptr)
        std::fclose(m_File);
}

bool TPcapWriter::Open(const std::string& path, std::string& error) {
    m_File = OpenForWriting(path, error);
    if (m_File == nullptr)
        return false;
    // The 24-byte global header is flushed at once, so the file is a readable capture even before
    // the first frame.
    TBytes header;
    TByteWriter out(header);
    out.PutU32Le(kPcapMagic);
    out.PutU16Le(kPcapMajor);
    out.PutU16Le(kPcapMinor);
    out.PutU32Le(0);  // time zone offset
    out.PutU32Le(0);  // timestamp accuracy
    out.PutU32Le(kPcapSnapLength);
    out.PutU32Le(kLinkTypeEthernet);
    std::fwrite(header.data(), 1, header.size(), m_File);
    std::fflush(m_File);
    return true;
}

void TPcapWriter::Write(const uint8_t* frame, size_t n, uint64_t wallUs) {
    if (m_File == nullptr)
        return;
    // A frame over the snap length keeps its real length in the fourth field: 70000 bytes store
    // 65535 and report 70000.
    const size_t captured = std::min<size_t>(n, kPcapSnapLength);
    TBytes record;
    TByteWriter out(record);
    // Seconds, then the microseconds within that second: 1500000 µs become 1 and 500000.
    out.PutU32Le(static_cast<uint32_t>(wallUs / 1000000));
    out.PutU32Le(static_cast<uint32_t>(wallUs % 1000000));
    out.PutU32Le(static_cast<uint32_t>(captured));
    out.PutU32Le(static_cast<uint32_t>(n));
    out.PutBytes(frame, captured);
    std::fwrite(record.data(), 1, record.size(), m_File);
}

void TPcapWriter::Flush() {
    if (m_File != nullptr)
        std::fflush(m_File);
}

TJsonLog::~TJsonLog() {
    if (m_File != nullptr)
        std::fclose(m_File);
}

bool TJsonLog::Open(const std::string& path, std::string& error) {
    m_File = OpenForWriting(path, error);
    return m_File != nullptr;
}

void TJsonLog::Write(nlohmann::json event, uint64_t wallUs) {
    if (m_File == nullptr)
        return;
    // Replaces any "time" the event already carried; dump(-1) keeps the whole object on one line.
    event["time"] = double(wallUs) / 1e6;
    // Texts from the scenario may hold any bytes; a bad sequence must not end the run.
    const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(line.data(), 1, line.size(), m_File);
}

void TJsonLog::Flush() {
    if (m_File != nullptr)
        std::fflush(m_File);
}

}  // namespace plcsim
