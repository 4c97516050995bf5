#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <set>
#include <string>

#include "byte_reader.h"

namespace plcsim {

// Reads the fields of one JSON object of a scenario file. Every failure throws
// TScenarioError naming the field's path ("adapters[2].mac") and what was
// expected; keys that were never read are reported by RejectUnknownKeys, so a
// misspelt field is not silently ignored.
class TJsonObject {
public:
    TJsonObject(const nlohmann::json& value, std::string path);

    bool Has(const std::string& key) const;
    std::string PathOf(const std::string& key) const;
    const nlohmann::json& Child(const std::string& key);

    // Unsigned integer, given as a JSON number or as a decimal or "0x" text.
    uint64_t Number(const std::string& key, uint64_t max, uint64_t fallback);
    uint64_t RequiredNumber(const std::string& key, uint64_t max);
    bool Boolean(const std::string& key, bool fallback);
    std::string Text(const std::string& key, const std::string& fallback, size_t maxOctets);
    TMac RequiredMac(const std::string& key);
    TBytes Hex(const std::string& key, size_t maxOctets);

    void RejectUnknownKeys() const;

private:
    const nlohmann::json& m_Value;
    std::string m_Path;
    std::set<std::string> m_Read;
};

// Texts of adapters travel behind a one-byte length.
inline constexpr size_t kMaxWireTextOctets = 255;

// Throws TScenarioError "<path>: <what>".
[[noreturn]] void FailAt(const std::string& path, const std::string& what);
const nlohmann::json& RequireJsonArray(const nlohmann::json& value, const std::string& path);
// "path[index]".
std::string IndexedPath(const std::string& path, size_t index);

// The same conversions for a value that is not an object member.
uint64_t ReadJsonNumber(const nlohmann::json& value, const std::string& path, uint64_t max);
TMac ReadJsonMac(const nlohmann::json& value, const std::string& path);

}  // namespace plcsim
