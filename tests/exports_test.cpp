// The dynamic symbols of libplcmgmt.so.1 against the interface: every name
// of the C interface is exported, and nothing else of ours is, apart from
// the C++ classes of the stack (exported for C++ callers).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/dynamic_symbols.h"

namespace {

// The C interface, one exported name per entry. Whoever implements a family
// adds its names here.
const char* const kCInterface[] = {
    // Session and host adapters.
    "MMV_used",
    "plcmgmt_ini",
    "plcmgmt_ini_iface",
    "plcmgmt_close",
    "plcmgmt_open_by_MAC",
    "plcmgmt_open_by_MAC_Legacy",
    "plcmgmt_open_by_devicename",
    "plcmgmt_open_by_devicename_Legacy",
    "plcmgmt_open",
    "plcmgmt_set_mmv",
    "plcmgmt_findalldevs",
    "plcmgmt_freealldevs",
    "plcmgmt_getMAC_by_devicename",
    "plcmgmt_GetMacAddress",
    "plcmgmt_checkMacAddrFormat",
    "plcmgmt_ConvertMACAddress",
    "checkMacAddrFormat",
    "ETHER_ATON",
    "convert_ascii_byte",
    "plcmgmt_FormatMACAddress",
    "plcmgmt_CRC32",
    "plcmgmt_version",
    "plcmgmt_pcap_version",
    "plcmgmt_GenerateNMK",
    "plcmgmt_GenerateDAK",
    "plcmgmt_GenerateNID",
    "plcmgmt_GenerateDPW",
    // Discovery.
    "plcmgmt_discovery",
    "plcmgmt_discovery_eth",
    "plcmgmt_freediscoveryinfo",
    "plcmgmt_init_discoverytxbuffer",
    "plcmgmt_extractdiscoveredinfo",
    // Network and station information.
    "Exec_APCM_NW_STATS",
    "Free_APCM_NW_STATS_CNF",
    "Exec_APCM_NW_INFO",
    "Free_APCM_NW_INFO_CNF",
    "Exec_APSTA_INFO",
    "Free_APSTA_INFO_CNF",
    "Exec_APCM_STA_CAP",
    "Exec_APCM_BRG_INFO",
    "Free_APCM_BRG_INFO_CNF",
    "Exec_APCM_GET_NEWSTA",
    "Free_APCM_GET_NEWSTA_CNF",
    "Exec_CC_DISCOVER_LIST",
    "Free_CC_DISCOVER_LIST_CNF",
    "Exec_CM_NW_STATS",
    "Free_CM_NW_STATS_CNF",
    "UnpackValue",
    // Keys and authorization.
    "Exec_APCM_SET_KEY_USE_DEFAULT_NID",
    "Exec_APCM_SET_KEY_USE_NID_ASSOC",
    "Exec_APCM_AUTHORIZE_USING_CURRENT_AUTH_INFO",
    "Exec_APCM_AUTHORIZE_USER_PROVIDED_NMK_REQ",
    "Exec_APCM_AUTHORIZE_USER_PROVIDED_AUTH_INFO",
    "Suscribe_APCM_AUTHORIZE_IND",
    "Unsubscribe_APCM_AUTHORIZE_IND",
    "Exec_APCM_UKE_CMD",
    "Exec_APL2C_AUTH",
    // Device parameters and control.
    "Exec_APCM_STA_RESTART",
    "Exec_APFW_FACTORY_RESET",
    "Exec_APFW_GET_PARAM",
    "Free_APFW_GET_PARAM_CNF",
    "Exec_APFW_SET_U8_PARAM",
    "Exec_APFW_SET_U16_PARAM",
    "Exec_APFW_SET_U24_PARAM",
    "Exec_APFW_SET_U32_PARAM",
    "Exec_APFW_SET_MULTIPLE_PARAM",
    "Exec_APFW_SET_PSS_CMD",
    "Exec_APFW_STA_GET_STATUS",
    // QoS classifier rules and NVRAM data.
    "plcmgmt_GetQoSRules",
    "plcmgmt_SetQoSRules",
    "plcmgmt_ClearQoSRules",
    "plcmgmt_ExtractClassifRule",
    "plcmgmt_classifier_size",
    "plcmgmt_classifier_type",
    "plcmgmt_ReadDataNVRAM",
    "plcmgmt_WriteDataNVRAM",
    // Diagnostics and monitoring.
    "Exec_APCHANNEL_MONITOR",
    "Exec_APCHANNEL_MONITOR_SNIFFER",
    "Suscribe_APCHANNEL_MONITOR_IND",
    "Unsubscribe_APCHANNEL_MONITOR_IND",
    "Suscribe_Rich_APCHANNEL_MONITOR_IND",
    "Unsubscribe_Rich_APCHANNEL_MONITOR_IND",
    "Exec_APCM_STA_COREDUMP",
    "Exec_COREDUMP",
    "Suscribe_COREDUMP_IND",
    "Unsubscribe_COREDUMP_IND",
    "Exec_APFW_GET_DEBUG",
    "Free_APFW_GET_DEBUG_CNF",
    "Exec_GET_WINDOW_PBBUFFER",
    "Free_GET_WINDOW_PBBUFFER_CNF",
    "Exec_APFW_HDR_CFG_PARAM_GET",
    "Exec_APFW_HDR_CFG_PARAM_SET",
    "Exec_APFW_SET_EVENT",
    "Exec_APFW_TR069_ENABLE_PLC",
    "Exec_APFW_TR069_GET_STATS",
    "Exec_APFW_TR069_GET_TONE_INFO",
    // Firmware upgrade.
    "Exec_APFW_UPGRADE",
    "Free_APFW_UPGRADE_CNF",
    "plcmgmt_upgrade",
    "plcmgmt_upgrade_paramconfig_oldFWversions",
    "plcmgmt_upgrade_crv",
    "plcmgmt_upgrade_send_bad_pkt",
    "plcmgmt_upgrade_send_bad_pkt_tisa",
    "plcmgmt_upgrade_test_crv",
    "plcmgmt_upgrade_test_crv_tisa",
    "plcmgmt_set_upgrade_progress_callback",
};

// The C++ symbols exported on purpose, by the outermost name they belong to
// (class, namespace, free function or global variable, whose names C++ does
// not mangle): the stack's classes and helpers, and the standard templates
// the compiler instantiates for them.
const char* const kCppOwners[] = {
    "std",
    "Uncopyable",
    "IProtocolLayer",
    "TOctetStream",
    "TProtocolPacket",
    "TTxPacket",
    "TRxPacket",
    "TProtocolStack",
    "TRawDevice",
    "t_NIC",
    "NICVector",
    "findNICs",
    "TFragmentationLayer",
    "TChannelMonFragmentLayer",
    "TEncryptionLayer",
    "plcmgmt_crypt",
    "sha256_ctx",
    "KeymgrSha256",
    "KeymgrHmac",
    "KeymgrPbkdf1Key",
    "KeymgrPbkdf1KeyLegacy",
    "TL2Layer",
    "SetErrorCNFStruct",
    "TTimedWait",
    "TWireReader",
    "TWireWriter",
    "PlcmgmtObject",
    "ExecTransaction",
    "Subscribe",
    "Unsubscribe",
    "SubscribeRich",
    "UnsubscribeRich",
};

// What the linker puts into every shared library, and what the sanitizer
// builds add.
const char* const kToolSymbols[] = {"_init", "_fini", "__bss_start", "_edata", "_end"};
const char* const kToolPrefixes[] = {"__asan", "__ubsan", "__sanitizer", "__odr_asan"};

bool IsMangled(const std::string& symbol) {
    return symbol.rfind("_Z", 0) == 0;
}

// The outermost name of a mangled C++ symbol: "PlcmgmtObject" for
// _ZN13PlcmgmtObject8OpenCommEPKcS1_S1_b, "TL2Layer" for its vtable
// _ZTV8TL2Layer, "findNICs" for _Z8findNICsv, "std" for anything in the
// standard library; empty when the form is not one of these.
std::string OutermostName(const std::string& symbol) {
    size_t i = 2;  // past "_Z"
    const auto at = [&](size_t pos) { return pos < symbol.size() ? symbol[pos] : '\0'; };
    // Special names: typeinfo (TI), typeinfo name (TS), vtable (TV), VTT
    // (TT), guard variable (GV), and thunks (Th, Tv) with their offsets.
    if (at(i) == 'T' && std::strchr("ISVT", at(i + 1)) != nullptr && at(i + 1) != '\0') {
        i += 2;
    } else if (at(i) == 'T' && (at(i + 1) == 'h' || at(i + 1) == 'v')) {
        const int offsets = at(i + 1) == 'h' ? 1 : 2;
        for (int n = 0; n < offsets; ++n)
            i = symbol.find('_', i + 1);
        if (i == std::string::npos)
            return "";
        ++i;
    } else if (at(i) == 'G' && at(i + 1) == 'V') {
        i += 2;
    }
    // A local name is named after its enclosing function.
    if (at(i) == 'Z')
        ++i;
    if (at(i) == 'N') {
        ++i;
        while (std::strchr("rVKRO", at(i)) != nullptr && at(i) != '\0')
            ++i;
    }
    if (at(i) == 'L')
        ++i;
    if (at(i) == 'S' && (at(i + 1) == 't' || std::islower(static_cast<unsigned char>(at(i + 1)))))
        return "std";
    size_t length = 0;
    while (std::isdigit(static_cast<unsigned char>(at(i))))
        length = length * 10 + static_cast<size_t>(at(i++) - '0');
    if (length == 0 || i + length > symbol.size())
        return "";
    return symbol.substr(i, length);
}

bool IsToolSymbol(const std::string& symbol) {
    for (const char* name : kToolSymbols)
        if (symbol == name)
            return true;
    for (const char* prefix : kToolPrefixes)
        if (symbol.rfind(prefix, 0) == 0)
            return true;
    return false;
}

TEST(ExportsTest, OutermostNameOfMangledSymbols) {
    struct TRow {
        const char* symbol;
        const char* owner;
    };
    const TRow rows[] = {
        {"_ZN13PlcmgmtObject8OpenCommEPKcS1_S1_b", "PlcmgmtObject"},
        {"_ZNK8TL2Layer8isINDpktERK9TRxPacket", "TL2Layer"},
        {"_ZTV8TL2Layer", "TL2Layer"},
        {"_ZTI10Uncopyable", "Uncopyable"},
        {"_ZTS14IProtocolLayer", "IProtocolLayer"},
        {"_Z8findNICsv", "findNICs"},
        {"_ZN13plcmgmt_crypt11GenerateNMKENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPh", "plcmgmt_crypt"},
        {"_ZNSt5dequeI9TRxPacketSaIS0_EE17_M_push_back_auxIJRKS0_EEEvDpOT_", "std"},
        {"_ZTISt11_Mutex_baseILN9__gnu_cxx12_Lock_policyE2EE", "std"},
        {"_ZThn16_N10TRawDevice8TransmitER9TTxPacket", "TRawDevice"},
        {"_ZZN13PlcmgmtObject11GetInstanceEPKcE5guard", "PlcmgmtObject"},
        {"_Z", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.symbol);
        EXPECT_EQ(OutermostName(row.symbol), row.owner);
    }
}

TEST(ExportsTest, SharedLibraryExportsTheInterfaceAndNothingElseOfOurs) {
#ifndef PLCMGMT_SHARED_LIBRARY
    GTEST_SKIP() << "built without the path of the shared library";
#else
    const std::vector<std::string> symbols = plctest::ReadDynamicSymbols(PLCMGMT_SHARED_LIBRARY);
    const std::set<std::string> exported(symbols.begin(), symbols.end());

    for (const char* name : kCInterface)
        EXPECT_TRUE(exported.count(name) != 0) << name << " is not exported";

    const std::set<std::string> interface(std::begin(kCInterface), std::end(kCInterface));
    const std::set<std::string> owners(std::begin(kCppOwners), std::end(kCppOwners));
    for (const std::string& symbol : exported) {
        if (interface.count(symbol) != 0 || IsToolSymbol(symbol))
            continue;
        if (!IsMangled(symbol)) {
            if (owners.count(symbol) != 0)
                continue;
            ADD_FAILURE() << symbol << " is exported but is not part of the C interface";
            continue;
        }
        const std::string owner = OutermostName(symbol);
        EXPECT_TRUE(owners.count(owner) != 0)
            << symbol << " (of '" << owner << "') is exported but belongs to none of the exported classes";
    }
#endif
}

}  // namespace
