#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "scenario.h"

namespace qcasim {

// The network the simulated tools answer for: a plcsim scenario file, read
// and rewritten in place. A lock file beside it ("<state>.lock", flock) is
// held from the read to the rename of the rewritten file, so two tools run
// one after the other, or at once, never lose each other's change; the
// rewrite goes to a temporary file in the same folder that replaces the
// state by rename, so a reader sees the old file or the new one, never half.
class TStateFile {
public:
    // Reads and checks the state under a shared lock (exclusive when
    // `forWriting`). nullopt with a one-sentence reason on failure.
    static std::optional<TStateFile> Open(const std::string& path, bool forWriting, std::string& error);

    TStateFile(TStateFile&& other) noexcept;
    TStateFile& operator=(TStateFile&&) = delete;
    TStateFile(const TStateFile&) = delete;
    ~TStateFile();

    const plcsim::TScenario& Scenario() const { return m_Scenario; }

    // Changes of adapter `index` (its place in the scenario's list); both
    // take effect in the file with Save.
    void SetNetworkKey(size_t index, const plcsim::TKey16& nmk);
    void SetParameterBlock(size_t index, const plcsim::TBytes& block);
    bool Save(std::string& error);

private:
    TStateFile(std::string path, int lockFd) : m_Path(std::move(path)), m_LockFd(lockFd) {}

    std::string m_Path;
    int m_LockFd = -1;
    nlohmann::ordered_json m_Document;
    plcsim::TScenario m_Scenario;
};

// The whole parameter block of a QCA adapter: fill with its bytes laid over.
plcsim::TBytes BuildParameterBlock(const plcsim::TQcaConfig& qca);

}  // namespace qcasim
