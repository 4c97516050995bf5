/*
 * Tests the device operations when they drive outside command-line tools, using small shell
 * scripts in place of the real tools. The fixture writes one script per tool name; each appends
 * its name and bracketed arguments to a shared calls file and prints prepared answers from
 * answers/, picked by name plus first argument, then by name alone, with an optional .err file
 * sent to standard error. The default tool runner is pointed at that folder and restored in
 * TearDown, XDG_RUNTIME_DIR points at a second folder holding the scratch block file, and the
 * thread runs in a test network namespace. Tests set answers with Answer, drop them with Silence,
 * and compare TakeCalls with expected call logs.
 */
#include "device_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device_list.h"
#include "plcmgmt.h"
#include "globle_variable.h"
#include "scratch_file.h"
#include "support/temp_dir.h"
#include "support/test_network.h"
#include "tool_output_parsers.h"
#include "tool_runner.h"

// The device operations on the path of outside tools, against small shell
// tools that note their arguments and print prepared answers. They run in a
// namespace of their own, so that the library's discovery (which some
// operations start) never leaves the machine.

namespace {

// kLocal is the first record of TwoRecords and kDevice the target of most operations.
constexpr const char* kDevice = "00:B0:52:00:00:02";
constexpr const char* kLocal = "00:B0:52:00:00:01";

// Every tool the operations start.
const char* const kToolNames[] = {"pcapdevs", "int6k",  "plctool",   "amptool", "plcrate",
                                  "int6krate", "amprate", "hpavkey", "setpib",  "getpib"};

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    // Saves any existing value before overwriting it, so the destructor can put it back; a
    // variable that was unset is unset again.
    ScopedEnvironment(const char* name, const std::string& value) : m_Name(name) {
        if (const char* old = std::getenv(name))
            m_Old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_Old)
            ::setenv(m_Name, m_Old->c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    // The name pointer is kept, not copied, so the name must outlive the object; the string
    // literals passed here do.
    const char* m_Name;
    std::optional<std::string> m_Old;
};

class DeviceOperationsToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a copy of the runner's settings so TearDown can restore them for later tests.
        m_Saved = tesso::DefaultToolRunner().Configuration();
        tesso::DefaultToolRunner().Configuration().toolFolders = {m_Tools.Path()};
        // Tools are looked up in m_Tools, with the search path emptied.
        tesso::DefaultToolRunner().Configuration().searchPath = "";
        // answers must exist before any script runs; mkdir fails, and the test stops, if it is
        // already there.
        ASSERT_EQ(::mkdir(m_Tools.File("answers").c_str(), 0700), 0);
        // Notes "name <arg>...", then prints answers/<name><first argument>.out
        // or answers/<name>.out, and answers/<name>.err to standard error.
        const std::string dir = m_Tools.Path();
        for (const char* name : kToolNames) {
            const std::string script = m_Tools.File(name);
            // Each argument is logged as <arg>, so spaces and empty arguments stay visible; the
            // name-plus-first-argument file lets one tool answer per option, for example
            // hpavkey-D.out for "hpavkey -D".
            std::ofstream(script) << "#!/bin/sh\n"
                                  << "n=" << name << "\nd='" << dir << "'\n"
                                  << "{ printf '%s' \"$n\"; for a in \"$@\"; do printf ' <%s>' \"$a\"; done; echo; }"
                                     " >> \"$d/calls\"\n"
                                  << "if [ -f \"$d/answers/$n$1.out\" ]; then cat \"$d/answers/$n$1.out\";\n"
                                  << "elif [ -f \"$d/answers/$n.out\" ]; then cat \"$d/answers/$n.out\"; fi\n"
                                  << "if [ -f \"$d/answers/$n.err\" ]; then cat \"$d/answers/$n.err\" >&2; fi\n";
            ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
        }
        // By default pcapdevs lists a single adapter, index 1, with the test network's host MAC
        // and interface.
        Answer("pcapdevs.out", "1 " + m_Network.HostMac() + " " + m_Network.HostInterface() + " 'veth'\n");
    }
    void TearDown() override {
        // Restores the runner's settings before the library is closed.
        tesso::DefaultToolRunner().Configuration() = m_Saved;
        plcmgmt_close();
    }

    void Answer(const std::string& file, const std::string& text) const {
        // Truncates, so each call replaces the previous answer instead of adding to it.
        std::ofstream(m_Tools.File("answers/" + file), std::ios::trunc) << text;
    }
    // Removing the file makes the tool print nothing on that stream; a missing file is simply left
    // missing.
    void Silence(const std::string& file) const { ::unlink(m_Tools.File("answers/" + file).c_str()); }

    // The tools started since the last call, one line each; the scratch
    // file's path reads "PIB".
    std::string TakeCalls() const {
        // The calls file is deleted after reading, so each call returns only what ran since the
        // previous one.
        std::string calls = plctest::ReadFile(m_Tools.File("calls"));
        ::unlink(m_Tools.File("calls").c_str());
        const std::string path = m_Runtime.File("temp.pib");
        // Each occurrence of the scratch path becomes PIB, so expected strings do not depend on
        // the temporary folder.
        for (std::size_t at = calls.find(path); at != std::string::npos; at = calls.find(path))
            calls.replace(at, path.size(), "PIB");
        return calls;
    }

    // A list of the local adapter (first) and kDevice.
    static TESSO_DEVICE* TwoRecords() {
        // Parses two plctool-style lines directly, with no tool started.
        return tesso::GetDeviceInfoAllA(std::string("eth1 ") + kLocal + " QCA7420 fw1\neth1 " + kDevice +
                                            " QCA7420 fw2\n",
                                        nullptr);
    }

    plctest::TempDir m_Tools;
    plctest::TempDir m_Runtime;
    ScopedEnvironment m_RuntimeDir{"XDG_RUNTIME_DIR", m_Runtime.Path()};
    plctest::TestNetwork m_Network;
    plctest::ScopedNamespace m_HostSide{m_Network.HostNamespace()};
    tesso::ToolRunner::Settings m_Saved;
};

// ---- Argument vectors ----------------------------------------------------

TEST_F(DeviceOperationsToolTest, ArgumentsOfTheBlockOperationsPerChip) {
    // Standard error text for the block read and write-back, and answers for setpib and getpib, so
    // every step has output.
    Answer("plctool.err", "read\n");
    Answer("int6k.err", "read\n");
    Answer("amptool.err", "read\n");
    Answer("setpib.out", "changed\n");
    Answer("getpib.out", "2\n");
    // Each operation on kDevice through adapter 2, with a list of two records.
    using Operation = std::function<int(const char* chip, TESSO_DEVICE* list)>;
    const Operation setPriority = [](const char* chip, TESSO_DEVICE* list) {
        return KaplcSetDevicePriority(kDevice, 2, chip, TESSO_PRIORITY_HIGH, list);
    };
    const Operation getPriority = [](const char* chip, TESSO_DEVICE* list) {
        int priority = -1;
        return KaplcGetDevicePriorityA(kDevice, 2, chip, &priority, list);
    };
    const Operation setStandbyOn = [](const char* chip, TESSO_DEVICE* list) {
        return KaplcSetDeviceStandbyMode(kDevice, 2, chip, TESSO_STANDBY_ON, list);
    };
    const Operation setStandbyOff = [](const char* chip, TESSO_DEVICE* list) {
        return KaplcSetDeviceStandbyMode(kDevice, 2, chip, TESSO_STANDBY_OFF, list);
    };
    const Operation getStandby = [](const char* chip, TESSO_DEVICE* list) {
        int raw = -1;
        return KaplcGetDeviceStandbyModeA(kDevice, 2, chip, &raw, list);
    };
    struct Row {
        const char* name;
        const char* chip;
        Operation operation;
        std::string calls;  // after pcapdevs
    };
    // The bracketed target MAC as it appears in the call log.
    const std::string device = std::string(" <") + kDevice + ">";
    // Each row shows the same pattern: read the block into PIB, change one byte with setpib or
    // read it with getpib, then write the block back. The chip picks the tool, offset and
    // write-back flags; QCA7420 uses plctool, offset 700 and -FF, INT6400 uses int6k, offset 20C
    // and -C 2, and the unknown XYZ falls to plctool with standby offset 1D81.
    const Row rows[] = {
        {"priority with plctool", "QCA7420", setPriority,
         "plctool <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <700> <byte> <3> <-v>\n"
         "plctool <-i2> <-P> <PIB>" + device + " <-FF>\n"},
        {"priority with int6k", "INT6400", setPriority,
         "int6k <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <20C> <byte> <3> <-v>\n"
         "int6k <-i2> <-P> <PIB>" + device + " <-C> <2>\n"},
        {"priority with amptool", "AR7400", setPriority,
         "amptool <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <20C> <byte> <3> <-v>\n"
         "amptool <-i2> <-P> <PIB>" + device + " <-C> <2>\n"},
        {"priority of QCA7500 with plctool", "QCA7500", setPriority,
         "plctool <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <700> <byte> <3> <-v>\n"
         "plctool <-i2> <-P> <PIB>" + device + " <-FF>\n"},
        {"priority read with plctool", "QCA6410", getPriority,
         "plctool <-i2> <-p> <PIB>" + device + "\ngetpib <PIB> <700> <byte>\n"},
        {"priority read with int6k", "AR6400", getPriority,
         "int6k <-i2> <-p> <PIB>" + device + "\ngetpib <PIB> <20C> <byte>\n"},
        {"standby on with plctool", "QCA7420", setStandbyOn,
         "plctool <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <1D81> <byte> <8> <-v>\n"
         "plctool <-i2> <-P> <PIB>" + device + " <-FF>\n"},
        {"standby off with int6k", "INT6400", setStandbyOff,
         "int6k <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <1D81> <byte> <0> <-v>\n"
         "int6k <-i2> <-P> <PIB>" + device + " <-C> <2>\n"},
        {"standby on with amptool", "QCA7450", setStandbyOn,
         "amptool <-i2> <-p> <PIB>" + device + "\nsetpib <PIB> <2A89> <byte> <8> <-v>\n"
         "amptool <-i2> <-P> <PIB>" + device + " <-C> <2>\n"},
        {"standby read with amptool", "AR7400", getStandby,
         "amptool <-i2> <-p> <PIB>" + device + "\ngetpib <PIB> <2A89> <byte>\n"},
        {"standby read of an unknown chip with plctool", "XYZ", getStandby,
         "plctool <-i2> <-p> <PIB>" + device + "\ngetpib <PIB> <1D81> <byte>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears calls left by the previous row.
        TakeCalls();
        TESSO_DEVICE* list = TwoRecords();
        EXPECT_EQ(row.operation(row.chip, list), 1);
        DeleteList(list);
        // pcapdevs runs first on every operation.
        EXPECT_EQ(TakeCalls(), "pcapdevs\n" + row.calls);
    }
}

TEST_F(DeviceOperationsToolTest, ArgumentsOfKeysAndRates) {
    Answer("hpavkey-D.out", "00112233445566778899AABBCCDDEEFF\n");  // device key, line end dropped by the cut
    Answer("hpavkey-M.out", "FFEEDDCCBBAA99887766554433221100");
    // The text each key-writing tool prints on standard error; Setting is its tenth word.
    const std::string keySet = "a b c d e f g h i Setting\n";
    Answer("plctool.err", keySet);
    Answer("int6k.err", keySet);
    Answer("amptool.err", keySet);
    struct Row {
        const char* name;
        std::function<int()> operation;
        std::string calls;
    };
    // hpavkey's hex keys reappear in the key call with colons between the byte pairs.
    const std::string deviceKey = "<00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF>";
    const std::string networkKey = "<FF:EE:DD:CC:BB:AA:99:88:77:66:55:44:33:22:11:00>";
    // Passwords with spaces, quotes and a semicolon reach hpavkey as single arguments unchanged.
    const Row rows[] = {
        {"remote key with plctool",
         [] { return KaplcSetRemoteDeviceNMK(3, "QCA7420", kDevice, "pass word 'x'", "Network Pw", nullptr); },
         "hpavkey <-D> <pass word 'x'>\nhpavkey <-M> <Network Pw>\nplctool <-i3> <-J> <00:B0:52:00:00:02> <-D> " +
             deviceKey + " <-K> " + networkKey + " <-t> <3000>\n"},
        {"remote key of QCA7500 with int6k",
         [] { return KaplcSetRemoteDeviceNMK(1, "QCA7500", kDevice, "pw", "net", nullptr); },
         "hpavkey <-D> <pw>\nhpavkey <-M> <net>\nint6k <-i1> <-J> <00:B0:52:00:00:02> <-D> " + deviceKey +
             " <-K> " + networkKey + " <-t> <3000>\n"},
        {"local key with amptool", [] { return KaplcSetLocalDeviceNMK(2, "AR7400", "Net Pw;rm", nullptr); },
         "hpavkey <-M> <Net Pw;rm>\namptool <-i2> <-MK> " + networkKey + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TakeCalls();
        EXPECT_EQ(row.operation(), 1);
        EXPECT_EQ(TakeCalls(), "pcapdevs\n" + row.calls);
    }

    struct RateRow {
        const char* chip;
        const char* tool;
    };
    // QCA7420 and QCA6410 use plcrate, AR7400 and QCA7450 amprate, and every other chip, unknown
    // names included, int6krate.
    const RateRow rateRows[] = {{"QCA7420", "plcrate"}, {"QCA6410", "plcrate"}, {"AR7400", "amprate"},
                                {"QCA7450", "amprate"}, {"QCA7500", "int6krate"}, {"INT6400", "int6krate"},
                                {"AR6400", "int6krate"}, {"other", "int6krate"}};
    for (const RateRow& row : rateRows) {
        SCOPED_TRACE(row.chip);
        // Two lines: a full one with TX and RX, and a second naming kLocal with only a TX figure.
        Answer(std::string(row.tool) + ".out",
               std::string("1 to ") + kLocal + " TX 500 Mbps a b c RX 400 Mbps\n" + kLocal + " TX 321\n");
        TakeCalls();
        TESSO_DEVICE_AVGRATE* rates = nullptr;
        EXPECT_EQ(KaplcGetDeviceToAllAvgRate(kDevice, 4, row.chip, &rates), 1);
        // The second line starts a record of its own, at the head.
        ASSERT_NE(rates, nullptr);
        ASSERT_NE(rates->pNext, nullptr);
        EXPECT_STREQ(rates->pNext->szMAC, kLocal);
        EXPECT_EQ(rates->pNext->nTxRate, 500);
        EXPECT_EQ(rates->pNext->nRxRate, 400);
        // A second read replaces the list instead of adding to it.
        TESSO_DEVICE_AVGRATE* first = rates;
        EXPECT_EQ(KaplcGetDeviceToAllAvgRate(kDevice, 4, row.chip, &rates), 1);
        // The second read allocates a new list; the old head stays valid until it is freed below.
        EXPECT_NE(rates, first);
        ASSERT_NE(rates->pNext, nullptr);
        EXPECT_EQ(rates->pNext->pNext, nullptr);
        DeleteList(first);
        DeleteList(rates);
        int tx = -1;
        int rx = -1;
        // Between kDevice and kLocal, tx is 500 from the first line and rx is 321, the second
        // line's TX figure.
        EXPECT_EQ(KaplcGetDeviceToDeviceAvgRate(kDevice, kLocal, 4, row.chip, &tx, &rx), 1);
        EXPECT_EQ(tx, 500);
        EXPECT_EQ(rx, 321);
        const std::string call = std::string(row.tool) + " <-i4> <" + kDevice + ">\n";
        // Each of the three reads runs pcapdevs and then the rate tool once with the adapter index
        // and the source MAC.
        EXPECT_EQ(TakeCalls(), "pcapdevs\n" + call + "pcapdevs\n" + call + "pcapdevs\n" + call);
        // Silenced so that only the next chip's tool answers in the next row.
        Silence(std::string(row.tool) + ".out");
    }
}

// ---- Results of the tool path ---------------------------------------------

TEST_F(DeviceOperationsToolTest, AnySilentStepFailsTheBlockWrite) {
    struct Row {
        const char* name;
        const char* silent;  // the answer file left out
        int result;
    };
    // One result per row applies to both the priority write and the standby write.
    const Row rows[] = {
        {"all answer", nullptr, 1},
        {"block read silent", "plctool.err", 0},
        {"setpib silent", "setpib.out", 0},
        {"write-back silent", "plctool.err", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Answer("plctool.err", "done\n");
        Answer("setpib.out", "changed\n");
        if (row.silent != nullptr)
            Silence(row.silent);
        TESSO_DEVICE* list = TwoRecords();
        // On failure both fields keep their starting values, priority 1 and standby 1; on success
        // each field reads 0 afterwards.
        FindDevice(list, kDevice)->nStandby = 1;
        EXPECT_EQ(KaplcSetDevicePriority(kDevice, 1, "QCA7420", TESSO_PRIORITY_LOW, list), row.result);
        EXPECT_EQ(FindDevice(list, kDevice)->nPriority, row.result == 1 ? 0 : 1);
        EXPECT_EQ(KaplcSetDeviceStandbyMode(kDevice, 1, "QCA7420", TESSO_STANDBY_ON, list), row.result);
        EXPECT_EQ(FindDevice(list, kDevice)->nStandby, row.result == 1 ? 0 : 1);
        DeleteList(list);
    }
    // Written to the adapter, but no record of it: 0.
    Answer("plctool.err", "done\n");
    // With a null list the adapter is still written, but with no record to update both results are
    // 0.
    EXPECT_EQ(KaplcSetDevicePriority("00:B0:52:00:00:09", 1, "QCA7420", TESSO_PRIORITY_LOW, nullptr), 0);
    EXPECT_EQ(KaplcSetDeviceStandbyMode("00:B0:52:00:00:09", 1, "QCA7420", TESSO_STANDBY_OFF, nullptr), 0);
}

TEST_F(DeviceOperationsToolTest, ReadsOfTheBlockByte) {
    Answer("plctool.err", "done\n");
    struct Row {
        const char* name;
        std::optional<std::string> getpib;  // nullopt: prints nothing
        int priority;        // the caller's, after the read
        int recordPriority;  // was 2
        int raw;             // was -1
        int recordStandby;   // was 1
    };
    // One getpib answer feeds both reads: 0 and 3 update the priority record, 8 stores standby 0
    // and leaves priority 2, 77 reaches the caller but changes no record, a non-number reads as 0,
    // and no output gives priority 1, raw -1 and unchanged records.
    const Row rows[] = {
        {"0", "0\n", 0, 0, 0, 1},
        {"3", "3", 3, 3, 3, 1},
        {"8: standby on", "8\n", 8, 2, 8, 0},
        {"out of range", "77\n", 77, 2, 77, 1},
        {"not a number", "n/a\n", 0, 0, 0, 1},
        {"nothing read", std::nullopt, 1, 2, -1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.getpib)
            Answer("getpib.out", *row.getpib);
        else
            Silence("getpib.out");
        TESSO_DEVICE* list = TwoRecords();
        FindDevice(list, kDevice)->nPriority = 2;
        FindDevice(list, kDevice)->nStandby = 1;
        int priority = -1;
        // Both reads return 1 even when getpib prints nothing.
        EXPECT_EQ(KaplcGetDevicePriorityA(kDevice, 1, "QCA7420", &priority, list), 1);
        EXPECT_EQ(priority, row.priority);
        EXPECT_EQ(FindDevice(list, kDevice)->nPriority, row.recordPriority);
        int raw = -1;
        EXPECT_EQ(KaplcGetDeviceStandbyModeA(kDevice, 1, "QCA7420", &raw, list), 1);
        EXPECT_EQ(raw, row.raw);
        EXPECT_EQ(FindDevice(list, kDevice)->nStandby, row.recordStandby);
        DeleteList(list);
    }
}

TEST_F(DeviceOperationsToolTest, KeyWriteResults) {
    struct Row {
        const char* name;
        std::optional<std::string> error;  // the key tool's standard error
        bool hasKeys;                      // hpavkey prints keys
        int result;
    };
    // Setting followed by done, or Setting alone, is taken; Setting followed by error, a line
    // without Setting, or no output at all is refused.
    const Row rows[] = {
        {"taken", "a b c d e f g h i Setting key k l done\n", true, 1},
        {"taken without keys printed", "a b c d e f g h i Setting\n", false, 1},
        {"refused", "a b c d e f g h i Setting key k l error\n", true, 0},
        {"no Setting", "a b c d e f g h i Failed\n", true, 0},
        {"silent", std::nullopt, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.error)
            Answer("plctool.err", *row.error);
        else
            Silence("plctool.err");
        if (row.hasKeys)
            Answer("hpavkey.out", "00112233445566778899AABBCCDDEEFF");
        else
            Silence("hpavkey.out");
        TESSO_DEVICE* list = TwoRecords();
        EXPECT_EQ(KaplcSetRemoteDeviceNMK(1, "QCA7420", kDevice, "DevicePw", "NetworkPw", list), row.result);
        // The remote write stores only kDevice's device password; the local record's network
        // password stays "null" until the local write.
        EXPECT_STREQ(FindDevice(list, kDevice)->szDevicePassword, row.result == 1 ? "DevicePw" : "null");
        EXPECT_STREQ(FindDevice(list, kLocal)->szNetworkPassword, "null");
        EXPECT_EQ(KaplcSetLocalDeviceNMK(1, "QCA7420", "LocalNetPw", list), row.result);
        EXPECT_STREQ(FindDevice(list, kLocal)->szNetworkPassword, row.result == 1 ? "LocalNetPw" : "null");
        DeleteList(list);
    }
    // Skips the call-log check when any row has already failed.
    if (::testing::Test::HasFailure())
        return;
    Silence("hpavkey.out");
    Answer("plctool.err", "a b c d e f g h i Setting\n");
    TakeCalls();
    // With hpavkey silent the key is empty, yet the write still returns 1.
    EXPECT_EQ(KaplcSetLocalDeviceNMK(1, "QCA7420", "x", nullptr), 1);
    // A local write has no hpavkey -D step, and the empty key still passes as the empty argument
    // <>.
    EXPECT_EQ(TakeCalls(), "pcapdevs\nhpavkey <-M> <x>\nplctool <-i1> <-MK> <>\n");
}

TEST_F(DeviceOperationsToolTest, RatesOfTheToolPath) {
    // A silent rate tool hands over to the library, which finds no adapter
    // here: the list stays, the result is 0.
    TESSO_DEVICE_AVGRATE* before = NewRateRecord();
    TESSO_DEVICE_AVGRATE* rates = before;
    EXPECT_EQ(KaplcGetDeviceToAllAvgRate(kDevice, 1, "QCA7420", &rates), 0);
    // The caller's pointer is left as it was when the read fails.
    EXPECT_EQ(rates, before);
    // Text without any rate word: the list stays, the result is 1.
    Answer("plcrate.out", "Primary\n");
    EXPECT_EQ(KaplcGetDeviceToAllAvgRate(kDevice, 1, "QCA7420", &rates), 1);
    EXPECT_EQ(rates, before);
    // Without a chip identifier nothing is asked.
    TakeCalls();
    // With a null chip the result is 1 and no tool starts, not even pcapdevs.
    EXPECT_EQ(KaplcGetDeviceToAllAvgRate(kDevice, 1, nullptr, &rates), 1);
    EXPECT_EQ(TakeCalls(), "");
    DeleteList(before);

    // Device to device: the destination once only, or not at all.
    struct Row {
        const char* name;
        std::optional<std::string> text;
    };
    const Row rows[] = {
        {"once", std::string(kLocal) + " TX 500 Mbps\n"},
        {"absent", "00:B0:52:00:00:07 TX 500 Mbps\n"},
        {"silent", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.text)
            Answer("plcrate.out", *row.text);
        else
            Silence("plcrate.out");
        int tx = -1;
        int rx = -1;
        // A single line naming kLocal is not enough: the result is 0, as when the destination is
        // absent or the tool is silent.
        EXPECT_EQ(KaplcGetDeviceToDeviceAvgRate(kDevice, kLocal, 1, "QCA7420", &tx, &rx), 0);
        EXPECT_EQ(tx, -1);
        EXPECT_EQ(rx, -1);
    }
}

TEST_F(DeviceOperationsToolTest, AdapterListAndLocalChip) {
    // Two adapters listed; index 2 is asked for.
    Answer("pcapdevs.out", "1 02:00:5E:10:00:01 eth0 'First card'\n2 02:00:5E:10:00:02 eth1 'Second card'\n");
    TESSO_NICPROFILE profile{};
    int count = 0;
    EXPECT_EQ(KaplcGetNIC(2, &profile, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(profile.nIndex, 2);
    EXPECT_STREQ(profile.szMAC, "02:00:5E:10:00:02");
    EXPECT_STREQ(profile.szDescription, "Second card");
    // Index 3 is past the end: result 0, count still set to 2, and the profile keeps index 2.
    EXPECT_EQ(KaplcGetNIC(3, &profile, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(profile.nIndex, 2);

    Silence("pcapdevs.out");
    count = 7;
    // Silent pcapdevs: result 0, and neither count nor profile changes.
    EXPECT_EQ(KaplcGetNIC(1, &profile, &count), 0);
    EXPECT_EQ(count, 7);
    EXPECT_STREQ(profile.szMAC, "02:00:5E:10:00:02");

    Answer("int6k.out", "eth1 00:B0:52:00:00:01 AR7400 MAC-AR7400-v1\n");
    TakeCalls();
    char chip[10] = "";
    // Only int6k runs, with -ri and the adapter index joined in one argument; the chip is the
    // third word of its line.
    EXPECT_EQ(KaplcGetLocalChipset(3, chip), 1);
    EXPECT_STREQ(chip, "AR7400");
    EXPECT_EQ(TakeCalls(), "int6k <-ri3>\n");
    // No int6k answer and no KRLN adapter found: the identifier stays.
    Silence("int6k.out");
    // pcapdevs points at the host adapter again, so the library search runs and finds no KRLN
    // adapter.
    Answer("pcapdevs.out", "1 " + m_Network.HostMac() + " " + m_Network.HostInterface() + " 'veth'\n");
    std::strcpy(chip, "old");
    EXPECT_EQ(KaplcGetLocalChipset(1, chip), 0);
    EXPECT_STREQ(chip, "old");
}

TEST_F(DeviceOperationsToolTest, ScanOfTheToolPathWithoutAdapterNearby) {
    // plctool's lines are stored even when the library then finds no adapter.
    Answer("plctool.out", std::string("eth1 ") + kLocal + " QCA7420 fw-local\neth1 " + kDevice + " QCA7420 fw\n");
    TESSO_DEVICE* list = nullptr;
    TakeCalls();
    // Result 0 although the list is filled: the records come from plctool, and the library step
    // finds no adapter.
    EXPECT_EQ(KaplcGetDeviceInfoAll(2, "QCA7420", &list), 0);
    EXPECT_EQ(TakeCalls(), "pcapdevs\nplctool <-ri2> <all>\n");
    ASSERT_NE(list, nullptr);
    // Records are in reverse of plctool's lines: kDevice at the head, the local record after it.
    EXPECT_STREQ(list->szMAC, kDevice);
    ASSERT_NE(list->pNext, nullptr);
    EXPECT_STREQ(list->pNext->szType, "LOC");
    DeleteList(list);

    // plctool prints nothing: the list stays as it was.
    Silence("plctool.out");
    // A placeholder record shows that the caller's list is kept, with result 1, when plctool
    // prints nothing.
    TESSO_DEVICE* before = NewDeviceRecord();
    list = before;
    EXPECT_EQ(KaplcGetDeviceInfoAll(2, "QCA7420", &list), 1);
    EXPECT_EQ(list, before);
    DeleteList(before);

    // The scan starts from nothing: an empty chip query takes this path.
    CGlobleVariable::nComboNicPos = 1;
    TakeCalls();
    EXPECT_EQ(CGlobleVariable::getDevicePtr(), nullptr);
    EXPECT_EQ(CGlobleVariable::nNICNumber, 2);
    const std::string calls = TakeCalls();
    // The log starts with the 13 characters "int6k <-ri2>\n", and plctool for all adapters follows
    // later.
    EXPECT_EQ(calls.substr(0, 13), "int6k <-ri2>\n");
    EXPECT_NE(calls.find("plctool <-ri2> <all>\n"), std::string::npos);
}

// ---- The scratch block file ------------------------------------------------

TEST_F(DeviceOperationsToolTest, ScratchFileIsPrivateAndStartsEmpty) {
    const std::string path = m_Runtime.File("temp.pib");
    std::ofstream(path) << "another adapter's block";
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // An existing file open to others is emptied, set to mode 0600, and its path returned.
    EXPECT_EQ(tesso::PrepareScratchBlockFile(), path);
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_size, 0);

    // A symbolic link in its place is not followed, and the operations fail.
    const std::string target = m_Tools.File("victim");
    std::ofstream(target) << "keep";
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    // A symbolic link at the path makes PrepareScratchBlockFile return an empty string.
    EXPECT_EQ(tesso::PrepareScratchBlockFile(), "");
    Answer("plctool.err", "done\n");
    Answer("setpib.out", "changed\n");
    TESSO_DEVICE* list = TwoRecords();
    // The priority write then fails and the record keeps priority 1.
    EXPECT_EQ(KaplcSetDevicePriority(kDevice, 1, "QCA7420", TESSO_PRIORITY_HIGH, list), 0);
    EXPECT_EQ(FindDevice(list, kDevice)->nPriority, 1);
    DeleteList(list);
    // The link's target keeps its contents.
    EXPECT_EQ(plctest::ReadFile(target), "keep");

    // A runtime folder others may write into is not used: the cache folder is.
    ASSERT_EQ(::chmod(m_Runtime.Path().c_str(), 0777), 0);
    plctest::TempDir home;
    ScopedEnvironment cache("XDG_CACHE_HOME", home.File("cache"));
    // With the runtime folder at mode 0777, the path moves under XDG_CACHE_HOME into a
    // tesso-utility folder created with mode 0700.
    EXPECT_EQ(tesso::PrepareScratchBlockFile(), home.File("cache/tesso-utility/temp.pib"));
    ASSERT_EQ(::lstat(home.File("cache/tesso-utility").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

}  // namespace
