#include "chip_access.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "tool_runner.h"

int discoveredDeviceMMV = 0;
char NICSelected[20] = {};
net_dev* pNetworkAdapters = nullptr;
char dpw[20] = "WQEMTRAZKHBNUVYD";

namespace {

constexpr uint32_t kDiscoveryTimeMs = 500;
// MAC texts are compared over at most this many characters.
constexpr std::size_t kMacCompareOctets = 19;
// The largest rule table (1300 bytes) holds 52 rules; the library fills as
// many as the selected table has.
constexpr std::size_t kMostQosRules = 52;
// Bits of the 16-bit standby parameter.
constexpr uint16_t kStandbyEnableBit = 0x8000;
constexpr uint16_t kStandbyTimeoutMask = 0x0FFF;
// Width code of a 16-bit parameter value.
constexpr uint32_t kParameterWidth16 = 2;
// The four parameters that hold the device access key, 4 key bytes each.
constexpr uint16_t kFirstDeviceKeyParameter = 9;
constexpr int kDeviceKeyWords = 4;
// Parameter tables and numbers differ for chips whose identifier begins so.
constexpr std::string_view kKrln321 = "KRLN321";
// Words of int6k's answer to "-r MAC" that name the chip and the firmware.
constexpr std::size_t kChipWord = 2;
constexpr std::size_t kFirmwareWord = 3;
constexpr std::size_t kChipBufferOctets = 10;
constexpr std::size_t kFirmwareBufferOctets = 80;

bool IsKrln321(const char* chipset) {
    return chipset != nullptr && std::strncmp(chipset, kKrln321.data(), kKrln321.size()) == 0;
}

bool IsKrlnNodeType(uint32_t nodeType) {
    return nodeType == 0 || nodeType == 1;
}

// Which nodes of a discovery may become the local adapter, and whether the
// first of type 0 or 1 ends the walk.
enum class TLocalChoice { FirstKrlnElseLast, LastKrlnOnly };

int ChooseLocalAdapter(const char* nicMAC, char* localMAC, bool* found, TLocalChoice choice) {
    NICSelected[0] = '\0';
    if (found != nullptr)
        *found = false;
    if (nicMAC == nullptr || localMAC == nullptr)
        return 0;
    if (choice == TLocalChoice::FirstKrlnElseLast)
        pNetworkAdapters = plcmgmt_findalldevs(1);
    ts_corvo_node* nodes = plcmgmt_discovery(nicMAC, kDiscoveryTimeMs);
    int result = 0;
    for (const ts_corvo_node* node = nodes; node != nullptr; node = node->next) {
        const bool isKrln = IsKrlnNodeType(node->node_type);
        if (choice == TLocalChoice::LastKrlnOnly && !isKrln)
            continue;
        discoveredDeviceMMV = node->mmv;
        plcmgmt_FormatMACAddress(node->mac, localMAC);
        CopyToField(NICSelected, std::string_view(nicMAC, strnlen(nicMAC, sizeof NICSelected)));
        result = 1;
        if (choice == TLocalChoice::FirstKrlnElseLast && isKrln) {
            if (found != nullptr)
                *found = true;
            break;
        }
    }
    plcmgmt_freediscoveryinfo(nodes);
    if (choice == TLocalChoice::FirstKrlnElseLast) {
        plcmgmt_freealldevs(pNetworkAdapters);
        pNetworkAdapters = nullptr;
    }
    return result;
}

// Reads the endpoint's network statistics (once more when nothing answered)
// and hands each station, at most num_stations of them, to visit until it
// returns false. False when the statistics could not be read.
template <typename TVisit>
bool VisitStations(TVisit visit) {
    tS_APCM_NW_STATS_REQ request{};
    tS_APCM_NW_STATS_Result result{};
    Exec_APCM_NW_STATS(request, &result);
    if (result.status == PLCMGMT_STATUS_NO_CONFIRMATION) {
        result = tS_APCM_NW_STATS_Result{};
        Exec_APCM_NW_STATS(request, &result);
    }
    struct TRelease {
        tS_APCM_NW_STATS_CNF* cnf;
        ~TRelease() { Free_APCM_NW_STATS_CNF(cnf); }
    } release{&result.cnf};
    if (result.status != PLCMGMT_STATUS_DECODED)
        return false;
    const st_PHYRates* station = result.cnf.stations;
    for (unsigned i = 0; station != nullptr && i < result.cnf.num_stations; ++i, station = station->next) {
        if (!visit(*station))
            break;
    }
    return true;
}

// One record from makeRecord per station, with its MAC text and rates, put
// at the head of list; returns the new head. Records made before memory ran
// out stay in the list.
template <typename TRecord, typename TMakeRecord>
TRecord* PrependStationRecords(TRecord* list, TMakeRecord makeRecord) {
    try {
        VisitStations([&list, &makeRecord](const st_PHYRates& station) {
            TRecord* record = makeRecord();
            plcmgmt_FormatMACAddress(station.mac, record->szMAC);
            record->nTxRate = station.tx_rate;
            record->nRxRate = station.rx_rate;
            record->pNext = list;
            list = record;
            return true;
        });
    } catch (const std::bad_alloc&) {
    }
    return list;
}

// Reads a parameter; the values come in result, which the caller frees.
bool ReadParameter(uint16_t parameter, tS_APFW_GET_PARAM_Result& result) {
    result = tS_APFW_GET_PARAM_Result{};
    Exec_APFW_GET_PARAM(parameter, &result);
    return result.status == PLCMGMT_STATUS_DECODED;
}

struct TParameterRead {
    tS_APFW_GET_PARAM_Result result{};
    ~TParameterRead() { Free_APFW_GET_PARAM_CNF(&result.cnf); }
    bool Read(uint16_t parameter) { return ReadParameter(parameter, result); }
    bool HasOneValueOfWidth(uint32_t width) const {
        return result.cnf.width == width && result.cnf.count == 1 && result.cnf.values != nullptr;
    }
    bool HasAValue() const { return result.cnf.count >= 1 && result.cnf.values != nullptr; }
};

st_QoSRuleNoDiag MakeRule(uint32_t cap, uint32_t classifierType, const unsigned char* value, uint8_t valueOctets) {
    st_QoSRuleNoDiag rule{};
    rule.cap = cap;
    rule.num_classifiers = 1;
    rule.classifier_types[0] = classifierType;
    rule.values_length = valueOctets;
    std::memcpy(rule.values, value, valueOctets);
    return rule;
}

// Classifier types of the four rules.
constexpr uint32_t kIgmpClassifier = 24;
constexpr uint32_t kUnicastClassifier = 21;
constexpr uint32_t kIpv4MulticastClassifier = 19;
constexpr uint32_t kVendorMulticastClassifier = 22;
constexpr int kHighestPriority = 3;

}  // namespace

tS_plcmgmt_QoS_ParameterSel QosSelectionOf(const char* chipset) {
    if (IsKrln321(chipset))
        return tS_plcmgmt_QoS_ParameterSel{0, 70};
    return tS_plcmgmt_QoS_ParameterSel{1, 105};
}

uint16_t StandbyParameterOf(const char* chipset) {
    return IsKrln321(chipset) ? 92 : 41;
}

int kvGetLocalEndpointMAC(const char* nicMAC, char* localMAC, bool* found) {
    return ChooseLocalAdapter(nicMAC, localMAC, found, TLocalChoice::FirstKrlnElseLast);
}

int kvGetLocalMAC_Only_KRLN(const char* nicMAC, char* localMAC) {
    return ChooseLocalAdapter(nicMAC, localMAC, nullptr, TLocalChoice::LastKrlnOnly);
}

uint8_t kvSetL2EndpointMMV(const char* deviceMAC) {
    return kvSetL2EndpointMMV(deviceMAC, dpw);
}

uint8_t kvSetL2EndpointMMV(const char* deviceMAC, const char* devicePassword) {
    plcmgmt_set_mmv(static_cast<uint8_t>(discoveredDeviceMMV));
    return plcmgmt_open_by_MAC(NICSelected, deviceMAC, devicePassword);
}

TESSO_DEVICE* kvGetRemoteRates(TESSO_DEVICE* list) {
    return PrependStationRecords(list, [] {
        TESSO_DEVICE* record = NewDeviceRecord();
        CopyToField(record->szType, "REM");
        return record;
    });
}

TESSO_DEVICE_AVGRATE* kvGetDeviceToAllAvgRate(TESSO_DEVICE_AVGRATE* list) {
    return PrependStationRecords(list, NewRateRecord);
}

int kvGetDeviceToDevcieAvgRate(const char* deviceMAC, int* txRate, int* rxRate) {
    if (deviceMAC == nullptr || txRate == nullptr || rxRate == nullptr)
        return 0;
    int result = 0;
    VisitStations([&](const st_PHYRates& station) {
        char mac[PLCMGMT_MAC_TEXT_SIZE];
        plcmgmt_FormatMACAddress(station.mac, mac);
        if (std::strncmp(mac, deviceMAC, kMacCompareOctets) != 0)
            return true;
        *txRate = station.tx_rate;
        *rxRate = station.rx_rate;
        result = 1;
        return false;
    });
    return result;
}

int kvGetDeviceVersion(tS_APSTA_INFO_CNF* info) {
    tS_APSTA_INFO_Result result{};
    Exec_APSTA_INFO(&result);
    const bool isRead = result.status == PLCMGMT_STATUS_DECODED && info != nullptr;
    if (isRead) {
        *info = result.cnf;
        info->num_entries = 0;
        info->entries = nullptr;
        info->text_length = 0;
        info->text = nullptr;
    }
    Free_APSTA_INFO_CNF(&result.cnf);
    return isRead ? 1 : 0;
}

int kvSetDevicNMK(const char* networkPassword) {
    tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ request{};
    request.security_level = 0;
    if (networkPassword == nullptr || plcmgmt_GenerateNMK(networkPassword, request.nmk) != 1) {
        plcmgmt_close();
        return 0;
    }
    tS_APCM_SET_KEY_Result result{};
    Exec_APCM_SET_KEY_USE_DEFAULT_NID(request, &result);
    return result.status == PLCMGMT_STATUS_DECODED && result.result_code == 0 ? 1 : 0;
}

int kvSetQosRule(int priority, const char* chipset) {
    // The adapter's rules are cleared before the new ones are written: a
    // priority that cannot be written must not get that far.
    if (priority < 0 || priority > kHighestPriority)
        return 0;
    const tS_plcmgmt_QoS_ParameterSel selection = QosSelectionOf(chipset);
    plcmgmt_ClearQoSRules(selection);
    const st_QoSRuleNoDiag rules[4] = {
        MakeRule(PLCMGMT_CAP_3, kIgmpClassifier, CRULE_IGMP_Value, sizeof CRULE_IGMP_Value),
        MakeRule(static_cast<uint32_t>(priority), kUnicastClassifier, CRULE_UCAST_ADDR_Value,
                 sizeof CRULE_UCAST_ADDR_Value),
        MakeRule(PLCMGMT_CAP_2, kIpv4MulticastClassifier, CRULE_MCAST_ADDR_IPv4_Value,
                 sizeof CRULE_MCAST_ADDR_IPv4_Value),
        MakeRule(PLCMGMT_CAP_1, kVendorMulticastClassifier, CRULE_MCAST_ADDR_IPv4_Value,
                 sizeof CRULE_MCAST_ADDR_IPv4_Value),
    };
    return plcmgmt_SetQoSRules(selection, 4, rules) == PLCMGMT_QOS_RULES_STORED ? 1 : 0;
}

int kvGetQosUnicast(int* priority, const char* chipset) {
    // Room for the largest table whatever the chip, so that the library never
    // writes past the array.
    std::vector<st_QoSRuleNoDiag> rules;
    try {
        rules.resize(kMostQosRules);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    uint8_t count = 0;
    const int result = plcmgmt_GetQoSRules(QosSelectionOf(chipset), &count, rules.data());
    // Without a second rule there is no priority to report.
    if (result != 0 && priority != nullptr && count >= 2 && rules[1].cap <= static_cast<uint32_t>(kHighestPriority))
        *priority = static_cast<int>(rules[1].cap);
    return result;
}

int kvSetStandbyMode(uint8_t enable, uint16_t timeOut, const char* chipset) {
    const uint16_t value =
        static_cast<uint16_t>((timeOut & kStandbyTimeoutMask) | (enable != 0 ? kStandbyEnableBit : 0));
    tS_APFW_SET_U16_PARAM_REQ request{};
    request.param_id = StandbyParameterOf(chipset);
    request.width = kParameterWidth16;
    request.count = 1;
    request.values = &value;
    tS_APFW_SET_PARAM_Result result{};
    Exec_APFW_SET_U16_PARAM(request, &result);
    return result.status == PLCMGMT_STATUS_DECODED && result.result_code == 0 ? 1 : 0;
}

int kvGetStandbyMode(int* enabled, const char* chipset) {
    TParameterRead read;
    if (!read.Read(StandbyParameterOf(chipset)) || !read.HasOneValueOfWidth(kParameterWidth16))
        return 0;
    if (enabled != nullptr)
        *enabled = (read.result.cnf.values[0] & kStandbyEnableBit) != 0 ? 1 : 0;
    return 1;
}

int kvCheckDPW(const char* devicePassword) {
    uint32_t words[kDeviceKeyWords] = {};
    for (int i = 0; i < kDeviceKeyWords; ++i) {
        TParameterRead read;
        // A confirmation without a value holds no key word to compare.
        if (!read.Read(static_cast<uint16_t>(kFirstDeviceKeyParameter + i)) || !read.HasAValue())
            return 0;
        words[i] = read.result.cnf.values[0];
    }
    unsigned char key[16];
    if (devicePassword == nullptr || plcmgmt_GenerateDAK(devicePassword, key) != 1)
        return 0;
    for (int i = 0; i < kDeviceKeyWords; ++i) {
        const unsigned char* octets = key + 4 * i;
        const uint32_t word = static_cast<uint32_t>(octets[0]) << 24 | static_cast<uint32_t>(octets[1]) << 16 |
                              static_cast<uint32_t>(octets[2]) << 8 | octets[3];
        if (word != words[i])
            return 0;
    }
    return 1;
}

int kvReset() {
    tS_APCM_STA_RESTART_Result result{};
    Exec_APCM_STA_RESTART(&result);
    return result.status == PLCMGMT_STATUS_DECODED && result.result_code == 0 ? 1 : 0;
}

int qcGetVersionQCM(int nicNumber, const char* deviceMAC, char* chip, char* firmware) {
    try {
        tesso::ToolCall call("int6k");
        call.Value("-i" + std::to_string(nicNumber)).Words("-r").Value(deviceMAC != nullptr ? deviceMAC : "");
        const std::string text = tesso::DefaultToolRunner().Run(call);
        if (text.empty())
            return 0;
        const std::vector<std::string> words = tesso::SplitAtBlanks(text);
        if (words.size() > kChipWord && chip != nullptr)
            CopyToField(chip, kChipBufferOctets, words[kChipWord]);
        if (words.size() > kFirmwareWord && firmware != nullptr)
            CopyToField(firmware, kFirmwareBufferOctets, words[kFirmwareWord]);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
