/*
 * Turns scenario JSON values into checked numbers, booleans, texts, MAC addresses and byte
 * strings, throwing TScenarioError through FailAt with a dotted and indexed path at the first
 * value that does not fit. TJsonObject wraps one object by reference and records in m_Read every
 * key a getter asks for, whether present or not. RejectUnknownKeys then reports any key no getter
 * asked for, so it must be called after all reads of that object. Free functions do the same
 * checks for array elements, whose paths come from IndexedPath.
 */
#include "json_fields.h"

#include <cerrno>
#include <cstdlib>

#include "scenario.h"
#include "text_format.h"

namespace plcsim {

namespace {

// Signs and a leading space are rejected before strtoull, which would otherwise skip the space or
// negate a "-" text into a huge value. Base 0 makes "0x1F" read as 31, and the end check refuses
// trailing characters such as "12ms".
uint64_t ParseNumberText(const std::string& text, const std::string& path) {
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        FailAt(path, "expected an unsigned number, got \"" + text + "\"");
    // Cleared so that only this call's ERANGE counts as overflow.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        FailAt(path, "expected an unsigned number, got \"" + text + "\"");
    return value;
}

}  // namespace

void FailAt(const std::string& path, const std::string& what) {
    throw TScenarioError(path + ": " + what);
}

const nlohmann::json& RequireJsonArray(const nlohmann::json& value, const std::string& path) {
    if (!value.is_array())
        FailAt(path, "expected an array, got " + value.dump());
    return value;
}

std::string IndexedPath(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

uint64_t ReadJsonNumber(const nlohmann::json& value, const std::string& path, uint64_t max) {
    uint64_t number = 0;
    // Non-negative JSON integers are unsigned here. A negative integer takes the next branch and a
    // fraction or other type the last, so only whole non-negative numbers or number texts pass.
    if (value.is_number_unsigned())
        number = value.get<uint64_t>();
    else if (value.is_number_integer())
        FailAt(path, "expected an unsigned number, got " + value.dump());
    else if (value.is_string())
        number = ParseNumberText(value.get<std::string>(), path);
    else
        FailAt(path, "expected an unsigned number, got " + value.dump());
    // The limit applies after either form is read, so "0x100" with max 255 fails as value 256.
    if (number > max)
        FailAt(path, "value " + std::to_string(number) + " is above the limit " + std::to_string(max));
    return number;
}

TMac ReadJsonMac(const nlohmann::json& value, const std::string& path) {
    if (!value.is_string())
        FailAt(path, "expected a MAC address text, got " + value.dump());
    const auto mac = ParseMac(value.get<std::string>());
    if (!mac)
        FailAt(path, "expected a MAC address like \"00:1F:84:00:00:01\", got \"" + value.get<std::string>() + "\"");
    return *mac;
}

// The object is held by reference, so the JSON value must outlive this reader; an empty path is
// shown as "(top level)" in this message.
TJsonObject::TJsonObject(const nlohmann::json& value, std::string path) : m_Value(value), m_Path(std::move(path)) {
    if (!m_Value.is_object())
        FailAt(m_Path.empty() ? "(top level)" : m_Path, "expected an object, got " + m_Value.dump());
}

bool TJsonObject::Has(const std::string& key) const {
    return m_Value.contains(key);
}

std::string TJsonObject::PathOf(const std::string& key) const {
    return m_Path.empty() ? key : m_Path + "." + key;
}

// Marks the key read even when it is missing; the failure names PathOf(key), for example
// "adapters[2].mac: missing".
const nlohmann::json& TJsonObject::Child(const std::string& key) {
    m_Read.insert(key);
    const auto found = m_Value.find(key);
    if (found == m_Value.end())
        FailAt(PathOf(key), "missing");
    return *found;
}

// An absent key returns fallback without checking it against max; a present one goes through
// ReadJsonNumber.
uint64_t TJsonObject::Number(const std::string& key, uint64_t max, uint64_t fallback) {
    m_Read.insert(key);
    if (!Has(key))
        return fallback;
    return ReadJsonNumber(m_Value.at(key), PathOf(key), max);
}

uint64_t TJsonObject::RequiredNumber(const std::string& key, uint64_t max) {
    return ReadJsonNumber(Child(key), PathOf(key), max);
}

bool TJsonObject::Boolean(const std::string& key, bool fallback) {
    m_Read.insert(key);
    if (!Has(key))
        return fallback;
    const nlohmann::json& value = m_Value.at(key);
    if (!value.is_boolean())
        FailAt(PathOf(key), "expected true or false, got " + value.dump());
    return value.get<bool>();
}

// maxOctets counts bytes of the UTF-8 text, not characters.
std::string TJsonObject::Text(const std::string& key, const std::string& fallback, size_t maxOctets) {
    m_Read.insert(key);
    if (!Has(key))
        return fallback;
    const nlohmann::json& value = m_Value.at(key);
    if (!value.is_string())
        FailAt(PathOf(key), "expected a text, got " + value.dump());
    std::string text = value.get<std::string>();
    if (text.size() > maxOctets)
        FailAt(PathOf(key), "text of " + std::to_string(text.size()) + " bytes is longer than the limit " +
                              std::to_string(maxOctets));
    return text;
}

TMac TJsonObject::RequiredMac(const std::string& key) {
    return ReadJsonMac(Child(key), PathOf(key));
}

// An absent key gives an empty byte string with no limit check.
TBytes TJsonObject::Hex(const std::string& key, size_t maxOctets) {
    m_Read.insert(key);
    if (!Has(key))
        return {};
    const nlohmann::json& value = m_Value.at(key);
    if (!value.is_string())
        FailAt(PathOf(key), "expected hexadecimal text, got " + value.dump());
    const auto bytes = ParseHex(value.get<std::string>());
    if (!bytes)
        FailAt(PathOf(key), "expected pairs of hexadecimal digits");
    if (bytes->size() > maxOctets)
        FailAt(PathOf(key), std::to_string(bytes->size()) + " bytes is longer than the limit " +
                              std::to_string(maxOctets));
    return *bytes;
}

// Only the first unread key in the object's iteration order is reported, since FailAt throws.
void TJsonObject::RejectUnknownKeys() const {
    for (const auto& item : m_Value.items()) {
        if (m_Read.count(item.key()) == 0)
            FailAt(PathOf(item.key()), "unknown field");
    }
}

}  // namespace plcsim
