#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace plcsim {

// Microseconds since the epoch, for the records.
uint64_t WallClockUs();

// Writes frames as a classic pcap savefile (link type Ethernet), the format
// tcpdump and tshark read. Fields are written little-endian; readers learn the
// byte order from the magic number.
class TPcapWriter {
public:
    TPcapWriter() = default;
    ~TPcapWriter();
    TPcapWriter(const TPcapWriter&) = delete;
    TPcapWriter& operator=(const TPcapWriter&) = delete;

    // False with a sentence in error when the file cannot be created.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    void Write(const uint8_t* frame, size_t n, uint64_t wallUs);
    void Flush();

private:
    FILE* m_File = nullptr;
};

// One JSON object per line, each stamped with "time" (seconds since the epoch
// with microseconds).
class TJsonLog {
public:
    TJsonLog() = default;
    ~TJsonLog();
    TJsonLog(const TJsonLog&) = delete;
    TJsonLog& operator=(const TJsonLog&) = delete;

    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_File != nullptr; }
    void Write(nlohmann::json event, uint64_t wallUs);
    void Flush();

private:
    FILE* m_File = nullptr;
};

}  // namespace plcsim
