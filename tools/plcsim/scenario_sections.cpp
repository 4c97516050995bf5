// The optional sections of an adapter in a scenario file.
#include <cstdio>

#include "fragmentation.h"
#include "scenario_sections.h"

namespace plcsim {

namespace {

using nlohmann::json;

// The core-dump payload must fit one frame also inside the encrypted envelope.
constexpr size_t kMaxCoreDumpOctets = 1400;
// Message id, sequence byte and the gapless marker lead every monitor body.
constexpr size_t kMinChannelMonitorOctets = 3;
// The management utility reads and writes QCA parameter blocks up to offset
// 0x2A89 (the standby byte of one chip generation).
constexpr size_t kMinPibOctets = 0x2A8A;
// Upper bound on pib.octets: 1 << 20 is 1,048,576 bytes, so a block lies between kMinPibOctets and
// one mebibyte.
constexpr size_t kMaxPibOctets = 1 << 20;
// Chip and firmware are single words of the tools' text output.
constexpr size_t kMaxQcaWordOctets = 64;

// Reads a required text field under the 64-octet cap; a missing or empty value is refused. Every
// byte must be above space and not DEL, so "AR7420" passes while "AR 7420" or a tab fails. Bytes
// from 0x80 up pass.
std::string ReadQcaWord(TJsonObject& object, const std::string& key) {
    const std::string word = object.Text(key, "", kMaxQcaWordOctets);
    if (word.empty())
        FailAt(object.PathOf(key), "required, 1 to 64 characters");
    for (const char c : word) {
        // The cast matters where char is signed: without it, bytes 0x80 and above would compare as
        // negative and be refused as control characters.
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            FailAt(object.PathOf(key), "must be one word of printable characters, got \"" + word + "\"");
    }
    return word;
}

// Accepts either a dotted string of exactly three parts or a plain number up to 0xFFFFFFFF.
// "1.2.3" packs to (1 << 16) | (2 << 8) | 3 = 0x010203.
uint32_t ReadFirmwareVersion(const json& value, const std::string& path) {
    if (value.is_string()) {
        unsigned major = 0, minor = 0, build = 0;
        char tail = 0;
        const std::string text = value.get<std::string>();
        // The trailing %c makes sscanf return 4 when anything follows the third part. So
        // "1.2.3beta", and "1.2" (which returns 2), skip the dotted form and go on to the numeric
        // read below.
        if (std::sscanf(text.c_str(), "%u.%u.%u%c", &major, &minor, &build, &tail) == 3) {
            if (major > 255 || minor > 255 || build > 255)
                FailAt(path, "each part of \"" + text + "\" must be at most 255");
            return (major << 16) | (minor << 8) | build;
        }
    }
    // Strings that are not dotted triples, and all non-string values, end here under the same
    // 32-bit bound.
    return static_cast<uint32_t>(ReadJsonNumber(value, path, 0xFFFFFFFFu));
}

// Builds one parameter from exactly one of three forms: an explicit "values" array, "fill"
// repeated "count" times, or "hex" bytes with one value per byte. Every value is bounded by the
// width, and the result holds at most 65535 values.
TParameter LoadParameter(const json& value, const std::string& path) {
    TJsonObject object(value, path);
    TParameter parameter;
    // RequiredNumber caps width at 4, and the zero check below leaves 1 to 4.
    parameter.width = static_cast<uint8_t>(object.RequiredNumber("width", 4));
    if (parameter.width == 0)
        FailAt(object.PathOf("width"), "width must be 1 to 4");
    // Largest value a width can carry: width 1 gives 0xFF, width 2 gives 0xFFFF, width 3 gives
    // 0xFFFFFF and width 4 gives 0xFFFFFFFF.
    const uint64_t maxValue = parameter.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * parameter.width)) - 1;
    // Counting the keys that are present, rather than testing them with else-if, rejects both no
    // form at all and mixed forms such as "fill" with "hex".
    const int forms = int(object.Has("values")) + int(object.Has("fill")) + int(object.Has("hex"));
    if (forms != 1)
        FailAt(path, "give exactly one of \"values\", \"fill\" (with \"count\") or \"hex\"");
    if (object.Has("values")) {
        const json& values = RequireJsonArray(object.Child("values"), object.PathOf("values"));
        for (size_t i = 0; i < values.size(); ++i)
            parameter.values.push_back(
                static_cast<uint32_t>(ReadJsonNumber(values[i], IndexedPath(object.PathOf("values"), i), maxValue)));
    } else if (object.Has("fill")) {
        const uint32_t fill = static_cast<uint32_t>(object.RequiredNumber("fill", maxValue));
        // count is capped at 0xFFFF, so the fill form can never go past the limit checked below;
        // every copy holds the same fill value.
        parameter.values.assign(object.RequiredNumber("count", 0xFFFF), fill);
    } else {
        // Hex bytes map one to one onto values, which only matches a one-byte width.
        if (parameter.width != 1)
            FailAt(object.PathOf("hex"), "\"hex\" is for width 1 only");
        const TBytes bytes = object.Hex("hex", 0xFFFF);
        parameter.values.assign(bytes.begin(), bytes.end());
    }
    // Only the "values" array is not already capped by its reader, so a long array is stopped
    // here.
    if (parameter.values.size() > 0xFFFF)
        FailAt(path, "at most 65535 values");
    // Runs last, after every key this parameter accepts has been looked up.
    object.RejectUnknownKeys();
    return parameter;
}

}  // namespace

// An absent section gives a default-constructed config. chip_id defaults to 0, and
// firmware_version, info_words and info_bytes keep their defaults when missing. info_words may be
// shorter than the array, which leaves the later words untouched.
TStationInfoConfig LoadStationInfo(TJsonObject& adapter) {
    TStationInfoConfig info;
    if (!adapter.Has("station_info"))
        return info;
    const std::string path = adapter.PathOf("station_info");
    TJsonObject object(adapter.Child("station_info"), path);
    info.chipId = static_cast<uint32_t>(object.Number("chip_id", 0xFFFFFFFFu, 0));
    if (object.Has("firmware_version"))
        info.firmwareVersion = ReadFirmwareVersion(object.Child("firmware_version"), object.PathOf("firmware_version"));
    if (object.Has("info_words")) {
        const json& words = RequireJsonArray(object.Child("info_words"), object.PathOf("info_words"));
        // The limit follows the fixed size of infoWords, so the indexed writes below stay inside
        // the array.
        if (words.size() > info.infoWords.size())
            FailAt(object.PathOf("info_words"), "at most 8 words");
        for (size_t i = 0; i < words.size(); ++i)
            info.infoWords[i] = static_cast<uint32_t>(
                ReadJsonNumber(words[i], IndexedPath(object.PathOf("info_words"), i), 0xFFFFFFFFu));
    }
    if (object.Has("entries")) {
        const std::string entriesPath = object.PathOf("entries");
        const json& entries = RequireJsonArray(object.Child("entries"), entriesPath);
        // Each entry pairs an 8-bit id with a 32-bit value; more than 255 entries are refused.
        if (entries.size() > 255)
            FailAt(entriesPath, "at most 255 entries");
        for (size_t i = 0; i < entries.size(); ++i) {
            TJsonObject entry(entries[i], IndexedPath(entriesPath, i));
            info.entries.emplace_back(static_cast<uint8_t>(entry.RequiredNumber("id", 0xFF)),
                                      static_cast<uint32_t>(entry.RequiredNumber("value", 0xFFFFFFFFu)));
            entry.RejectUnknownKeys();
        }
    }
    // Optional text: empty when absent and capped at kMaxWireTextOctets.
    info.text = object.Text("text", "", kMaxWireTextOctets);
    if (object.Has("info_bytes")) {
        const json& bytes = RequireJsonArray(object.Child("info_bytes"), object.PathOf("info_bytes"));
        // Exactly two bytes are required, each 0 to 255, filling indexes 0 and 1 below.
        if (bytes.size() != 2)
            FailAt(object.PathOf("info_bytes"), "expected two bytes");
        for (size_t i = 0; i < 2; ++i)
            info.infoBytes[i] =
                static_cast<uint8_t>(ReadJsonNumber(bytes[i], IndexedPath(object.PathOf("info_bytes"), i), 0xFF));
    }
    object.RejectUnknownKeys();
    return info;
}


// Maps JSON object keys, read as numeric ids up to 0xFFFF, to parameters. Ids from
// kFirstDeviceKeyParameter through the next kDeviceKeyParameterCount ids are refused, as the error
// text says they come from device_password.
TParameterStore LoadParameters(TJsonObject& adapter) {
    TParameterStore store;
    if (!adapter.Has("parameters"))
        return store;
    const std::string path = adapter.PathOf("parameters");
    const json& parameters = adapter.Child("parameters");
    if (!parameters.is_object())
        FailAt(path, "expected an object from parameter id to parameter");
    for (const auto& item : parameters.items()) {
        const std::string itemPath = path + "." + item.key();
        // The key text is wrapped in a json value, so object keys go through the same number
        // reader and error path as values do.
        const uint16_t id = static_cast<uint16_t>(ReadJsonNumber(json(item.key()), itemPath, 0xFFFF));
        if (id >= kFirstDeviceKeyParameter && id < kFirstDeviceKeyParameter + kDeviceKeyParameterCount)
            FailAt(itemPath, "parameters 9 to 12 hold the device key and are derived from device_password");
        // JSON keys are distinct text, so a collision here means two different keys read as the
        // same id. emplace keeps the first one, and the repeat is an error.
        if (!store.emplace(id, LoadParameter(item.value(), itemPath)).second)
            FailAt(itemPath, "parameter given twice");
    }
    return store;
}

// Each item is either a bare mmtype, refused with reason 1, or an object with "mmtype" and an
// optional "reason" (0 to 255, default 1). A later item for the same mmtype overwrites the earlier
// reason.
std::map<uint16_t, uint8_t> LoadErrorMmtypes(TJsonObject& adapter) {
    std::map<uint16_t, uint8_t> rules;
    if (!adapter.Has("error_mmtypes"))
        return rules;
    const std::string path = adapter.PathOf("error_mmtypes");
    const json& list = RequireJsonArray(adapter.Child("error_mmtypes"), path);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string itemPath = IndexedPath(path, i);
        uint16_t mmtype = 0;
        uint8_t reason = 1;
        if (list[i].is_object()) {
            TJsonObject rule(list[i], itemPath);
            mmtype = static_cast<uint16_t>(rule.RequiredNumber("mmtype", 0xFFFF));
            reason = static_cast<uint8_t>(rule.Number("reason", 0xFF, 1));
            rule.RejectUnknownKeys();
        } else {
            mmtype = static_cast<uint16_t>(ReadJsonNumber(list[i], itemPath, 0xFFFF));
        }
        rules[mmtype] = reason;
    }
    return rules;
}

// Write numbers count from 1 and go up to 65535. Repeats collapse in the set, so [3, 3] acts like
// [3].
std::set<unsigned> LoadRefusedWrites(TJsonObject& adapter) {
    std::set<unsigned> numbers;
    if (!adapter.Has("refused_writes"))
        return numbers;
    const std::string path = adapter.PathOf("refused_writes");
    const json& list = RequireJsonArray(adapter.Child("refused_writes"), path);
    for (size_t i = 0; i < list.size(); ++i) {
        const unsigned number = static_cast<unsigned>(ReadJsonNumber(list[i], IndexedPath(path, i), 0xFFFF));
        if (number == 0)
            FailAt(IndexedPath(path, i), "writes are counted from 1");
        numbers.insert(number);
    }
    return numbers;
}

// Every field starts at TCapabilityConfig's default and is replaced only when its key is present.
// band is capped at 2, and max_frame_length and implementation_version at 0xFFFF. The byte helper
// caps all other fields at one byte each.
TCapabilityConfig LoadCapabilities(TJsonObject& adapter) {
    TCapabilityConfig caps;
    if (!adapter.Has("capabilities"))
        return caps;
    TJsonObject object(adapter.Child("capabilities"), adapter.PathOf("capabilities"));
    // Captures object by reference, so every lookup goes to the same TJsonObject that
    // RejectUnknownKeys checks at the end.
    auto byte = [&object](const char* key, uint8_t fallback) {
        return static_cast<uint8_t>(object.Number(key, 0xFF, fallback));
    };
    caps.band = static_cast<uint8_t>(object.Number("band", 2, caps.band));
    caps.hpavVersion = byte("hpav_version", caps.hpavVersion);
    caps.mxVersion = byte("mx_version", caps.mxVersion);
    caps.autoConnect = byte("auto_connect", caps.autoConnect);
    caps.smoothing = byte("smoothing", caps.smoothing);
    caps.ccoCapability = byte("cco_capability", caps.ccoCapability);
    caps.proxyCapable = byte("proxy_capable", caps.proxyCapable);
    caps.backupCco = byte("backup_cco", caps.backupCco);
    caps.softHandover = byte("soft_handover", caps.softHandover);
    caps.twoSymbolFrameControl = byte("two_symbol_frame_control", caps.twoSymbolFrameControl);
    caps.maxFrameLength = static_cast<uint16_t>(object.Number("max_frame_length", 0xFFFF, caps.maxFrameLength));
    caps.homePlug11 = byte("homeplug_1_1", caps.homePlug11);
    caps.homePlug10Interop = byte("homeplug_1_0_interop", caps.homePlug10Interop);
    caps.regulatory = byte("regulatory", caps.regulatory);
    caps.bidirectionalBursting = byte("bidirectional_bursting", caps.bidirectionalBursting);
    caps.implementationVersion =
        static_cast<uint16_t>(object.Number("implementation_version", 0xFFFF, caps.implementationVersion));
    object.RejectUnknownKeys();
    return caps;
}

// bridging defaults to true and tei to 0. stations is a list of up to 255 MAC addresses, kept in
// their given order.
TBridgeConfig LoadBridge(TJsonObject& adapter) {
    TBridgeConfig bridge;
    if (!adapter.Has("bridge"))
        return bridge;
    TJsonObject object(adapter.Child("bridge"), adapter.PathOf("bridge"));
    bridge.bridging = object.Boolean("bridging", true);
    bridge.tei = static_cast<uint8_t>(object.Number("tei", 0xFF, 0));
    if (object.Has("stations")) {
        const json& stations = RequireJsonArray(object.Child("stations"), object.PathOf("stations"));
        if (stations.size() > 255)
            FailAt(object.PathOf("stations"), "at most 255 stations");
        for (size_t i = 0; i < stations.size(); ++i)
            bridge.stations.push_back(ReadJsonMac(stations[i], IndexedPath(object.PathOf("stations"), i)));
    }
    object.RejectUnknownKeys();
    return bridge;
}

// Each entry needs a MAC. byte6, byte7 and last_byte default to 0, and the two texts default to
// empty, each capped at kMaxWireTextOctets. At most 255 entries are accepted.
std::vector<TNewStationConfig> LoadNewStations(TJsonObject& adapter) {
    std::vector<TNewStationConfig> stations;
    if (!adapter.Has("new_stations"))
        return stations;
    const std::string path = adapter.PathOf("new_stations");
    const json& list = RequireJsonArray(adapter.Child("new_stations"), path);
    if (list.size() > 255)
        FailAt(path, "at most 255 stations");
    for (size_t i = 0; i < list.size(); ++i) {
        TJsonObject object(list[i], IndexedPath(path, i));
        TNewStationConfig station;
        station.mac = object.RequiredMac("mac");
        station.byte6 = static_cast<uint8_t>(object.Number("byte6", 0xFF, 0));
        station.byte7 = static_cast<uint8_t>(object.Number("byte7", 0xFF, 0));
        station.text1 = object.Text("text1", "", kMaxWireTextOctets);
        station.text2 = object.Text("text2", "", kMaxWireTextOctets);
        station.lastByte = static_cast<uint8_t>(object.Number("last_byte", 0xFF, 0));
        object.RejectUnknownKeys();
        stations.push_back(station);
    }
    return stations;
}

// Unlike the other loaders, an absent section yields one default entry rather than none, so the
// result is never empty.
std::vector<TStatusEntryConfig> LoadStatusEntries(TJsonObject& adapter) {
    if (!adapter.Has("status_entries"))
        return {TStatusEntryConfig{}};
    const std::string path = adapter.PathOf("status_entries");
    // An empty list is refused rather than taken as no entries, which keeps the one-or-two rule.
    const json& list = RequireJsonArray(adapter.Child("status_entries"), path);
    // The status answer holds one or two entries.
    if (list.empty() || list.size() > 2)
        FailAt(path, "expected one or two entries, got " + std::to_string(list.size()));
    std::vector<TStatusEntryConfig> entries;
    for (size_t i = 0; i < list.size(); ++i) {
        TJsonObject object(list[i], IndexedPath(path, i));
        TStatusEntryConfig entry;
        entry.id = static_cast<uint8_t>(object.Number("id", 0xFF, 0));
        entry.flagA = static_cast<uint8_t>(object.Number("flag_a", 0xFF, 0));
        entry.flagB = static_cast<uint8_t>(object.Number("flag_b", 0xFF, 0));
        object.RejectUnknownKeys();
        entries.push_back(entry);
    }
    return entries;
}

// octets must be at least 3 and at most kMaxFragmentedBodyOctets. count goes up to 1000, and
// interval_ms up to 60000, which is one minute.
TChannelMonitorConfig LoadChannelMonitor(TJsonObject& adapter) {
    TChannelMonitorConfig config;
    if (!adapter.Has("channel_monitor"))
        return config;
    TJsonObject object(adapter.Child("channel_monitor"), adapter.PathOf("channel_monitor"));
    config.octets = object.Number("octets", kMaxFragmentedBodyOctets, config.octets);
    // The check runs on the final value, so it also applies to the default octets when the key is
    // left out.
    if (config.octets < kMinChannelMonitorOctets)
        FailAt(object.PathOf("octets"), "at least 3 octets");
    config.count = static_cast<unsigned>(object.Number("count", 1000, config.count));
    config.intervalMs = static_cast<unsigned>(object.Number("interval_ms", 60000, config.intervalMs));
    config.gapless = object.Boolean("gapless", config.gapless);
    object.RejectUnknownKeys();
    return config;
}

// count is capped at 1000 and octets at kMaxCoreDumpOctets; absent keys keep the config defaults.
TCoreDumpConfig LoadCoreDump(TJsonObject& adapter) {
    TCoreDumpConfig config;
    if (!adapter.Has("coredump"))
        return config;
    TJsonObject object(adapter.Child("coredump"), adapter.PathOf("coredump"));
    config.count = static_cast<unsigned>(object.Number("count", 1000, config.count));
    config.octets = object.Number("octets", kMaxCoreDumpOctets, config.octets);
    object.RejectUnknownKeys();
    return config;
}

// Keys are ids 0 to 255 given as object keys, and each value is hex data of up to 1400 bytes.
// Every key present is read through object.Hex. When two keys read as the same id, the one later
// in iteration order wins.
std::map<uint8_t, TBytes> LoadDebugData(TJsonObject& adapter) {
    std::map<uint8_t, TBytes> data;
    if (!adapter.Has("debug_data"))
        return data;
    const json& value = adapter.Child("debug_data");
    TJsonObject object(value, adapter.PathOf("debug_data"));
    for (const auto& item : value.items()) {
        const uint8_t id = static_cast<uint8_t>(ReadJsonNumber(json(item.key()), object.PathOf(item.key()), 0xFF));
        data[id] = object.Hex(item.key(), 1400);
    }
    return data;
}

// Both the key and the value are 32-bit numbers. Keys that read as the same id overwrite each
// other, and the one later in iteration order wins.
std::map<uint32_t, uint32_t> LoadHeaderParameters(TJsonObject& adapter) {
    std::map<uint32_t, uint32_t> parameters;
    if (!adapter.Has("header_parameters"))
        return parameters;
    const std::string path = adapter.PathOf("header_parameters");
    const json& value = adapter.Child("header_parameters");
    if (!value.is_object())
        FailAt(path, "expected an object from header parameter to value");
    for (const auto& item : value.items()) {
        const std::string itemPath = path + "." + item.key();
        const uint32_t id = static_cast<uint32_t>(ReadJsonNumber(json(item.key()), itemPath, 0xFFFFFFFFu));
        parameters[id] = static_cast<uint32_t>(ReadJsonNumber(item.value(), itemPath, 0xFFFFFFFFu));
    }
    return parameters;
}

// There is no absent case: the "qca" object is read directly. Within it, chip, firmware and
// pib.octets are required, while pib.fill defaults to 0.
TQcaConfig LoadQca(TJsonObject& adapter) {
    TQcaConfig config;
    TJsonObject object(adapter.Child("qca"), adapter.PathOf("qca"));
    config.chip = ReadQcaWord(object, "chip");
    config.firmware = ReadQcaWord(object, "firmware");
    TJsonObject pib(object.Child("pib"), object.PathOf("pib"));
    // pib.octets must lie between kMinPibOctets and kMaxPibOctets, so the highest offset the
    // management tools use always falls inside the block.
    config.pibOctets = pib.RequiredNumber("octets", kMaxPibOctets);
    if (config.pibOctets < kMinPibOctets)
        FailAt(pib.PathOf("octets"), std::to_string(config.pibOctets) + " is below the minimum of " +
                                         std::to_string(kMinPibOctets));
    config.pibFill = static_cast<uint8_t>(pib.Number("fill", 0xFF, 0));
    if (pib.Has("bytes")) {
        const std::string path = pib.PathOf("bytes");
        const json& bytes = pib.Child("bytes");
        if (!bytes.is_object())
            FailAt(path, "expected an object from offset to byte value");
        for (const auto& item : bytes.items()) {
            const std::string itemPath = path + "." + item.key();
            // Offsets are object keys read as numbers up to 0xFFFFFFFF, and each must lie inside
            // the block. With octets 10890, offset 10889 is the last one accepted and 10890 is
            // refused.
            const uint64_t offset = ReadJsonNumber(json(item.key()), itemPath, 0xFFFFFFFFu);
            if (offset >= config.pibOctets)
                FailAt(itemPath, "offset " + std::to_string(offset) + " lies beyond the block of " +
                                     std::to_string(config.pibOctets) + " bytes");
            // The cast to uint32_t loses nothing, because the offset was just bounded by
            // pibOctets, which is at most 1 << 20.
            config.pibBytes[static_cast<uint32_t>(offset)] =
                static_cast<uint8_t>(ReadJsonNumber(item.value(), itemPath, 0xFF));
        }
    }
    // The inner pib object is checked before the outer qca object.
    pib.RejectUnknownKeys();
    object.RejectUnknownKeys();
    return config;
}

}  // namespace plcsim
