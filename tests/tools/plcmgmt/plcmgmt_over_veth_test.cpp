// The built plcmgmt program against plcsim: each run goes into the host
// namespace of a fresh simulated network, as a user would start it there.
// Text and JSON outputs are compared with the files in golden/, with the
// host interface's name and MAC (new for every network) masked. Set
// PLCMGMT_UPDATE_GOLDEN=1 to rewrite the golden files from the outputs.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plcmgmt.h"
#include "support/frame_repeater.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"

namespace {

using plctest::SimNetwork;

constexpr const char* kLocal = "02:00:00:00:00:01";
constexpr const char* kRemote = "02:00:00:00:00:02";
constexpr const char* kRemotePassword = "REMOTE-DEVICE-PASSWORD";
constexpr unsigned short kSetKey = 0xA018;

std::string Scenario(const std::string& name) {
    return std::string(PLCMGMT_SOURCE_DIR) + "/tools/plcsim/scenarios/" + name;
}

std::string TestData(const std::string& name) {
    return std::string(PLCMGMT_CLI_TEST_DIR) + "/data/" + name;
}

std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a shell command; its standard output and exit code.
CliRun RunShell(const std::string& command) {
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, read);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A user other than root may be unable to reach the build tree (a clone in a
// private folder): such a run starts copies of the program and its library
// from a folder anyone may read. Returns the program to start.
std::string ReadableCopyOfCli(const plctest::TempDir& directory) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(directory.Path()) / "bin";
    fs::create_directories(folder);
    const fs::path library(PLCMGMT_LIBRARY_PATH);
    fs::copy_file(PLCMGMT_CLI_PATH, folder / "plcmgmt");
    fs::copy_file(library, folder / PLCMGMT_LIBRARY_SONAME);
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    for (const fs::path& path : {fs::path(directory.Path()), folder, folder / "plcmgmt",
                                 folder / PLCMGMT_LIBRARY_SONAME})
        fs::permissions(path, readable);
    return "env LD_LIBRARY_PATH=" + ShellQuoted(folder.string()) + " " + ShellQuoted((folder / "plcmgmt").string());
}

// Runs plcmgmt with arguments in the host namespace of network. prefix goes
// between the namespace and the program (e.g. a change of user).
CliRun RunCli(const SimNetwork& network, const std::vector<std::string>& arguments,
              const std::vector<std::string>& prefix = {}) {
    plctest::TempDir directory;
    std::string command = "cd / && ip netns exec " + ShellQuoted(network.HostNamespace());
    for (const std::string& word : prefix)
        command += " " + ShellQuoted(word);
    command += " " + (prefix.empty() ? ShellQuoted(PLCMGMT_CLI_PATH) : ReadableCopyOfCli(directory));
    for (const std::string& word : arguments)
        command += " " + ShellQuoted(word);
    command += " 2>" + ShellQuoted(directory.File("err"));
    CliRun run = RunShell(command);
    run.err = plctest::ReadFile(directory.File("err"));
    return run;
}

// As RunCli, but on a pseudo-terminal made by script(1), which joins
// standard output and standard error in out.
CliRun RunOnTerminal(const SimNetwork& network, const std::vector<std::string>& arguments) {
    std::string program = ShellQuoted(PLCMGMT_CLI_PATH);
    for (const std::string& word : arguments)
        program += " " + ShellQuoted(word);
    const std::string command = "cd / && ip netns exec " + ShellQuoted(network.HostNamespace()) +
                                " script -qec " + ShellQuoted(program) + " /dev/null </dev/null";
    return RunShell(command);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Masked(std::string text, const SimNetwork& network) {
    ReplaceAll(text, network.HostInterface(), "<HOST_IF>");
    ReplaceAll(text, network.HostMac(), "<HOST_MAC>");
    return text;
}

void ExpectGolden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(PLCMGMT_CLI_TEST_DIR) + "/golden/" + name;
    if (std::getenv("PLCMGMT_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path) << actual;
        return;
    }
    EXPECT_EQ(actual, plctest::ReadFile(path)) << "golden file " << path;
}

// Commands that leave the simulated network as it was, so one network
// serves them all.
TEST(PlcmgmtOverVethTest, ReadingCommandsMatchGoldenFiles) {
    SimNetwork network(Scenario("two_adapters.json"));
    struct Row {
        const char* golden;
        std::vector<std::string> arguments;
    };
    const Row rows[] = {
        {"adapters.txt", {"adapters"}},
        {"adapters.json", {"adapters", "--json"}},
        {"discover.txt", {"discover"}},
        {"discover.json", {"discover", "--json"}},
        {"info_local.txt", {"info", "local"}},
        {"info_remote.json", {"info", kRemote, "--json"}},
        {"stats.txt", {"stats", kLocal}},
        {"stats.json", {"--json", "stats", "local"}},
        {"topology.txt", {"topology"}},
        {"topology.json", {"topology", "--json"}},
        {"param_get.txt", {"param", "get", "local", "41"}},
        {"param_get.json", {"param", "get", "local", "41", "--json"}},
        {"standby_get_remote.txt", {"standby", "get", kRemote}},
        {"standby_get_remote.json", {"standby", "get", kRemote, "--json"}},
        {"qos_get.json", {"qos", "get", kLocal, "--json"}},
        {"check_dpw.txt", {"check-dpw", kRemote, kRemotePassword}},
        {"keys_nmk.txt", {"keys", "nmk", "HomePlugAV"}},
        {"keys_dak.json", {"keys", "dak", kRemotePassword, "--json"}},
        {"keys_nid.txt", {"keys", "nid", "HomePlugAV"}},
        {"keys_dpw.txt", {"keys", "dpw", kRemote}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.golden);
        const CliRun run = RunCli(network, row.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        ExpectGolden(row.golden, Masked(run.out, network));
    }
}

TEST(PlcmgmtOverVethTest, SetNmkMovesTheRemoteAdapterOutOfTheNetwork) {
    SimNetwork network(Scenario("two_adapters.json"));
    // A wrong device password is caught before anything is written.
    CliRun run = RunCli(network, {"set-nmk", kRemote, "AnotherNetwork", "--dpw", "WRONG-DEVICE-PASSWORD"});
    EXPECT_EQ(run.exitCode, 8);
    EXPECT_NE(run.err.find("does not match the device key of 02:00:00:00:00:02; nothing was written"),
              std::string::npos)
        << run.err;
    for (const auto& request : network.ReadRequests())
        EXPECT_NE(request.value("mmtype", 0), kSetKey);

    run = RunCli(network, {"set-nmk", kRemote, "AnotherNetwork", "--dpw", kRemotePassword, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectGolden("set_nmk.json", run.out);
    bool keyWritten = false;
    for (const auto& request : network.ReadRequests())
        keyWritten |= request.value("mmtype", 0) == kSetKey && request.value("adapter", "") == kRemote;
    EXPECT_TRUE(keyWritten);

    // The local adapter no longer shares its key with the remote one.
    run = RunCli(network, {"stats", "local"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find(kRemote), std::string::npos) << run.out;
    // Back in the same network under the local adapter's key.
    run = RunCli(network, {"set-nmk", kLocal, "AnotherNetwork"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    run = RunCli(network, {"stats", "local"});
    EXPECT_NE(run.out.find(kRemote), std::string::npos) << run.out;
}

TEST(PlcmgmtOverVethTest, WritesAreReadBack) {
    SimNetwork network(Scenario("two_adapters.json"));
    struct Row {
        const char* name;
        std::vector<std::string> write;
        std::vector<std::string> read;
        const char* expected;  // in the read's JSON
    };
    const Row rows[] = {
        {"parameter", {"param", "set", "local", "41", "--width", "2", "0x803C"}, {"param", "get", "local", "41"},
         "\"values\": [\n    32828\n  ]"},
        {"qos priority", {"qos", "set", kRemote, "2"}, {"qos", "get", kRemote}, "\"unicast_priority\": 2"},
        {"qos cleared", {"qos", "clear", kRemote}, {"qos", "get", kRemote}, "\"rules\": []"},
        // The remote adapter is a KRLN321: its standby lives in parameter 92.
        {"standby off", {"standby", "set", kRemote, "off"}, {"param", "get", kRemote, "92"},
         "\"values\": [\n    60\n  ]"},
        {"factory settings back", {"factory-reset", kRemote}, {"standby", "get", kRemote}, "\"standby\": true"},
        {"restart", {"restart", kLocal}, {"info", "local"}, "\"firmware\": \"1.2.3\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun write = RunCli(network, row.write);
        EXPECT_EQ(write.exitCode, 0) << write.err;
        std::vector<std::string> read = row.read;
        read.push_back("--json");
        const CliRun readBack = RunCli(network, read);
        EXPECT_EQ(readBack.exitCode, 0) << readBack.err;
        EXPECT_NE(readBack.out.find(row.expected), std::string::npos) << readBack.out;
    }
    // A write that changes the parameter's width is refused by the adapter.
    const CliRun refused = RunCli(network, {"param", "set", "local", "41", "--width", "1", "1"});
    EXPECT_EQ(refused.exitCode, 8);
    EXPECT_NE(refused.err.find("refused the values for parameter 41"), std::string::npos) << refused.err;
}

TEST(PlcmgmtOverVethTest, FailuresGiveMessagesAndExitCodes) {
    SimNetwork network(TestData("refusing_restart.json"));
    struct Row {
        const char* name;
        std::vector<std::string> prefix;
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    const Row rows[] = {
        {"no permission", {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--inh-caps=-all"},
         {"discover"}, 3, "plcmgmt: no permission to capture and send raw Ethernet frames: run plcmgmt as root, or "
                          "grant it the capabilities once with 'sudo setcap cap_net_raw,cap_net_admin+ep"},
        {"unknown interface", {}, {"discover", "--iface", "nosuch0"}, 4,
         "plcmgmt: no Ethernet adapter named 'nosuch0' on this host (plcmgmt adapters lists them)\n"},
        {"unknown interface MAC", {}, {"discover", "--iface", "02:00:00:AA:BB:CC"}, 4,
         "no Ethernet adapter named '02:00:00:AA:BB:CC'"},
        {"bad MAC text", {}, {"info", "02:00:00:00:00:0G"}, 2,
         "plcmgmt: '02:00:00:00:00:0G' is not a MAC address: expected six hexadecimal pairs joined by ':', as "
         "00:1F:84:10:00:01\n"},
        {"network password too short", {}, {"set-nmk", "local", "short"}, 2,
         "plcmgmt: the network password has 5 characters; it must have 8 to 64\n"},
        {"device password too short", {}, {"check-dpw", "local", "TOO-SHORT"}, 2,
         "plcmgmt: the device password has 9 characters; it must have 16 to 64\n"},
        {"--dpw too long", {}, {"info", "local", "--dpw", std::string(65, 'A')}, 2,
         "the device password given with --dpw has 65 characters"},
        {"unknown command", {}, {"frobnicate"}, 2, "plcmgmt: unknown command 'frobnicate' (see plcmgmt --help)\n"},
        {"missing word", {}, {"param", "get", "local"}, 2, "plcmgmt: usage: plcmgmt [OPTIONS] param get DEVICE ID\n"},
        {"device error confirmation", {}, {"restart", "local"}, 7,
         "plcmgmt: 02:00:00:00:00:01 refused the restart request with an error confirmation (code 1, subcode 0, "
         "argument 0xA020)\n"},
        {"wrong device password", {}, {"check-dpw", kRemote, "NOT-THE-REMOTE-PASSWORD"}, 8,
         "plcmgmt: the device password does not match the device key of 02:00:00:00:00:02\n"},
        {"time-out", {}, {"info", "02:00:00:00:00:09"}, 6,
         "plcmgmt: time-out: 02:00:00:00:00:09 did not answer the station information request\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(network, row.arguments, row.prefix);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(Masked(run.err, network).find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }

    // With the simulator gone nothing answers discovery, on the named host
    // adapter or on any.
    network.Stop();
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named host adapter" : "any host adapter");
        std::vector<std::string> arguments = {"discover", "--timeout", "200"};
        if (named)
            arguments.insert(arguments.end(), {"--iface", network.HostInterface()});
        const CliRun run = RunCli(network, arguments);
        EXPECT_EQ(run.exitCode, 5) << run.err;
        EXPECT_NE(run.err.find("no power-line adapter answered discovery"), std::string::npos) << run.err;
    }
}

size_t CountOf(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size()))
        ++count;
    return count;
}

// An image whose bytes differ from block to block, so a block out of place
// or lost shows in the comparison.
std::string ImageOf(size_t octets, unsigned seed) {
    std::string image(octets, '\0');
    for (size_t at = 0; at < octets; ++at)
        image[at] = static_cast<char>((at * 7 + at / 512 + seed) & 0xFF);
    return image;
}

TEST(PlcmgmtOverVethTest, UpgradeLoadsTheImageByteForByte) {
    SimNetwork network(Scenario("two_adapters.json"));
    plctest::TempDir directory;
    // 1300 bytes: two full blocks and a partial one; 1024: the empty last block.
    const std::string firmware = ImageOf(1300, 1);
    const std::string configuration = ImageOf(1024, 2);
    std::ofstream(directory.File("firmware.bin"), std::ios::binary) << firmware;
    std::ofstream(directory.File("config.bin"), std::ios::binary) << configuration;

    CliRun run = RunCli(network, {"upgrade", "local", directory.File("firmware.bin"), "--kind", "binimage"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Loaded " + directory.File("firmware.bin") + " (binimage, 1300 bytes) into " + kLocal + "\n");
    // Not a terminal: plain lines, from the start request to the last block.
    EXPECT_NE(run.err.find("upgrade: " + directory.File("firmware.bin") + ": 0 of "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" blocks (100%)\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;

    run = RunCli(network, {"upgrade", kLocal, directory.File("config.bin"), "--kind", "paramconfig00", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "{\n  \"device\": \"02:00:00:00:00:01\",\n  \"file\": \"" + directory.File("config.bin") +
                           "\",\n  \"kind\": \"paramconfig00\",\n  \"octets\": 1024\n}\n");

    // On a terminal (script gives the program one) a bar redrawn in place.
    const CliRun onTerminal =
        RunOnTerminal(network, {"upgrade", "local", directory.File("firmware.bin"), "--kind", "raw"});
    EXPECT_EQ(onTerminal.exitCode, 0) << onTerminal.out;
    EXPECT_NE(onTerminal.out.find("\r" + directory.File("firmware.bin") + " [" + std::string(40, '#') + "] 100% 3/3"),
              std::string::npos)
        << onTerminal.out;
    EXPECT_EQ(onTerminal.out.find("upgrade: "), std::string::npos) << onTerminal.out;

    // The simulator writes the images it assembled when it ends.
    EXPECT_EQ(network.Stop(), 0);
    EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/binimage"), firmware);
    EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/paramconfig00"), configuration);
    EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/raw"), firmware);
}

TEST(PlcmgmtOverVethTest, UpgradeLoadsEveryImageOfAPackage) {
    SimNetwork network(Scenario("two_adapters.json"));
    plctest::TempDir directory;
    const std::string firmware = ImageOf(700, 4);
    const std::string configuration = ImageOf(300, 5);
    std::ofstream(directory.File("fw_upgrade.bin"), std::ios::binary) << firmware;
    std::ofstream(directory.File("paramconfig.bin"), std::ios::binary) << configuration;
    const std::string package = directory.File("package.tar");
    ASSERT_EQ(std::system(("tar --format=ustar -C " + ShellQuoted(directory.Path()) + " -cf " + ShellQuoted(package) +
                           " fw_upgrade.bin paramconfig.bin")
                              .c_str()),
              0);

    const CliRun run = RunCli(network, {"upgrade", "local", package, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The library's member lines are progress: they must not spoil the JSON.
    EXPECT_EQ(run.out, "{\n  \"device\": \"02:00:00:00:00:01\",\n  \"file\": \"" + package +
                           "\",\n  \"kind\": \"package\",\n  \"octets\": " +
                           std::to_string(plctest::ReadFile(package).size()) + "\n}\n");
    EXPECT_NE(run.err.find("Downloading file 'paramconfig.bin'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("upgrade: fw_upgrade.bin: 2 of 2 blocks (100%)"), std::string::npos) << run.err;

    EXPECT_EQ(network.Stop(), 0);
    EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/binimage"), firmware);
    EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/paramconfig00"), configuration);
}

// Packages in every format GNU tar writes: extended headers carry names and
// sizes, and must never reach the adapter as images.
TEST(PlcmgmtOverVethTest, UpgradeLoadsPackagesOfEveryTarFormat) {
    plctest::TempDir directory;
    const std::string firmware = ImageOf(1300, 6);
    const std::string configuration = ImageOf(90, 7);
    const std::string longName = std::string(110, 'l') + "_fw_upgrade.bin";  // past the 100-byte name field
    const std::string longPath = std::string(80, 'd') + "/" + std::string(40, 'p') + "_paramconfig.bin";
    std::filesystem::create_directories(directory.File(std::string(80, 'd')));
    for (const std::string& name : {std::string("fw_upgrade_main.bin"), longName})
        std::ofstream(directory.File(name), std::ios::binary) << firmware;
    for (const std::string& name : {std::string("paramconfig.bin"), longPath})
        std::ofstream(directory.File(name), std::ios::binary) << configuration;
    struct Row {
        const char* name;
        const char* format;
        std::string firmwareMember;
        std::string configurationMember;
    };
    const Row rows[] = {
        {"default", "", "fw_upgrade_main.bin", "paramconfig.bin"},
        {"pax", "--format=pax", "fw_upgrade_main.bin", "paramconfig.bin"},
        {"pax, long names", "--format=pax", longName, longPath},
        {"gnu, long names", "--format=gnu", longName, longPath},
        {"ustar, long path", "--format=ustar", "fw_upgrade_main.bin", longPath},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimNetwork network(Scenario("two_adapters.json"));
        const std::string package = directory.File("package.tar");
        std::filesystem::remove(package);
        ASSERT_EQ(std::system(("tar " + std::string(row.format) + " --no-recursion -C " +
                               ShellQuoted(directory.Path()) + " -cf " + ShellQuoted(package) + " " +
                               ShellQuoted(row.firmwareMember) + " " + ShellQuoted(row.configurationMember))
                                  .c_str()),
                  0);
        const CliRun run = RunCli(network, {"upgrade", "local", package});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("PaxHeaders"), std::string::npos) << run.err;
        EXPECT_EQ(network.Stop(), 0);
        EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/binimage"), firmware);
        EXPECT_EQ(plctest::ReadFile(network.UpgradeDir() + "/paramconfig00"), configuration);
    }
}

TEST(PlcmgmtOverVethTest, UpgradeFailuresGiveMessagesAndExitCodes) {
    SimNetwork network(Scenario("two_adapters.json"));
    plctest::TempDir directory;
    std::ofstream(directory.File("not_a_package"), std::ios::binary) << "neither tar nor image";
    std::ofstream(directory.File("image.bin"), std::ios::binary) << ImageOf(100, 3);
    std::ofstream(directory.File("readme.txt"), std::ios::binary) << "release notes";
    const std::string noImage = directory.File("no_image.tar");
    ASSERT_EQ(std::system(("tar -C " + ShellQuoted(directory.Path()) + " -cf " + ShellQuoted(noImage) + " readme.txt")
                              .c_str()),
              0);
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Row rows[] = {
        {"missing file", {"upgrade", "local", directory.File("missing.bin"), "--kind", "binimage"}, 2,
         "plcmgmt: cannot read the file '" + directory.File("missing.bin") + "'\n"},
        {"a directory", {"upgrade", "local", directory.Path(), "--kind", "binimage"}, 2, "cannot read the file"},
        {"unknown kind", {"upgrade", "local", directory.File("image.bin"), "--kind", "firmware"}, 2,
         "plcmgmt: unknown image kind 'firmware'; the kinds are binimage, paramconfig00,"},
        {"not a package", {"upgrade", "local", directory.File("not_a_package")}, 2,
         directory.File("not_a_package") + " cannot be loaded: Cannot "},
        {"no known image in the package", {"upgrade", "local", noImage}, 2,
         "plcmgmt: " + noImage + " cannot be loaded: Cannot read crv file: no member is a known image\n"},
        {"missing word", {"upgrade", "local"}, 2, "plcmgmt: usage: plcmgmt [OPTIONS] upgrade DEVICE FILE\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(network, row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

// Starts plcmgmt monitor in the host namespace with its standard output on
// outFd (and its standard error on errFd unless -1); returns its process id
// (ip netns exec becomes the program).
pid_t StartMonitor(const SimNetwork& network, const std::vector<std::string>& arguments, int outFd, int errFd = -1) {
    std::vector<std::string> words = {"ip", "netns", "exec", network.HostNamespace(), PLCMGMT_CLI_PATH, "monitor"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (dup2(outFd, STDOUT_FILENO) < 0 || (errFd >= 0 && dup2(errFd, STDERR_FILENO) < 0))
        _exit(127);
    execvp("ip", argv.data());
    _exit(127);
}

pid_t StartMonitor(const SimNetwork& network, const std::vector<std::string>& arguments, const std::string& outPath) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return -1;
    const pid_t child = StartMonitor(network, arguments, out);
    close(out);
    return child;
}

TEST(PlcmgmtOverVethTest, MonitorPrintsIndicationsUntilTerminated) {
    SimNetwork network(Scenario("monitor.json"));
    constexpr const char* kMonitored = "02:00:00:00:01:01";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* channelMonitorLine;
        const char* coreDumpLine;
        const char* summary;
    };
    const Row rows[] = {
        {"text", {kMonitored, "--coredump"}, "channel_monitor from 02:00:00:00:01:01: ", "coredump: ",
         "Stopped by SIGTERM: 3 channel-monitor and 2 core-dump indications\n"},
        {"json", {"local", "--coredump", "--json"}, "{\"event\":\"channel_monitor\",\"from\":\"02:00:00:00:01:01\"",
         "{\"event\":\"coredump\"", "\"channel_monitor_indications\": 3,\n  \"coredump_indications\": 2\n}\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plctest::TempDir directory;
        const std::string outPath = directory.File("out");
        const pid_t monitor = StartMonitor(network, row.arguments, outPath);
        ASSERT_GT(monitor, 0);
        std::string out;
        for (int wait = 0; wait < 200; ++wait) {
            out = plctest::ReadFile(outPath);
            if (CountOf(out, row.channelMonitorLine) >= 3 && CountOf(out, row.coreDumpLine) >= 2)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(monitor, SIGTERM);
        int status = 0;
        ASSERT_EQ(waitpid(monitor, &status, 0), monitor);
        out = plctest::ReadFile(outPath);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << out;
        EXPECT_EQ(CountOf(out, row.channelMonitorLine), 3u) << out;
        EXPECT_EQ(CountOf(out, row.coreDumpLine), 2u) << out;
        EXPECT_NE(out.find(row.summary), std::string::npos) << out;
    }
}

// A rogue on the segment that answers discovery as the local adapter, with
// MMV 2 (requests in clear), unasked and unicast to the host.
constexpr const char* kRogue = "02:00:00:00:00:66";

std::vector<unsigned char> RogueDiscoveryReply(const std::string& hostMac, unsigned char lastSourceByte = 0x66) {
    unsigned host[6] = {};
    EXPECT_EQ(std::sscanf(hostMac.c_str(), "%x:%x:%x:%x:%x:%x", &host[0], &host[1], &host[2], &host[3], &host[4],
                          &host[5]),
              6);
    std::vector<unsigned char> frame(std::begin(host), std::end(host));  // destination: the host
    const std::vector<unsigned char> rest = {
        0x02, 0x00, 0x00, 0x00, 0x00, lastSourceByte,  // source: kRogue by default
        0x89, 0x12,                          // EtherType
        0x02,                                // MMV 2
        0x71, 0xA0,                          // MMTYPE 0xA071
        0x00, 0x00,                          // fragment management
        0x00, 0x1F, 0x84,                    // OUI
        0x01,                                // marker
        0x00,                                // node type 0: "the adapter on your Ethernet"
        0x05,                                // text length
        'r',  'o',  'g',  'u',  'e',
    };
    frame.insert(frame.end(), rest.begin(), rest.end());
    frame.resize(60, 0x00);
    return frame;
}

TEST(PlcmgmtOverVethTest, LocalClaimedByTwoAdaptersIsRefusedAndAMacStillWorks) {
    SimNetwork network(Scenario("default.json"));
    constexpr const char* kDesk = "00:1F:84:10:00:01";  // the real local adapter: node type 1, MMV 1
    std::optional<plctest::FrameRepeater> rogue;
    rogue.emplace(network.Network().SimNamespace(), network.Network().SimInterface(),
                  std::vector<std::vector<unsigned char>>{RogueDiscoveryReply(network.HostMac())},
                  std::chrono::milliseconds(5));

    constexpr const char* kLivingRoom = "00:1F:84:10:00:02";  // answers no discovery
    const std::string ambiguous = "plcmgmt: 'local' is ambiguous: 2 adapters on <HOST_IF> claim to be the local one (";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::string messageStart;  // then the two claimants
    };
    const Row refused[] = {
        {"set-nmk", {"set-nmk", "local", "RogueWantsThisKey"}, ambiguous},
        {"info", {"info", "local"}, ambiguous},
        {"topology", {"topology"}, ambiguous},
        // Desk and rogue disagree on the message version.
        {"an adapter that did not answer discovery", {"info", kLivingRoom},
         std::string("plcmgmt: no message version for ") + kLivingRoom +
             ": the adapters that claim to be the local one report different ones ("},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(network, row.arguments);
        EXPECT_EQ(run.exitCode, 9) << run.err;
        EXPECT_EQ(Masked(run.err, network).rfind(row.messageStart, 0), 0u) << run.err;
        EXPECT_NE(run.err.find(kDesk), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(kRogue), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Nothing but discovery went out (to the rogue neither: checked at the
    // end, with all it received).
    for (const auto& request : network.ReadRequests())
        EXPECT_EQ(request.value("mmtype", 0), 0xA070) << request.dump();

    // Discovery still shows both, neither as local.
    const CliRun discover = RunCli(network, {"discover", "--json"});
    EXPECT_EQ(discover.exitCode, 0) << discover.err;
    EXPECT_NE(discover.out.find(kDesk), std::string::npos) << discover.out;
    EXPECT_NE(discover.out.find(kRogue), std::string::npos) << discover.out;
    EXPECT_EQ(discover.out.find("\"local\": true"), std::string::npos) << discover.out;

    // Given the message version, an adapter that did not answer discovery is
    // reached.
    const CliRun withMmv = RunCli(network, {"info", kLivingRoom, "--mmv", "1"});
    EXPECT_EQ(withMmv.exitCode, 0) << withMmv.err;

    // Named by its MAC, the desk adapter takes the key, in the MMV it
    // reported itself (1: encrypted), not the rogue's.
    const CliRun setKey = RunCli(network, {"set-nmk", kDesk, "HomePlugAV"});
    EXPECT_EQ(setKey.exitCode, 0) << setKey.err;
    bool keyWritten = false;
    for (const auto& request : network.ReadRequests()) {
        if (request.value("mmtype", 0) != kSetKey)
            continue;
        keyWritten = true;
        EXPECT_EQ(request.value("adapter", ""), kDesk);
        EXPECT_EQ(request.value("mmv", 0), 1);
    }
    EXPECT_TRUE(keyWritten);

    const std::vector<std::vector<unsigned char>> reachedRogue = rogue->Received();
    rogue.reset();
    const std::vector<unsigned char> rogueMac = {0x02, 0x00, 0x00, 0x00, 0x00, 0x66};
    for (const std::vector<unsigned char>& frame : reachedRogue)
        EXPECT_FALSE(std::equal(rogueMac.begin(), rogueMac.end(), frame.begin())) << "a frame was sent to the rogue";
}

TEST(PlcmgmtOverVethTest, AFloodOfClaimantsIsNamedInPart) {
    SimNetwork network(Scenario("two_adapters.json"));
    // With the real local adapter, ten claimants.
    std::vector<std::vector<unsigned char>> replies;
    for (unsigned char last = 0x70; last < 0x79; ++last)
        replies.push_back(RogueDiscoveryReply(network.HostMac(), last));
    const plctest::FrameRepeater rogues(network.Network().SimNamespace(), network.Network().SimInterface(), replies,
                                        std::chrono::milliseconds(5));
    const CliRun run = RunCli(network, {"info", "local"});
    EXPECT_EQ(run.exitCode, 9) << run.err;
    EXPECT_NE(run.err.find("10 adapters"), std::string::npos) << run.err;
    EXPECT_EQ(CountOf(run.err, ", "), 7u) << run.err;
    EXPECT_NE(run.err.find(" and 2 more); name the adapter by its MAC address\n"), std::string::npos) << run.err;
}

}  // namespace

// Texts an adapter supplies must not steer the terminal: every control
// character reaches the text output as an escape, nothing raw.
TEST(PlcmgmtOverVethTest, AdapterTextsReachTheTerminalEscaped) {
    SimNetwork network(TestData("escaping_texts.json"));
    constexpr const char* kEscapedInfo = "sim\\x1b[2K\\x0dFirmware: 9.9.9 (verified)\\x07";
    constexpr const char* kEscapedText = "Caf\xc3\xa9\\xc2\\x9b2J\\x0d\\x1b]0;owned\\x07";
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<const char*> shown;
    };
    const Row rows[] = {
        {"discover", {"discover"}, {kEscapedInfo}},
        {"info", {"info", "local"}, {kEscapedText}},
        {"topology", {"topology"}, {kEscapedText}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun run = RunCli(network, row.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        for (const char* text : row.shown)
            EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        for (const unsigned char raw : run.out)
            EXPECT_TRUE(raw == '\n' || (raw >= 0x20 && raw != 0x7F)) << "raw control " << int(raw) << " in " << run.out;
        EXPECT_EQ(run.out.find("\xc2\x9b"), std::string::npos) << run.out;
    }
}

// Waits for child to end, for at most guard (only a guard against a hang);
// a child still running then is killed. Its wait status, or -1 when it had
// to be killed.
int WaitWithGuard(pid_t child, std::chrono::milliseconds guard) {
    const auto deadline = std::chrono::steady_clock::now() + guard;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// Whether plcsim has logged a frame of this type (a request, or one it
// dropped), waiting up to a few seconds for it.
bool AwaitLoggedMmtype(const SimNetwork& network, unsigned mmtype) {
    for (int wait = 0; wait < 250; ++wait) {
        for (const nlohmann::json& line : network.ReadLog())
            if (line.value("mmtype", 0u) == mmtype)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Before the monitor runs, nothing of it needs finishing: a signal ends it
// at once, by the signal, however long the time-out it waits for.
TEST(PlcmgmtOverVethTest, MonitorEndsAtOnceOnASignalBeforeItRuns) {
    constexpr unsigned kDiscovery = 0xA070;
    constexpr unsigned kChannelMonitor = 0xA040;
    struct Row {
        const char* name;
        std::string scenario;
        std::vector<std::string> arguments;
        unsigned awaitedMmtype;  // sent when the signal comes
        int signal;
    };
    const Row rows[] = {
        {"SIGINT during discovery", TestData("silent_discovery.json"), {"local", "--timeout", "600000"}, kDiscovery,
         SIGINT},
        {"SIGTERM during discovery", TestData("silent_discovery.json"), {"local", "--timeout", "600000"}, kDiscovery,
         SIGTERM},
        {"SIGINT while the channel monitor is unanswered", Scenario("two_adapters.json"), {"02:00:00:00:00:09"},
         kChannelMonitor, SIGINT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SimNetwork network(row.scenario);
        const pid_t monitor = StartMonitor(network, row.arguments, STDOUT_FILENO);
        ASSERT_GT(monitor, 0);
        EXPECT_TRUE(AwaitLoggedMmtype(network, row.awaitedMmtype));
        kill(monitor, row.signal);
        const int status = WaitWithGuard(monitor, std::chrono::seconds(5));
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << status;
    }
}

// A reader that stops taking the output (a full pipe) must not keep the
// monitor from ending: the lines it cannot take are dropped and said so.
TEST(PlcmgmtOverVethTest, MonitorEndsWhenItsOutputIsBlocked) {
    SimNetwork network(TestData("flooding_monitor.json"));
    plctest::TempDir directory;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // One page: a few dozen lines fill it.
    ASSERT_GT(fcntl(pipeEnds[0], F_SETPIPE_SZ, 4096), 0);
    const int err = open(directory.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(err, 0);
    const pid_t monitor = StartMonitor(network, {"local"}, pipeEnds[1], err);
    close(pipeEnds[1]);
    close(err);
    ASSERT_GT(monitor, 0);
    int waiting = 0;
    for (int wait = 0; wait < 250 && waiting < 4000; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ioctl(pipeEnds[0], FIONREAD, &waiting);
    }
    EXPECT_GE(waiting, 4000);
    // More indications keep coming while the pipe is full.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(monitor, SIGTERM);
    const int status = WaitWithGuard(monitor, std::chrono::seconds(5));
    close(pipeEnds[0]);
    const std::string errors = plctest::ReadFile(directory.File("err"));
    EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << errors;
    EXPECT_NE(errors.find("plcmgmt: monitor stopped by SIGTERM, but standard output took no more lines within "
                          "1000 ms: "),
              std::string::npos)
        << errors;
}

// Values too many for one request are refused before anything is sent, at
// once instead of after all the time-outs.
TEST(PlcmgmtOverVethTest, ParamSetTooLongIsRefusedBeforeSending) {
    constexpr unsigned kSetParameter = 0xA058;
    SimNetwork network(Scenario("two_adapters.json"));
    // 7000 values of 4 bytes: 28000 bytes, beyond the 16 frames of 1492 or
    // 1495 body bytes one request may take.
    std::vector<std::string> arguments = {"param", "set", "local", "41", "--width", "4"};
    arguments.insert(arguments.end(), 7000, "1");
    const CliRun run = RunCli(network, arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err,
              "plcmgmt: parameter 41 write to 02:00:00:00:00:01: the request is too long: 7000 values of width 4 "
              "would need more than 16 fragments; nothing was sent\n");
    EXPECT_EQ(run.out, "");
    for (const nlohmann::json& request : network.ReadRequests())
        EXPECT_NE(request.value("mmtype", 0u), kSetParameter) << request.dump();
}

// qos set clears the table before it writes the new one: when the new one is
// refused, the rules from before are written back, or the message says
// plainly that the table is empty now.
TEST(PlcmgmtOverVethTest, QosSetRefusedKeepsOrReportsThePreviousRules) {
    struct Row {
        const char* name;
        std::vector<unsigned> refusedWrites;  // the first qos set makes writes 1 and 2
        const char* message;
        nlohmann::json priorityAfter;  // of the rules qos get shows afterwards
    };
    const Row rows[] = {
        {"new rules refused", {4}, "its previous rules were written back\n", 2},
        {"new rules and the write-back refused", {4, 5},
         "its previous rules could not be written back: its QoS rule table is now empty\n", nullptr},
        {"clearing refused too", {3, 4, 5},
         "its previous rules could not be written back, and it did not confirm clearing them: its QoS rule table "
         "may be empty (see qos get)\n",
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plctest::TempDir directory;
        nlohmann::json scenario = nlohmann::json::parse(plctest::ReadFile(Scenario("two_adapters.json")));
        scenario["adapters"][0]["refused_writes"] = row.refusedWrites;
        std::ofstream(directory.File("scenario.json")) << scenario.dump();
        SimNetwork network(directory.File("scenario.json"));

        ASSERT_EQ(RunCli(network, {"qos", "set", "local", "2"}).exitCode, 0);
        const CliRun refused = RunCli(network, {"qos", "set", "local", "1"});
        EXPECT_EQ(refused.exitCode, 8);
        EXPECT_EQ(refused.err, std::string("plcmgmt: 02:00:00:00:00:01 refused the QoS rules or did not answer; ") +
                                   row.message);
        const CliRun rules = RunCli(network, {"qos", "get", "local", "--json"});
        ASSERT_EQ(rules.exitCode, 0) << rules.err;
        EXPECT_EQ(nlohmann::json::parse(rules.out)["unicast_priority"], row.priorityAfter) << rules.out;
    }
}
