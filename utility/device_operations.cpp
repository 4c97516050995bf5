/*
 * Carries out the adapter operations the pages call: listing Ethernet adapters, detecting the
 * local chip, listing devices, reading rates, setting network passwords, and reading or setting
 * priority and standby. Most Kaplc entry points start with OpenOperation, which initialises the
 * management library and looks up the Ethernet adapter, and then branch on the chip. KRLN chips
 * are driven through kv library calls after an endpoint is set; others go through command-line
 * tools built with ToolCall, whose output the tesso parsers read. On those others, priority and
 * standby change through a parameter block read into a scratch file, edited with setpib and
 * written back. Exceptions are caught at each entry point; the rate queries and the two A getters
 * then return 1, the rest 0.
 */
#include "device_operations.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "chip_access.h"
#include "chip_routing.h"
#include "device_list.h"
#include "scratch_file.h"
#include "tool_output_parsers.h"
#include "tool_runner.h"

namespace {

using tesso::ToolCall;
using tesso::ToolStream;

// Buffer sizes handed to the library and to qcGetVersionQCM for the local MAC, chip and firmware
// texts.
constexpr std::size_t kMacBufferOctets = 20;
constexpr std::size_t kChipBufferOctets = 10;
constexpr std::size_t kFirmwareBufferOctets = 80;
// hpavkey prints the key in hexadecimal; at most this much is taken, and the
// key is its first 32 digits.
constexpr std::size_t kKeyTextLimit = 47;
// Given after -t to the key tool when a remote key is written.
constexpr std::string_view kKeyWriteTime = "3000";
// Passed to kvSetStandbyMode with the on or off flag on the KRLN path.
constexpr std::uint16_t kStandbyTimeout = 60;
// The standby byte of the parameter block: 8 puts standby on.
constexpr int kStandbyOnByte = 8;
constexpr int kStandbyOffByte = 0;
// What the priority getter reports until a value is read.
constexpr int kDefaultPriority = 1;

std::string RunTool(const ToolCall& call) {
    return tesso::DefaultToolRunner().Run(call);
}

// A call of tool on Ethernet adapter nicNumber ("-i2").
ToolCall OnAdapter(std::string_view tool, int nicNumber) {
    ToolCall call{std::string(tool)};
    call.Value("-i" + std::to_string(nicNumber));
    return call;
}

std::string_view TextOf(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// The start of every operation that talks to adapters: the library's driver
// object and the Ethernet adapter it works through.
TESSO_NICPROFILE OpenOperation(int nicNumber) {
    // The library is opened before the NIC lookup. The zeroed profile leaves szMAC empty if the
    // lookup fills nothing, and neither its result nor the count is checked.
    plcmgmt_ini();
    TESSO_NICPROFILE profile{};
    int count = 0;
    KaplcGetNIC(nicNumber, &profile, &count);
    return profile;
}

// A failed step of the KRLN path.
int CloseFailed() {
    // Lets a failing step close the library and give 0 in a single return statement.
    plcmgmt_close();
    return 0;
}

// Finds the local adapter through the profile's Ethernet adapter and makes
// deviceMAC the endpoint (opened with devicePassword when given).
bool OpenEndpoint(const TESSO_NICPROFILE& profile, const char* deviceMAC, const char* devicePassword = nullptr) {
    char localMAC[kMacBufferOctets] = {};
    bool found = false;
    // Only the call's result decides here; found is filled but not used.
    if (kvGetLocalEndpointMAC(profile.szMAC, localMAC, &found) == 0)
        return false;
    // A null deviceMAC becomes an empty text; the password overload is taken only when a password
    // is given.
    const char* target = deviceMAC != nullptr ? deviceMAC : "";
    return (devicePassword != nullptr ? kvSetL2EndpointMMV(target, devicePassword) : kvSetL2EndpointMMV(target)) != 0;
}

// The chip and firmware texts of the endpoint; false when its station
// information cannot be read.
bool ReadKrlnVersion(TESSO_DEVICE* record) {
    tS_APSTA_INFO_CNF info{};
    if (kvGetDeviceVersion(&info) == 0)
        return false;
    // The raw chip id and firmware version are turned into texts by the tesso helpers before they
    // are copied.
    CopyToField(record->szChip, tesso::RefinedKrlnChip(info.chip_id));
    CopyToField(record->szFirmware, tesso::FirmwareText(info.fw_version));
    return true;
}

// Asks the library for the version of every record still without one
// (firmware "null"); a record it cannot read gets failedChip and an empty
// firmware.
void FillMissingVersions(TESSO_DEVICE* list, std::string_view failedChip) {
    for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        // Records whose firmware is already set, by the scan or by an earlier step, are skipped.
        if (!IsUnsetText(record->szFirmware))
            continue;
        // The library is pointed at each record's MAC in turn; a failed switch and a failed read
        // both count as unread.
        const bool isRead = kvSetL2EndpointMMV(record->szMAC) != 0 && ReadKrlnVersion(record);
        if (!isRead) {
            CopyToField(record->szChip, failedChip);
            CopyToField(record->szFirmware, "");
        }
    }
}

// The first 32 hexadecimal digits hpavkey prints for the password, in colon
// form (empty when it prints nothing).
std::string KeyInColonForm(std::string_view option, const char* password) {
    ToolCall call("hpavkey");
    call.Words(option).Value(TextOf(password));
    // Cut to 47 characters and then at the first whitespace: a printed 32-digit key followed by a
    // newline leaves just the 32 digits. Without whitespace, min keeps the whole cut text.
    std::string hex = RunTool(call).substr(0, kKeyTextLimit);
    hex.resize(std::min(hex.find_first_of(" \t\r\n"), hex.size()));
    char colonForm[kColonHexSize] = {};
    InsertColon(hex.c_str(), colonForm);
    return colonForm;
}

int GetDeviceInfoAllKrln(TESSO_DEVICE** list, int nicNumber, const TESSO_NICPROFILE& profile) {
    char localMAC[kMacBufferOctets] = {};
    bool found = false;
    // The local endpoint must be found and selected before the remote list is asked for; if either
    // fails, the result is 0 and *list is untouched.
    if (kvGetLocalEndpointMAC(profile.szMAC, localMAC, &found) == 0 || kvSetL2EndpointMMV(localMAC) == 0)
        return CloseFailed();
    TESSO_DEVICE* remote = kvGetRemoteRates(nullptr);
    *list = remote;
    // Gives up only when there are no remote records and the local adapter was not reported found.
    if (remote == nullptr && !found)
        return CloseFailed();

    TESSO_DEVICE* local = NewDeviceRecord();
    *local = TESSO_DEVICE{};
    // An unreadable local version gives chip "KRLN" with an empty firmware.
    if (!ReadKrlnVersion(local)) {
        CopyToField(local->szChip, "KRLN");
        CopyToField(local->szFirmware, "");
    }
    CopyToField(local->szType, "LOC");
    // The name and both passwords start as unset rather than typed.
    CopyToField(local->szName, kUnsetText);
    CopyToField(local->szMAC, localMAC);
    CopyToField(local->szHostMAC, FieldText(profile.szMAC));
    CopyToField(local->szDevicePassword, kUnsetText);
    CopyToField(local->szNetworkPassword, kUnsetText);
    local->nPriority = 1;
    local->nStandby = 0;
    local->pNext = remote;
    *list = local;

    // qcGetVersionQCM is tried on every record, the local one included; a result of 1 overrides
    // what the library read.
    for (TESSO_DEVICE* record = local; record != nullptr; record = record->pNext) {
        char chip[kChipBufferOctets] = {};
        char firmware[kFirmwareBufferOctets] = {};
        if (qcGetVersionQCM(nicNumber, record->szMAC, chip, firmware) == 1) {
            CopyToField(record->szChip, FieldText(chip));
            CopyToField(record->szFirmware, FieldText(firmware));
        }
    }
    // Records still without firmware get a library read, else "KRLN" and an empty firmware.
    FillMissingVersions(local, "KRLN");
    *list = Inverse(local);
    plcmgmt_close();
    return 1;
}

int GetDeviceInfoAllQca(TESSO_DEVICE** list, int nicNumber, const TESSO_NICPROFILE& profile) {
    ToolCall call = ToolCall("plctool").Value("-ri" + std::to_string(nicNumber)).Words("all");
    const std::string text = RunTool(call);
    TESSO_DEVICE* parsed = tesso::GetDeviceInfoAllA(text, nullptr);
    // Nothing parsed: *list keeps its old value and the result is still 1.
    if (parsed == nullptr)
        return 1;
    *list = parsed;
    char localMAC[kMacBufferOctets] = {};
    bool found = false;
    // The local endpoint lookup here serves only as a check; when it fails, *list already holds
    // the parsed records.
    if (kvGetLocalEndpointMAC(profile.szMAC, localMAC, &found) == 0)
        return CloseFailed();
    // Failed version reads leave an empty chip here, not "KRLN".
    FillMissingVersions(parsed, "");
    plcmgmt_close();
    return 1;
}

int GetDeviceToAllAvgRateKrln(const char* deviceMAC, const TESSO_NICPROFILE& profile, TESSO_DEVICE_AVGRATE** list) {
    if (!OpenEndpoint(profile, deviceMAC))
        return CloseFailed();
    *list = kvGetDeviceToAllAvgRate(nullptr);
    // A null rate list closes the library and gives 0.
    return *list != nullptr ? 1 : CloseFailed();
}

// One parameter-block step of a settings tool: done when the tool reported
// on standard error and exited with status 0. A refusal is a line there
// too, so the report alone does not tell.
bool RunBlockStep(const ToolCall& call) {
    const tesso::ToolOutput result = tesso::DefaultToolRunner().RunCollecting(call);
    // Both are needed: a refusal also writes to standard error, and an exit status of 0 with
    // nothing reported is not taken as done.
    return result.exitStatus == 0 && !result.error.empty();
}

// Reads the adapter's parameter block into the file at path with the
// settings tool; false when it failed.
bool ReadBlock(std::string_view tool, int nicNumber, const char* deviceMAC, const std::string& path) {
    ToolCall call = OnAdapter(tool, nicNumber);
    // -p reads the block into path; deviceMAC names the adapter.
    call.Words("-p").Value(path).Value(TextOf(deviceMAC));
    return RunBlockStep(call);
}

// Reads the adapter's block, changes one byte at offset and writes the block
// back; false when the scratch file cannot be had or a step failed.
bool ChangeBlockByte(std::string_view tool, int nicNumber, const char* deviceMAC, std::string_view offset, int value) {
    // A fresh scratch file per call; an empty path means none could be prepared.
    const std::string path = tesso::PrepareScratchBlockFile();
    if (path.empty() || !ReadBlock(tool, nicNumber, deviceMAC, path))
        return false;
    ToolCall change("setpib");
    // setpib edits the byte at offset in the file. If it prints nothing, that counts as failure
    // and the adapter is not written.
    change.Value(path).Words(offset).Value(std::to_string(value)).Words("-v");
    if (RunTool(change).empty())
        return false;
    ToolCall write = OnAdapter(tool, nicNumber);
    // -P writes the edited file back, along with the option WriteBackOptionFor gives for this
    // tool.
    write.Words("-P").Value(path).Value(TextOf(deviceMAC)).Words(tesso::WriteBackOptionFor(tool));
    return RunBlockStep(write);
}

// The byte at offset of the adapter's block as getpib prints it; empty when
// it could not be read.
std::string ReadBlockByte(std::string_view tool, int nicNumber, const char* deviceMAC, std::string_view offset) {
    const std::string path = tesso::PrepareScratchBlockFile();
    if (path.empty() || !ReadBlock(tool, nicNumber, deviceMAC, path))
        return {};
    ToolCall value("getpib");
    value.Value(path).Words(offset);
    // The raw getpib output; the callers parse it with DecimalValue.
    return RunTool(value);
}

}  // namespace

int KaplcGetNIC(int nicNumber, TESSO_NICPROFILE* profile, int* nicCount) {
    try {
        // pcapdevs lists the Ethernet adapters; GetNIC takes the profile for nicNumber and the
        // count from that text.
        return tesso::GetNIC(RunTool(ToolCall("pcapdevs")), nicNumber, profile, nicCount);
    } catch (...) {
        return 0;
    }
}

int KaplcGetLocalChipset(int nicNumber, char* chipset) {
    try {
        // int6k is tried first, and any output it prints is parsed for the chipset.
        const std::string text = RunTool(ToolCall("int6k").Value("-ri" + std::to_string(nicNumber)));
        if (!text.empty())
            return tesso::GetLocalChipset(text, chipset);
        // The tool printed nothing, so a KRLN chip is probed through the library instead.
        TESSO_NICPROFILE profile{};
        int count = 0;
        KaplcGetNIC(nicNumber, &profile, &count);
        plcmgmt_ini();
        char localMAC[kMacBufferOctets] = {};
        const int result = kvGetLocalMAC_Only_KRLN(profile.szMAC, localMAC);
        // chipset receives "KRLN" only when the probe gives 1, and it must hold kChipBufferOctets
        // bytes.
        if (result == 1 && chipset != nullptr)
            CopyToField(chipset, kChipBufferOctets, "KRLN");
        plcmgmt_close();
        return result == 1 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int KaplcGetDeviceInfoAll(int nicNumber, const char* chipset, TESSO_DEVICE** list) {
    try {
        if (list == nullptr)
            return 0;
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        // The chipset text picks the KRLN library path or the plctool path.
        return tesso::IsKrlnChip(chipset) ? GetDeviceInfoAllKrln(list, nicNumber, profile)
                                          : GetDeviceInfoAllQca(list, nicNumber, profile);
    } catch (...) {
        return 0;
    }
}

int KaplcGetDeviceToAllAvgRate(const char* deviceMAC, int nicNumber, const char* chipset,
                               TESSO_DEVICE_AVGRATE** list) {
    try {
        // Nothing to ask about or to fill: the result is 1 with nothing changed.
        if (chipset == nullptr || list == nullptr)
            return 1;
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        if (tesso::IsKrlnChip(chipset))
            return GetDeviceToAllAvgRateKrln(deviceMAC, profile, list);
        ToolCall call = OnAdapter(tesso::ToolsForChip(chipset).rateTool, nicNumber);
        const std::string text = RunTool(call.Value(TextOf(deviceMAC)));
        // A rate tool that prints nothing falls back to the library path, even for a chip that is
        // not KRLN.
        if (text.empty())
            return GetDeviceToAllAvgRateKrln(deviceMAC, profile, list);
        // A fresh list: the caller's previous rates may still be shown, and
        // must neither be freed nor show up again behind the new ones.
        TESSO_DEVICE_AVGRATE* rates = nullptr;
        // *list changes only when the parser succeeds; the result is 1 either way.
        if (tesso::GetDeviceToAllAvgRate(text, &rates) == 1)
            *list = rates;
        return 1;
    } catch (...) {
        return 1;
    }
}

int KaplcGetDeviceToDeviceAvgRate(const char* fromMAC, const char* toMAC, int nicNumber, const char* chipset,
                                  int* txRate, int* rxRate) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        if (tesso::IsKrlnChip(chipset)) {
            if (!OpenEndpoint(profile, fromMAC))
                return CloseFailed();
            int tx = 0;
            int rx = 0;
            // Only a result of 1 counts; otherwise neither out value is written.
            if (kvGetDeviceToDevcieAvgRate(toMAC != nullptr ? toMAC : "", &tx, &rx) != 1)
                return CloseFailed();
            if (txRate != nullptr)
                *txRate = tx;
            if (rxRate != nullptr)
                *rxRate = rx;
            return 1;
        }
        ToolCall call = OnAdapter(tesso::ToolsForChip(chipset).rateTool, nicNumber);
        // The rate tool is asked from fromMAC's side, and the parser picks toMAC's rates out of
        // its output.
        return tesso::GetDeviceToDeviceAvgRate(RunTool(call.Value(TextOf(fromMAC))), toMAC, txRate, rxRate);
    } catch (...) {
        return 1;
    }
}

int KaplcSetRemoteDeviceNMK(int nicNumber, const char* chipset, const char* deviceMAC, const char* devicePassword,
                            const char* networkPassword, TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        if (tesso::IsKrlnChip(chipset)) {
            // A null password becomes empty, and that empty text is what the records store.
            const char* password = devicePassword != nullptr ? devicePassword : "";
            // Order: open the endpoint with the password, check it with kvCheckDPW, then set the
            // network key; the first failing step closes the library and returns 0.
            if (!OpenEndpoint(profile, deviceMAC, password) || kvCheckDPW(password) != 1 ||
                kvSetDevicNMK(networkPassword != nullptr ? networkPassword : "") != 1)
                return CloseFailed();
            // Every record with that MAC text is updated, not only the first.
            for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
                if (deviceMAC != nullptr && IsSameMac(record->szMAC, deviceMAC)) {
                    CopyToField(record->szDevicePassword, password);
                    CopyToField(record->szNetworkPassword, TextOf(networkPassword));
                }
            }
            return 1;
        }
        // hpavkey turns each password into a key, with -D for the device and -M for the network,
        // in colon form.
        const std::string deviceKey = KeyInColonForm("-D", devicePassword);
        const std::string networkKey = KeyInColonForm("-M", networkPassword);
        ToolCall call = OnAdapter(tesso::ToolsForChip(chipset).keyTool, nicNumber);
        call.Words("-J").Value(TextOf(deviceMAC)).Words("-D").Value(deviceKey).Words("-K").Value(networkKey);
        // The key tool reports on standard error and gets the longer KeyWrite timeout.
        call.Words("-t").Words(kKeyWriteTime).Reading(ToolStream::Error).Within(tesso::ToolTimeout::KeyWrite);
        const std::string text = RunTool(call);
        // No report gives 0, and the records are left as they were.
        if (text.empty())
            return 0;
        return tesso::SetRemoteDeviceNMK(text, deviceMAC, devicePassword, networkPassword, list);
    } catch (...) {
        return 0;
    }
}

int KaplcSetLocalDeviceNMK(int nicNumber, const char* chipset, const char* networkPassword, TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        if (tesso::IsKrlnChip(chipset)) {
            char localMAC[kMacBufferOctets] = {};
            bool found = false;
            if (kvGetLocalEndpointMAC(profile.szMAC, localMAC, &found) == 0 || kvSetL2EndpointMMV(localMAC) == 0 ||
                kvSetDevicNMK(networkPassword != nullptr ? networkPassword : "") != 1)
                return CloseFailed();
            for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
                // Records are matched on the local MAC the library reported, not on a MAC from the
                // caller.
                if (IsSameMac(record->szMAC, localMAC))
                    CopyToField(record->szNetworkPassword, TextOf(networkPassword));
            }
            return 1;
        }
        const std::string networkKey = KeyInColonForm("-M", networkPassword);
        ToolCall call = OnAdapter(tesso::ToolsForChip(chipset).keyTool, nicNumber);
        // -MK sets the network key on the local adapter only.
        call.Words("-MK").Value(networkKey).Reading(ToolStream::Error).Within(tesso::ToolTimeout::KeyWrite);
        const std::string text = RunTool(call);
        if (text.empty())
            return 0;
        return tesso::SetLocalDeviceNMK(text, networkPassword, list);
    } catch (...) {
        return 0;
    }
}

int KaplcSetDevicePriority(const char* deviceMAC, int nicNumber, const char* chipset, PRIORITY_MODEL priority,
                           TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        if (tesso::IsKrlnChip(chipset)) {
            // kvSetQosRule is given both the priority and the chipset text.
            if (!OpenEndpoint(profile, deviceMAC) || kvSetQosRule(priority, chipset) != 1)
                return CloseFailed();
            plcmgmt_close();
        } else {
            const std::string_view tool = tesso::ToolsForChip(chipset).settingsTool;
            if (!ChangeBlockByte(tool, nicNumber, deviceMAC, tesso::PriorityOffsetFor(tool), priority))
                return 0;
        }
        // Reached only after the adapter took the change. The result then tells whether list holds
        // deviceMAC, so a written adapter missing from list gives 0.
        return SetDevicePriority(list, deviceMAC, priority);
    } catch (...) {
        return 0;
    }
}

int KaplcGetDevicePriorityA(const char* deviceMAC, int nicNumber, const char* chipset, int* priority,
                            TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        int value = kDefaultPriority;
        if (tesso::IsKrlnChip(chipset)) {
            if (!OpenEndpoint(profile, deviceMAC) || kvGetQosUnicast(&value, chipset) == 0)
                return CloseFailed();
            plcmgmt_close();
            if (priority != nullptr)
                *priority = value;
        } else {
            // The default is reported before the block is read, so an unreadable block still gives
            // 1 with *priority at the default.
            if (priority != nullptr)
                *priority = kDefaultPriority;
            const std::string_view tool = tesso::ToolsForChip(chipset).settingsTool;
            const std::string text = ReadBlockByte(tool, nicNumber, deviceMAC, tesso::PriorityOffsetFor(tool));
            // A block that could not be read says nothing about the
            // adapter: its record keeps what it held.
            if (text.empty())
                return 1;
            value = tesso::DecimalValue(text);
            if (priority != nullptr)
                *priority = value;
        }
        // Only values in the priority range reach the record; any other value is reported through
        // priority but not stored.
        if (value >= TESSO_PRIORITY_LOW && value <= TESSO_PRIORITY_HIGH)
            SetDevicePriority(list, deviceMAC, value);
        return 1;
    } catch (...) {
        return 1;
    }
}

int KaplcSetDeviceStandbyMode(const char* deviceMAC, int nicNumber, const char* chipset, STANDBY_MODEL mode,
                              TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        const bool isStandbyOn = mode == TESSO_STANDBY_ON;
        if (tesso::IsKrlnChip(chipset)) {
            if (!OpenEndpoint(profile, deviceMAC) ||
                kvSetStandbyMode(isStandbyOn ? 1 : 0, kStandbyTimeout, chipset) != 1)
                return CloseFailed();
            // kvReset follows a successful standby change, before the library is closed.
            kvReset();
            plcmgmt_close();
        } else {
            const std::string_view tool = tesso::ToolsForChip(chipset).settingsTool;
            // The block byte is 8 for on and 0 for off.
            if (!ChangeBlockByte(tool, nicNumber, deviceMAC, tesso::StandbyOffsetFor(tool),
                                 isStandbyOn ? kStandbyOnByte : kStandbyOffByte))
                return 0;
        }
        // As with priority, the result tells whether list holds deviceMAC.
        return SetDeviceStandbyMode(list, deviceMAC, mode);
    } catch (...) {
        return 0;
    }
}

int KaplcGetDeviceStandbyModeA(const char* deviceMAC, int nicNumber, const char* chipset, int* raw,
                               TESSO_DEVICE* list) {
    try {
        const TESSO_NICPROFILE profile = OpenOperation(nicNumber);
        int value = 0;
        // The library reports standby as 1 or 0 and the block as 8 or 0; the block path switches
        // to the second pair below.
        int standbyOnValue = 1;
        int standbyOffValue = 0;
        if (tesso::IsKrlnChip(chipset)) {
            if (!OpenEndpoint(profile, deviceMAC) || kvGetStandbyMode(&value, chipset) != 1)
                return CloseFailed();
            plcmgmt_close();
            if (raw != nullptr)
                *raw = value;
        } else {
            standbyOnValue = kStandbyOnByte;
            standbyOffValue = kStandbyOffByte;
            const std::string_view tool = tesso::ToolsForChip(chipset).settingsTool;
            const std::string text = ReadBlockByte(tool, nicNumber, deviceMAC, tesso::StandbyOffsetFor(tool));
            // An unreadable block gives 1 with *raw and the record unchanged.
            if (text.empty())
                return 1;
            value = tesso::DecimalValue(text);
            if (raw != nullptr)
                *raw = value;
        }
        // A value matching neither is reported through raw but leaves the record's standby as it
        // was.
        if (value == standbyOnValue)
            SetDeviceStandbyMode(list, deviceMAC, TESSO_STANDBY_ON);
        else if (value == standbyOffValue)
            SetDeviceStandbyMode(list, deviceMAC, TESSO_STANDBY_OFF);
        return 1;
    } catch (...) {
        return 1;
    }
}
