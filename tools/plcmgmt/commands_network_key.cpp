// set-nmk and check-dpw: the network key, and the device password check
// that guards a change of a remote adapter's key.
#include <iostream>

#include "adapter_link.h"
#include "commands.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "station_reads.h"
#include "table_printer.h"
#include "text_values.h"

namespace plccli {

namespace {

// The adapter reports its device access key as these four 32-bit
// parameters, first key byte most significant.
constexpr uint16_t kDeviceKeyParameters[] = {9, 10, 11, 12};
// The loop in MatchesDeviceKey reads four words of four octets each, so this size must stay four
// times the count of kDeviceKeyParameters.
constexpr size_t kDeviceKeyOctets = 16;
constexpr size_t kNetworkKeyOctets = 16;
// The size of the buffer that plcmgmt_GenerateNID fills and HexText prints in RunSetNmk.
constexpr size_t kNetworkIdOctets = 7;
// The security level sent with a new network key; the adapter derives the
// network identifier from key and level.
constexpr uint8_t kSecurityLevel = 0;

// True when the device key derived from devicePassword is the addressed
// adapter's own.
bool MatchesDeviceKey(const std::string& device, const std::string& devicePassword) {
    unsigned char key[kDeviceKeyOctets];
    // A return other than 1 counts as a password from which no key can be derived, so it is a
    // usage error rather than a device error.
    if (plcmgmt_GenerateDAK(devicePassword.c_str(), key) != 1)
        throw CliFailure(ExitCode::kUsage, "no device key can be derived from that device password");
    // Compares word by word and returns at the first difference, so later parameters are not read
    // once one word differs.
    for (size_t word = 0; word < 4; ++word) {
        const ParameterValues parameter = ReadParameter(device, kDeviceKeyParameters[word]);
        // An empty answer is a device error rather than a mismatch, so an adapter that stays
        // silent is never reported as having a different password.
        if (parameter.values.empty())
            throw CliFailure(ExitCode::kDeviceError, device + " did not report its device key (parameter " +
                                                         std::to_string(kDeviceKeyParameters[word]) + ")");
        // Packs four key octets with the first one most significant: octets 0x01 0x02 0x03 0x04
        // give 0x01020304, the order in which the adapter reports the key.
        const uint32_t expected = static_cast<uint32_t>(key[4 * word]) << 24 |
                                  static_cast<uint32_t>(key[4 * word + 1]) << 16 |
                                  static_cast<uint32_t>(key[4 * word + 2]) << 8 | key[4 * word + 3];
        // Only the first value of each parameter is compared.
        if (parameter.values[0] != expected)
            return false;
    }
    return true;
}

// Called only from RunSetNmk, before the key is sent, so "nothing was written" holds. Being
// noreturn, its callers need no code after it.
[[noreturn]] void RefuseDevicePassword(const std::string& device) {
    throw CliFailure(ExitCode::kRefused,
                     "the device password does not match the device key of " + device + "; nothing was written");
}

// Expects words[0] to be the device and words[1] the network password. The password is turned into
// a key before any network traffic.
Json RunSetNmk(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const std::string& networkPassword = words[1];
    // Checks the length (8 to 64 characters) before the link opens, so a bad password costs no
    // discovery.
    CheckPasswordLength(networkPassword, 8, 64, "the network password");
    // Value-initialised, so every field not set here goes out as zero.
    tS_APCM_SET_KEY_USE_DEFAULT_NID_REQ request{};
    request.security_level = kSecurityLevel;
    // The key is derived into the request itself, and the same octets later give the reported NMK
    // and the locally derived NID.
    plcmgmt_GenerateNMK(networkPassword.c_str(), request.nmk);

    AdapterLink link(options);
    // Resolves the device argument to a MAC address. That address is used for every later call and
    // in the result.
    const std::string mac = link.MacOf(device);
    if (options.devicePassword) {
        // Checked under the default keys first: a wrong password must not
        // reach the write, and under it the adapter would not even answer.
        link.Open(mac, std::nullopt);
        if (!MatchesDeviceKey(mac, *options.devicePassword))
            RefuseDevicePassword(mac);
    }
    // Opens again with the device password, or with the default keys when --dpw is absent. The set
    // request goes out on this session.
    link.Open(mac, options.devicePassword);
    tS_APCM_SET_KEY_Result result{};
    Exec_APCM_SET_KEY_USE_DEFAULT_NID(request, &result);
    // CheckStatus handles transport or library failures. A nonzero result_code after that is the
    // adapter's own refusal.
    CheckStatus(result.status, result.error, mac, "network key");
    if (result.result_code != 0)
        throw CliFailure(ExitCode::kRefused,
                         mac + " refused the network key (result code " + std::to_string(result.result_code) +
                             (options.devicePassword ? ")" : "; a remote adapter needs its device password, --dpw)"));
    unsigned char nid[kNetworkIdOctets];
    // The NID is derived locally from the same key and security level that were sent, not read
    // back from the adapter.
    plcmgmt_GenerateNID(request.nmk, kSecurityLevel, nid);
    return Json{{"device", mac},
                {"nmk", HexText(request.nmk, kNetworkKeyOctets)},
                {"nid", HexText(nid, kNetworkIdOctets)}};
}

void PrintSetNmk(const Json& result, std::ostream& out) {
    out << "Network key of " << result["device"].get<std::string>() << " set\n";
    PrintFields(out, {{"NMK", result["nmk"]}, {"NID", result["nid"]}});
}

// Unlike set-nmk, the password checked here is the positional word. --dpw, when given, only opens
// the session.
Json RunCheckDpw(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const std::string& devicePassword = words[1];
    // Device passwords need 16 to 64 characters, twice the network password's minimum.
    CheckPasswordLength(devicePassword, 16, 64, "the device password");
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    // A mismatch throws with kRefused, so a returned result always carries matches true.
    if (!MatchesDeviceKey(mac, devicePassword))
        throw CliFailure(ExitCode::kRefused, "the device password does not match the device key of " + mac);
    return Json{{"device", mac}, {"matches", true}};
}

void PrintCheckDpw(const Json& result, std::ostream& out) {
    out << "The device password matches the device key of " << result["device"].get<std::string>() << '\n';
}

}  // namespace

// Each row pairs a command name and its help text with the function that runs it and the one that
// prints its result.
std::vector<CommandRow> NetworkKeyCommands() {
    return {
        {"set-nmk", 2, 2, "DEVICE PASSWORD", "set the network key derived from a network password",
         "Derives the network membership key from PASSWORD (8 to 64 characters) and writes it to DEVICE,\n"
         "which derives its network identifier. A remote adapter takes a new key only under its own device\n"
         "password: give it with --dpw; it is checked against the adapter's device key first, and nothing\n"
         "is written when it does not match.",
         RunSetNmk, PrintSetNmk},
        {"check-dpw", 2, 2, "DEVICE DPW", "check a device password against an adapter's device key",
         "Derives the device access key from DPW (16 to 64 characters) and compares it with the key DEVICE\n"
         "reports. Exit code 8 when they differ.",
         RunCheckDpw, PrintCheckDpw},
    };
}

}  // namespace plccli
