// Reads a scenario file: the adapters, their keys and the links between them.
#include <fstream>
#include <set>
#include <sstream>

#include "json_fields.h"
#include "scenario_sections.h"
#include "scenario.h"
#include "text_format.h"

namespace plcsim {

namespace {

using nlohmann::json;

// 2047 is also the default top of a rate walk.
constexpr uint64_t kMaxRateMbps = 0x7FF;  // the rate field has 11 bits

// Example: a 16-byte nmk is used as given, and without either key the key derived from
// "HomePlugAV" is used. Both keys at once, an nmk of another length or an empty password fail.
TKey16 LoadNetworkKey(TJsonObject& adapter) {
    if (adapter.Has("nmk") && adapter.Has("network_password"))
        FailAt(adapter.PathOf("nmk"), "give either nmk or network_password, not both");
    if (adapter.Has("nmk")) {
        const TBytes bytes = adapter.Hex("nmk", 16);
        if (bytes.size() != 16)
            FailAt(adapter.PathOf("nmk"), "expected 16 bytes, got " + std::to_string(bytes.size()));
        TKey16 nmk{};
        std::copy(bytes.begin(), bytes.end(), nmk.begin());
        return nmk;
    }
    // HomePlug AV adapters leave the factory in the network of this password.
    const std::string password = adapter.Text("network_password", "HomePlugAV", kMaxPasswordOctets);
    if (password.empty())
        FailAt(adapter.PathOf("network_password"), "must not be empty");
    return DeriveNmk(password);
}

// The key is derived from the device password and the legacy flag. This runs after LoadParameters,
// so parameters 9 to 12 hold these words whatever the file gave them.
void AddDeviceKeyParameters(TAdapterConfig& config) {
    const TKey16 dak = DeriveDak(config.devicePassword, config.legacyKeys);
    for (uint16_t i = 0; i < kDeviceKeyParameterCount; ++i) {
        // Big-endian packing: key bytes 01 02 03 04 make the word 0x01020304, stored as parameter
        // 9 + i with width 4.
        const uint32_t word = (uint32_t(dak[4 * i]) << 24) | (uint32_t(dak[4 * i + 1]) << 16) |
                              (uint32_t(dak[4 * i + 2]) << 8) | dak[4 * i + 3];
        config.parameters[static_cast<uint16_t>(kFirstDeviceKeyParameter + i)] = TParameter{4, {word}};
    }
}

EFamily LoadFamily(TJsonObject& adapter) {
    // Only the exact lowercase texts are accepted; a missing key means krln.
    const std::string family = adapter.Text("family", "krln", 16);
    if (family == "krln")
        return EFamily::KRLN;
    if (family == "qca")
        return EFamily::QCA;
    FailAt(adapter.PathOf("family"), "expected \"krln\" or \"qca\", got \"" + family + "\"");
}

// A missing qca_nic, or the text "any", gives no adapter number. Otherwise it is a number limited
// by 0xFFFF, where 0 is refused because adapters are counted from 1.
std::optional<unsigned> LoadQcaNic(TJsonObject& top) {
    if (!top.Has("qca_nic"))
        return std::nullopt;
    const json& value = top.Child("qca_nic");
    if (value.is_string() && value.get<std::string>() == "any")
        return std::nullopt;
    const uint64_t nic = ReadJsonNumber(value, top.PathOf("qca_nic"), 0xFFFF);
    if (nic == 0)
        FailAt(top.PathOf("qca_nic"), "Ethernet adapters are counted from 1");
    return static_cast<unsigned>(nic);
}

// index counts adapters in the file from 0 and sets the defaults: the adapter at index 2 is named
// adapter2 and gets tei 3 unless the file says otherwise.
TAdapterConfig LoadAdapter(const json& value, const std::string& path, size_t index) {
    TJsonObject object(value, path);
    TAdapterConfig config;
    config.mac = object.RequiredMac("mac");
    // The lowest bit of the first byte marks a group address, as in FF:FF:FF:FF:FF:FF or
    // 01:00:5E:00:00:01.
    if (config.mac[0] & 0x01)
        FailAt(object.PathOf("mac"), "a group (multicast or broadcast) address cannot be an adapter");
    config.name = object.Text("name", "adapter" + std::to_string(index), 64);
    config.family = LoadFamily(object);
    config.local = object.Boolean("local", false);
    // The local adapter answers discovery unless told otherwise; a QCA one never does.
    const bool answersByDefault = config.local && config.family == EFamily::KRLN;
    if (object.Has("discovery")) {
        TJsonObject discovery(object.Child("discovery"), object.PathOf("discovery"));
        // A discovery block without "answers" keeps the default that only a local KRLN adapter
        // answers.
        config.discovery.answers = discovery.Boolean("answers", answersByDefault);
        config.discovery.nodeType = static_cast<uint8_t>(discovery.Number("node_type", 0xFF, 0));
        config.discovery.info = discovery.Text("info", "", kMaxWireTextOctets);
        discovery.RejectUnknownKeys();
    } else {
        config.discovery.answers = answersByDefault;
    }
    config.mmv = static_cast<uint8_t>(object.Number("mmv", 0xFF, 2));
    config.devicePassword = object.Text("device_password", "", kMaxPasswordOctets);
    // An empty device password is refused because the device-key parameters are derived from it.
    if (config.devicePassword.empty())
        FailAt(object.PathOf("device_password"), "required, 1 to 64 characters");
    config.legacyKeys = object.Boolean("legacy_keys", false);
    config.nmk = LoadNetworkKey(object);
    config.securityLevel = static_cast<uint8_t>(object.Number("security_level", 3, 0));
    config.snid = static_cast<uint8_t>(object.Number("snid", 15, 1));
    config.tei = static_cast<uint8_t>(object.Number("tei", 0xFE, static_cast<uint8_t>(index + 1)));
    config.stationInfo = LoadStationInfo(object);
    config.parameters = LoadParameters(object);
    AddDeviceKeyParameters(config);
    config.errorMmtypes = LoadErrorMmtypes(object);
    config.refusedWrites = LoadRefusedWrites(object);
    // restart_ms falls back to the 2000 set in TAdapterConfig.
    config.restartMs = static_cast<uint32_t>(object.Number("restart_ms", 600000, config.restartMs));
    config.capabilities = LoadCapabilities(object);
    config.bridge = LoadBridge(object);
    config.newStations = LoadNewStations(object);
    config.statusEntries = LoadStatusEntries(object);
    config.channelMonitor = LoadChannelMonitor(object);
    config.coreDump = LoadCoreDump(object);
    config.debugData = LoadDebugData(object);
    config.headerParameters = LoadHeaderParameters(object);
    // The family check comes after all shared fields are read, so a QCA adapter passes the same
    // checks as a KRLN one.
    if (config.family == EFamily::QCA) {
        // The outside tools answer for a QCA adapter; it sends no frame itself.
        if (config.discovery.answers)
            FailAt(object.PathOf("discovery"), "a QCA adapter does not answer discovery");
        config.qca = LoadQca(object);
    } else if (object.Has("qca")) {
        FailAt(object.PathOf("qca"), "only for an adapter of \"family\": \"qca\"");
    }
    // Comes last, after every field of the adapter has been looked up.
    object.RejectUnknownKeys();
    return config;
}

// A link end may name an adapter or give its address; text that is not an address can only match a
// name. The first adapter in file order that matches wins.
TMac ResolveAdapter(const json& value, const std::string& path, const std::vector<TAdapterConfig>& adapters) {
    if (!value.is_string())
        FailAt(path, "expected an adapter name or address, got " + value.dump());
    const std::string text = value.get<std::string>();
    const std::optional<TMac> mac = ParseMac(text);
    for (const TAdapterConfig& adapter : adapters) {
        if (adapter.name == text || (mac && adapter.mac == *mac))
            return adapter.mac;
    }
    FailAt(path, "no adapter with the name or address \"" + text + "\"");
}

// Takes the adapters already loaded, so a link may name any adapter in the file, whatever their
// order.
TLinkConfig LoadLink(const json& value, const std::string& path, const std::vector<TAdapterConfig>& adapters) {
    TJsonObject object(value, path);
    TLinkConfig link;
    const json& between = RequireJsonArray(object.Child("between"), object.PathOf("between"));
    if (between.size() != 2)
        FailAt(object.PathOf("between"), "expected two adapters");
    link.a = ResolveAdapter(between[0], IndexedPath(object.PathOf("between"), 0), adapters);
    link.b = ResolveAdapter(between[1], IndexedPath(object.PathOf("between"), 1), adapters);
    // Also caught when one end gives the name and the other gives the address of the same adapter.
    if (link.a == link.b)
        FailAt(object.PathOf("between"), "a link needs two different adapters");
    const json& rates = RequireJsonArray(object.Child("mbps"), object.PathOf("mbps"));
    if (rates.size() != 2)
        FailAt(object.PathOf("mbps"), "expected the two rates [first to second, second to first]");
    // mbps[0] is the rate from the first adapter in between to the second, and mbps[1] is the rate
    // the other way.
    link.aToBMbps =
        static_cast<uint16_t>(ReadJsonNumber(rates[0], IndexedPath(object.PathOf("mbps"), 0), kMaxRateMbps));
    link.bToAMbps =
        static_cast<uint16_t>(ReadJsonNumber(rates[1], IndexedPath(object.PathOf("mbps"), 1), kMaxRateMbps));
    if (object.Has("walk")) {
        TJsonObject walk(object.Child("walk"), object.PathOf("walk"));
        // Each walk field keeps the default of TRateWalkConfig: steps of 10 Mbit/s every 1000 ms
        // between 0 and 2047.
        TRateWalkConfig config;
        config.stepMbps = static_cast<uint16_t>(walk.Number("step_mbps", kMaxRateMbps, config.stepMbps));
        config.intervalMs = static_cast<uint32_t>(walk.Number("interval_ms", 3600000, config.intervalMs));
        if (config.intervalMs == 0)
            FailAt(walk.PathOf("interval_ms"), "must be at least 1");
        config.minMbps = static_cast<uint16_t>(walk.Number("min_mbps", kMaxRateMbps, config.minMbps));
        config.maxMbps = static_cast<uint16_t>(walk.Number("max_mbps", kMaxRateMbps, config.maxMbps));
        // min_mbps and max_mbps may be equal.
        if (config.minMbps > config.maxMbps)
            FailAt(walk.PathOf("min_mbps"), "min_mbps is above max_mbps");
        walk.RejectUnknownKeys();
        link.walk = config;
    }
    object.RejectUnknownKeys();
    return link;
}

}  // namespace

TScenario ParseScenario(const std::string& jsonText) {
    json document;
    try {
        document = json::parse(jsonText);
    } catch (const json::parse_error& error) {
        throw TScenarioError(std::string("not valid JSON: ") + error.what());
    }
    // The top level has an empty path, so the paths named in errors begin with its own keys.
    TJsonObject top(document, "");
    TScenario scenario;
    scenario.description = top.Text("description", "", 4096);
    scenario.qcaNic = LoadQcaNic(top);
    const json& adapters = RequireJsonArray(top.Child("adapters"), "adapters");
    // An empty adapters array fails, while links may be left out entirely.
    if (adapters.empty())
        FailAt("adapters", "at least one adapter");
    std::set<TMac> macs;
    std::set<std::string> names;
    for (size_t i = 0; i < adapters.size(); ++i) {
        const std::string path = IndexedPath("adapters", i);
        TAdapterConfig adapter = LoadAdapter(adapters[i], path, i);
        // A duplicate is reported at the later adapter, since the first one is already in the set.
        if (!macs.insert(adapter.mac).second)
            FailAt(path + ".mac", "address " + FormatMac(adapter.mac) + " is used twice");
        if (!names.insert(adapter.name).second)
            FailAt(path + ".name", "name \"" + adapter.name + "\" is used twice");
        scenario.adapters.push_back(std::move(adapter));
    }
    if (top.Has("links")) {
        const json& links = RequireJsonArray(top.Child("links"), "links");
        std::set<std::pair<TMac, TMac>> pairs;
        for (size_t i = 0; i < links.size(); ++i) {
            TLinkConfig link = LoadLink(links[i], IndexedPath("links", i), scenario.adapters);
            // Ordering each pair makes [A, B] and [B, A] the same key, so two adapters get at most
            // one link whatever its direction.
            const auto key = std::minmax(link.a, link.b);
            if (!pairs.insert(key).second)
                FailAt(IndexedPath("links", i), "these two adapters are linked twice");
            scenario.links.push_back(link);
        }
    }
    top.RejectUnknownKeys();
    return scenario;
}

// Reads the whole file as bytes and parses it; both an unopened file and a parse error name the
// path.
TScenario LoadScenarioFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TScenarioError("cannot open scenario file " + path);
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return ParseScenario(text.str());
    } catch (const TScenarioError& error) {
        throw TScenarioError(path + ": " + error.what());
    }
}

}  // namespace plcsim
