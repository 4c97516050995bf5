/*
 * Tests the scenario parser: device passwords turned into key parameters, factory defaults for
 * unset fields, the number, text and parameter forms it reads, the QCA adapter section and NIC
 * number, and the shipped scenario files. Each rejected input must raise TScenarioError with a
 * message that holds the given text. That text is mostly a path such as adapters[0].mac that names
 * the field. The helpers build scenario JSON around one adapter text, so each row changes only
 * what it tests.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "text_format.h"

namespace plcsim {
namespace {

// Replaces the adapter of a minimal valid scenario by `adapter`.
std::string WithAdapter(const std::string& adapter, const std::string& links = "") {
    // The adapter text is pasted in as it stands, so a caller can pass two adapters joined by a
    // comma; the links key is left out when links is empty.
    return R"({"adapters": [)" + adapter + "]" + (links.empty() ? "" : R"(, "links": )" + links) + "}";
}

// Holds only the fields every adapter must have: its MAC and its device password.
const char* const kMinimalAdapter = R"({"mac": "02:00:00:00:00:01", "device_password": "DPW-ONE"})";

TEST(ScenarioLoaderTest, DeviceKeyParametersComeFromTheDevicePassword) {
    const TScenario scenario = ParseScenario(WithAdapter(kMinimalAdapter));
    ASSERT_EQ(scenario.adapters.size(), 1u);
    const TAdapterConfig& adapter = scenario.adapters[0];
    const TKey16 dak = DeriveDak("DPW-ONE", false);
    // Parameters 9 to 12 each hold four bytes of the access key in order; for i = 1 the value is
    // built from dak[4] to dak[7].
    for (uint16_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TParameter& parameter = adapter.parameters.at(static_cast<uint16_t>(9 + i));
        EXPECT_EQ(parameter.width, 4);
        // First key byte most significant.
        const uint32_t expected = (uint32_t(dak[4 * i]) << 24) | (uint32_t(dak[4 * i + 1]) << 16) |
                                  (uint32_t(dak[4 * i + 2]) << 8) | dak[4 * i + 3];
        EXPECT_EQ(parameter.values, std::vector<uint32_t>{expected});
    }
    // Unset fields take the factory values.
    EXPECT_EQ(adapter.nmk, DeriveNmk("HomePlugAV"));
    EXPECT_EQ(adapter.mmv, 2);
    // The adapter is not local, so it does not answer discovery by default.
    EXPECT_FALSE(adapter.discovery.answers);
}

TEST(ScenarioLoaderTest, ReadsNumbersTextsAndParameterForms) {
    // chip_id and values accept hex strings, and firmware_version is packed one byte per part, so
    // 3.1.4 gives 0x030104.
    const TScenario scenario = ParseScenario(WithAdapter(R"({
        "mac": "02:00:00:00:00:01", "device_password": "x", "local": true,
        "station_info": {"chip_id": "0x017F024E", "firmware_version": "3.1.4"},
        "parameters": {"41": {"width": 2, "values": ["0x803C"]},
                       "105": {"width": 1, "count": 3, "fill": 255},
                       "7": {"width": 1, "hex": "01 02"}},
        "error_mmtypes": ["0xA0AC", {"mmtype": 41048, "reason": 9}]})"));
    const TAdapterConfig& adapter = scenario.adapters[0];
    EXPECT_TRUE(adapter.discovery.answers);  // a local adapter answers unless told not to
    EXPECT_EQ(adapter.stationInfo.chipId, 0x017F024Eu);
    EXPECT_EQ(adapter.stationInfo.firmwareVersion, 0x030104u);
    EXPECT_EQ(adapter.parameters.at(41), (TParameter{2, {0x803C}}));
    // count with fill repeats the fill value, here three times 255.
    EXPECT_EQ(adapter.parameters.at(105), (TParameter{1, {255, 255, 255}}));
    // The hex form gives one value per byte.
    EXPECT_EQ(adapter.parameters.at(7), (TParameter{1, {1, 2}}));
    // A bare mmtype gets reason 1, while the object form gives its own reason; 41048 is 0xA058.
    EXPECT_EQ(adapter.errorMmtypes, (std::map<uint16_t, uint8_t>{{0xA0AC, 1}, {0xA058, 9}}));
}

TEST(ScenarioLoaderTest, ErrorsNameTheField) {
    // It is named b so that the rate-limit row can refer to it by name.
    const std::string second = R"({"mac": "02:00:00:00:00:02", "device_password": "y", "name": "b"})";
    struct Row {
        const char* name;
        std::string json;
        const char* message;
    };
    // Rows check limits at their edges: a 65-character password against 64, rate 2048 against
    // 2047, and 10889 octets against a minimum of 10890. 0x2A8A is offset 10890, one past the last
    // byte of a 10890-octet block. The link to ghost fails at between[1], so the unnamed first
    // adapter is found under the name adapter0.
    const Row rows[] = {
        {"not JSON", "{", "not valid JSON"},
        {"no adapters", R"({"adapters": []})", "adapters: at least one adapter"},
        {"missing mac", WithAdapter(R"({"device_password": "x"})"), "adapters[0].mac: missing"},
        {"bad mac", WithAdapter(R"({"mac": "02:00:00:00:00", "device_password": "x"})"),
         "adapters[0].mac: expected a MAC"},
        {"group mac", WithAdapter(R"({"mac": "01:00:5E:00:00:01", "device_password": "x"})"), "group"},
        {"no password", WithAdapter(R"({"mac": "02:00:00:00:00:01"})"), "adapters[0].device_password: required"},
        {"long password",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": ")" + std::string(65, 'a') + "\"}"),
         "longer than the limit 64"},
        {"typo", WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "lokal": true})"),
         "adapters[0].lokal: unknown field"},
        {"negative", WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "mmv": -1})"),
         "adapters[0].mmv: expected an unsigned number"},
        {"value above width",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x",)"
                     R"( "parameters": {"41": {"width": 1, "values": [256]}}})"),
         "adapters[0].parameters.41.values[0]: value 256 is above the limit 255"},
        {"device key given",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x",)"
                     R"( "parameters": {"10": {"width": 4, "values": [1]}}})"),
         "parameters 9 to 12"},
        {"both keys",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "nmk": "00", "network_password": "a"})"),
         "either nmk or network_password"},
        {"same mac twice",
         WithAdapter(std::string(kMinimalAdapter) + "," + R"({"mac": "02:00:00:00:00:01", "device_password": "y"})"),
         "adapters[1].mac: address 02:00:00:00:00:01 is used twice"},
        {"link to nobody", WithAdapter(kMinimalAdapter, R"([{"between": ["adapter0", "ghost"], "mbps": [1, 2]}])"),
         "links[0].between[1]: no adapter"},
        {"rate too high",
         WithAdapter(std::string(kMinimalAdapter) + "," + second,
                     R"([{"between": ["adapter0", "b"], "mbps": [2048, 2]}])"),
         "links[0].mbps[0]: value 2048 is above the limit 2047"},
        {"unknown family", WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qcx"})"),
         "adapters[0].family: expected \"krln\" or \"qca\""},
        {"qca section on a KRLN adapter",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "qca": {}})"),
         "adapters[0].qca: only for an adapter of"},
        {"qca adapter without its section",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca"})"),
         "adapters[0].qca: missing"},
        {"qca adapter answering discovery",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca",)"
                     R"( "local": true, "discovery": {"answers": true},)"
                     R"( "qca": {"chip": "QCA7420", "firmware": "f", "pib": {"octets": 10890}}})"),
         "adapters[0].discovery: a QCA adapter does not answer discovery"},
        {"chip of two words",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca",)"
                     R"( "qca": {"chip": "QCA 7420", "firmware": "f", "pib": {"octets": 10890}}})"),
         "adapters[0].qca.chip: must be one word"},
        {"pib too short for the standby byte",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca",)"
                     R"( "qca": {"chip": "AR7400", "firmware": "f", "pib": {"octets": 10889}}})"),
         "adapters[0].qca.pib.octets: 10889 is below the minimum of 10890"},
        {"pib byte beyond the block",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca",)"
                     R"( "qca": {"chip": "AR7400", "firmware": "f", "pib": {"octets": 10890, "bytes": {"0x2A8A": 1}}}})"),
         "adapters[0].qca.pib.bytes.0x2A8A: offset 10890 lies beyond the block"},
        {"pib byte above 255",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "family": "qca",)"
                     R"( "qca": {"chip": "AR7400", "firmware": "f", "pib": {"octets": 10890, "bytes": {"0x700": 256}}}})"),
         "adapters[0].qca.pib.bytes.0x700: value 256 is above the limit 255"},
        {"qca_nic zero", R"({"qca_nic": 0, "adapters": [)" + std::string(kMinimalAdapter) + "]}",
         "qca_nic: Ethernet adapters are counted from 1"},
        {"three status entries",
         WithAdapter(R"({"mac": "02:00:00:00:00:01", "device_password": "x", "status_entries": [{}, {}, {}]})"),
         "expected one or two entries"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An exception of another type is not caught here and ends the test with an error.
        try {
            ParseScenario(row.json);
            ADD_FAILURE() << "accepted";
        } catch (const TScenarioError& error) {
            // Only a substring is checked, so the message may carry more text around it.
            EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
        }
    }
}

TEST(ScenarioLoaderTest, ReadsQcaAdaptersAndTheirNic) {
    // qca_nic may be a hex string; pib byte offsets may be hex or decimal keys, and their values
    // may be numbers or hex strings.
    const TScenario scenario = ParseScenario(R"({"qca_nic": "0x2", "adapters": [
        {"mac": "02:00:00:00:00:01", "device_password": "x", "local": true},
        {"mac": "02:00:00:00:00:02", "device_password": "y", "family": "qca",
         "qca": {"chip": "QCA7450", "firmware": "fw-1.2",
                 "pib": {"octets": 10890, "fill": "0xA5", "bytes": {"0x0700": 3, "10889": "0x08"}}}}]})");
    EXPECT_EQ(scenario.qcaNic, std::optional<unsigned>(2));
    EXPECT_EQ(scenario.adapters[0].family, EFamily::KRLN);
    const TAdapterConfig& qca = scenario.adapters[1];
    EXPECT_EQ(qca.family, EFamily::QCA);
    // A QCA adapter does not answer discovery even though no discovery field is given.
    EXPECT_FALSE(qca.discovery.answers);
    EXPECT_EQ(qca.qca.chip, "QCA7450");
    EXPECT_EQ(qca.qca.firmware, "fw-1.2");
    EXPECT_EQ(qca.qca.pibOctets, 10890u);
    EXPECT_EQ(qca.qca.pibFill, 0xA5);
    // 0x0700 and 10889 both lie inside the 10890-octet block; 10889 is its last byte.
    EXPECT_EQ(qca.qca.pibBytes, (std::map<uint32_t, uint8_t>{{0x700, 3}, {10889, 8}}));

    // The text any leaves qcaNic empty instead of naming a NIC number.
    const TScenario any = ParseScenario(R"({"qca_nic": "any", "adapters": [)" + std::string(kMinimalAdapter) + "]}");
    EXPECT_FALSE(any.qcaNic);
}

TEST(ScenarioLoaderTest, ShippedScenariosLoad) {
    // PLCSIM_SCENARIO_DIR is a string literal, joined to the slash at compile time.
    for (const char* name : {"default.json", "two_adapters.json", "monitor.json", "mixed.json"}) {
        SCOPED_TRACE(name);
        const TScenario scenario = LoadScenarioFile(std::string(PLCSIM_SCENARIO_DIR "/") + name);
        EXPECT_FALSE(scenario.adapters.empty());
    }
    const TScenario flat = LoadScenarioFile(PLCSIM_SCENARIO_DIR "/default.json");
    EXPECT_EQ(flat.adapters.size(), 5u);
    EXPECT_EQ(std::count_if(flat.adapters.begin(), flat.adapters.end(), [](const auto& a) { return a.local; }), 1);
    // The mixed network: one local KRLN adapter, QCA adapters of four chips.
    const TScenario mixed = LoadScenarioFile(PLCSIM_SCENARIO_DIR "/mixed.json");
    // Chips are collected in a set, so a repeated chip counts once and the order of the adapters
    // does not matter.
    std::set<std::string> qcaChips;
    for (const TAdapterConfig& adapter : mixed.adapters) {
        if (adapter.family == EFamily::QCA)
            qcaChips.insert(adapter.qca.chip);
    }
    EXPECT_EQ(qcaChips, (std::set<std::string>{"QCA7420", "AR7400", "INT6400", "QCA7500"}));
    // The first local adapter found must be of the KRLN family.
    const auto local = std::find_if(mixed.adapters.begin(), mixed.adapters.end(), [](const auto& a) { return a.local; });
    ASSERT_NE(local, mixed.adapters.end());
    EXPECT_EQ(local->family, EFamily::KRLN);
}

TEST(ScenarioLoaderTest, MissingFileIsAnError) {
    // A path that cannot be read raises the same TScenarioError as bad content, not another
    // exception type.
    EXPECT_THROW(LoadScenarioFile("/nonexistent/scenario.json"), TScenarioError);
}

}  // namespace
}  // namespace plcsim
