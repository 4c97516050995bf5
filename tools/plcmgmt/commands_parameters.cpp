// Parameters and control: param get/set, standby, restart and factory reset.
#include <iostream>

#include "adapter_link.h"
#include "chip_text.h"
#include "commands.h"
#include "exit_codes.h"
#include "plcmgmt.h"
#include "station_reads.h"
#include "table_printer.h"
#include "text_values.h"

namespace plccli {

namespace {

// The standby parameter: bit 15 enables standby, bits 0-11 hold the idle time
// before it, which the adapters are always given as 60.
constexpr uint16_t kStandbyEnabledBit = 0x8000;
// Extracts the 12-bit idle time from the parameter value. The enable bit lies outside this mask.
constexpr uint16_t kStandbyTimeoutMask = 0x0FFF;
// Written by standby set on every call; 60 fits within kStandbyTimeoutMask.
constexpr uint16_t kStandbyTimeout = 60;
// The argument passed to Exec_APFW_FACTORY_RESET.
constexpr uint8_t kFactoryResetArgument = 1;

uint16_t ParseParameterId(const std::string& text) {
    // ParseUnsigned is given 0xFFFF as its bound, so the cast to 16 bits keeps every id it
    // accepts.
    return static_cast<uint16_t>(ParseUnsigned(text, 0xFFFF, "parameter id"));
}

Json RunParamGet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const uint16_t parameterId = ParseParameterId(words[1]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    const ParameterValues parameter = ReadParameter(mac, parameterId);
    // A width of zero is taken to mean an unknown parameter and reported as a refusal. A known
    // parameter with no values is still returned, with an empty list.
    if (parameter.width == 0)
        throw CliFailure(ExitCode::kRefused, mac + " does not know parameter " + std::to_string(parameterId));
    return Json{{"device", mac}, {"parameter", parameterId}, {"width", parameter.width}, {"values", parameter.values}};
}

void PrintParamGet(const Json& result, std::ostream& out) {
    // HexWord is given 2 × width digits, two hex digits per byte, so every value of one parameter
    // prints at the same length.
    const unsigned width = result["width"].get<unsigned>();
    const size_t count = result["values"].size();
    out << "Parameter " << result["parameter"].get<unsigned>() << " of " << result["device"].get<std::string>()
        << ": " << count << (count == 1 ? " value" : " values") << " of " << width << (width == 1 ? " byte" : " bytes")
        << '\n';
    // Sixteen values a line keeps the long tables (QoS rules) readable.
    std::string line;
    // Counts the values on the current output line. With 20 values, one full line of 16 is printed
    // in the loop and 4 remain.
    size_t onLine = 0;
    for (const Json& value : result["values"]) {
        line += (onLine == 0 ? "" : " ") + HexWord(value.get<uint32_t>(), 2 * width);
        if (++onLine == 16) {
            out << line << '\n';
            line.clear();
            onLine = 0;
        }
    }
    // Prints the last partial line. With an exact multiple of 16 values, such as 16 or 32, onLine
    // is zero here and nothing extra is printed.
    if (onLine != 0)
        out << line << '\n';
}

Json RunParamSet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    const uint16_t parameterId = ParseParameterId(words[1]);
    // The width is required because the value words alone cannot say how many bytes each one
    // takes.
    if (!options.width)
        throw CliFailure(ExitCode::kUsage, "param set needs --width W (1, 2, 3 or 4 bytes per value)");
    const unsigned width = *options.width;
    // Width 4 is handled apart because 1u << 32 is undefined. Width 1 gives 0xFF, width 2 gives
    // 0xFFFF and width 3 gives 0xFFFFFF.
    const uint32_t maxValue = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
    std::vector<uint32_t> values;
    // Every word from the third onwards is a value, checked against maxValue before anything is
    // sent.
    for (size_t i = 2; i < words.size(); ++i)
        values.push_back(ParseUnsigned(words[i], maxValue, "value of width " + std::to_string(width)));
    // Checked before the link opens, so an oversized list costs no discovery.
    if (values.size() > 0xFFFF)
        throw CliFailure(ExitCode::kUsage, "at most 65535 values fit in one parameter");

    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    WriteParameter(mac, parameterId, width, values);
    return Json{{"device", mac}, {"parameter", parameterId}, {"width", width}, {"values", values}};
}

void PrintParamSet(const Json& result, std::ostream& out) {
    out << "Parameter " << result["parameter"].get<unsigned>() << " of " << result["device"].get<std::string>()
        << " stored (" << result["values"].size() << " of " << result["width"].get<unsigned>() << " bytes)\n";
}

Json RunRestart(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    // The result reports restarting as soon as the request is made; the code does not wait for the
    // adapter to come back.
    RestartAdapter(mac);
    return Json{{"device", mac}, {"restarting", true}};
}

void PrintRestarting(const Json& result, std::ostream& out) {
    out << result["device"].get<std::string>() << " is restarting; it leaves the network for a few seconds\n";
}

Json RunFactoryReset(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    tS_APFW_FACTORY_RESET_Result result{};
    // CheckStatus turns a failed status into the thrown error. Otherwise the result has the same
    // shape as restart's and shares PrintRestarting.
    Exec_APFW_FACTORY_RESET(kFactoryResetArgument, &result);
    CheckStatus(result.status, result.error, mac, "factory reset");
    return Json{{"device", mac}, {"restarting", true}};
}

Json RunStandbyGet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    // The standby parameter number depends on the chip, so every standby command reads the chip
    // identifier before touching the parameter.
    const uint16_t parameterId = StandbyParameterFor(ReadChipIdentifier(mac));
    const ParameterValues parameter = ReadParameter(mac, parameterId);
    // The bit layout below assumes one 16-bit word, so any other width or count is a device error
    // instead of a guess.
    if (parameter.width != 2 || parameter.values.size() != 1)
        throw CliFailure(ExitCode::kDeviceError, "parameter " + std::to_string(parameterId) + " of " + mac +
                                                     " is not one 16-bit standby value");
    // Example: 0x803C gives standby on with time-out 60, and 0x003C gives off with time-out 60.
    const uint32_t value = parameter.values[0];
    return Json{{"device", mac},
                {"parameter", parameterId},
                {"standby", (value & kStandbyEnabledBit) != 0},
                {"timeout", value & kStandbyTimeoutMask}};
}

void PrintStandbyGet(const Json& result, std::ostream& out) {
    PrintFields(out, {{"Device", result["device"]},
                      {"Standby", result["standby"].get<bool>() ? "on" : "off"},
                      {"Time-out", std::to_string(result["timeout"].get<unsigned>())}});
}

Json RunStandbySet(const CliOptions& options, const Words& words) {
    const DeviceArgument device = ParseDeviceArgument(words[0]);
    // Checked before the link opens, so a mistyped word costs no discovery.
    if (words[1] != "on" && words[1] != "off")
        throw CliFailure(ExitCode::kUsage, "standby set takes 'on' or 'off', not '" + words[1] + "'");
    const bool enable = words[1] == "on";
    AdapterLink link(options);
    const std::string mac = link.MacOf(device);
    link.Open(mac, options.devicePassword);
    const uint16_t parameterId = StandbyParameterFor(ReadChipIdentifier(mac));
    // on gives 0x8000 | 60 = 0x803C and off gives 60 = 0x003C. Whatever time-out the adapter held
    // before is replaced by 60.
    const uint32_t value = (kStandbyTimeout & kStandbyTimeoutMask) | (enable ? kStandbyEnabledBit : 0);
    // Written as one value of width 2, the shape RunStandbyGet requires when it reads the
    // parameter back.
    WriteParameter(mac, parameterId, 2, {value});
    // The adapter takes the new mode when it starts.
    RestartAdapter(mac);
    return Json{{"device", mac}, {"parameter", parameterId}, {"standby", enable}, {"timeout", kStandbyTimeout},
                {"restarting", true}};
}

void PrintStandbySet(const Json& result, std::ostream& out) {
    out << "Standby of " << result["device"].get<std::string>() << " set "
        << (result["standby"].get<bool>() ? "on" : "off") << "; the adapter is restarting\n";
}

}  // namespace

std::vector<CommandRow> ParameterCommands() {
    return {
        {"param get", 2, 2, "DEVICE ID", "read a numbered parameter",
         "Reads parameter ID (decimal or 0x hexadecimal) of DEVICE: its value width and values.", RunParamGet,
         PrintParamGet},
        {"param set", 3, 65537, "DEVICE ID --width W VALUE...", "write a numbered parameter",
         "Writes the VALUEs (decimal or 0x hexadecimal, each fitting W bytes) to parameter ID of DEVICE.\n"
         "The adapter refuses a write that changes the parameter's width or number of values.",
         RunParamSet, PrintParamSet},
        {"restart", 1, 1, "DEVICE", "restart an adapter",
         "Restarts DEVICE; it leaves the network for a few seconds.", RunRestart, PrintRestarting},
        {"factory-reset", 1, 1, "DEVICE", "reset an adapter to its factory settings",
         "Resets DEVICE to its factory settings (network key and parameters included); it restarts.",
         RunFactoryReset, PrintRestarting},
        {"standby get", 1, 1, "DEVICE", "show whether standby (power saving) is on",
         "Reads the standby parameter of DEVICE (41, or 92 on KRLN321): on or off, and its time-out.",
         RunStandbyGet, PrintStandbyGet},
        {"standby set", 2, 2, "DEVICE on|off", "switch standby (power saving) on or off",
         "Writes the standby parameter of DEVICE with the time-out 60 and restarts DEVICE, which takes the\n"
         "mode when it starts.",
         RunStandbySet, PrintStandbySet},
    };
}

}  // namespace plccli
