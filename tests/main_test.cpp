// The session functions of the C interface, run in a private network
// namespace whose only Ethernet interface is the host end of a veth pair.
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "n2/plcmgmt_object.h"
#include "n2/raw_device.h"
#include "plcmgmt.h"
#include "support/station_socket.h"
#include "support/test_network.h"

namespace {

using TMac = std::array<unsigned char, 6>;

// The station address as text and as the six bytes that ExpectSelection compares; the two must
// stay in agreement.
const char* const kStationMacText = "00:B0:52:00:00:01";
const TMac kStationMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
// Given only to calls that must be refused: a call accepted by mistake would switch the session to
// this station, and ExpectSelection would then fail.
const char* const kOtherStationMacText = "00:B0:52:00:00:02";
const char* const kDevicePassword = "ABCD-EFGH-IJKL-MNOP";
// An address from the documentation range, set on an interface inside the
// test's namespace only; nothing is sent to it.
const char* const kHostIpv4 = "192.0.2.10";

// std::system returns non-zero both for a failed command and for a shell that could not start, so
// a failed ip step stops the test before it runs on a half-built network.
void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// Goes through unsigned char because std::tolower on a negative char is undefined; the lower-case
// text checks that lookups by MAC ignore case.
std::string ToLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The expected bytes come from the same converter the library uses. The array starts zeroed.
TMac MacOf(const std::string& text) {
    TMac mac{};
    plcmgmt_ConvertMACAddress(text.c_str(), mac.data());
    return mac;
}

// Keeps list order, so two name lists compare equal only if they hold the same names in the same
// order.
std::vector<std::string> NamesIn(const net_dev* devs) {
    std::vector<std::string> names;
    for (; devs != nullptr; devs = devs->next)
        names.emplace_back(devs->name);
    return names;
}

// Matches the whole name exactly and returns the first hit, or null when the list has no such
// adapter.
const net_dev* FindByName(const net_dev* devs, const std::string& name) {
    for (; devs != nullptr; devs = devs->next)
        if (name == devs->name)
            return devs;
    return nullptr;
}

// Frees each list from plcmgmt_findalldevs exactly once, including when an ASSERT returns early
// from the test.
struct TDevListFreer {
    void operator()(net_dev* devs) const { plcmgmt_freealldevs(devs); }
};
using TDevList = std::unique_ptr<net_dev, TDevListFreer>;

// Each test runs in the host side of its own test network. TearDown closes the library and writes
// back the global MMV_used.
class SessionTest : public ::testing::Test {
protected:
    // Closing here means no driver object carries over into the next test, which matters because
    // the open calls build one implicitly.
    void TearDown() override {
        plcmgmt_close();
        MMV_used = m_SavedMmv;
    }

    const std::string& Iface() const { return m_Net.HostInterface(); }
    const std::string& HostMac() const { return m_Net.HostMac(); }
    SniffSession* ActiveSession() { return TRawDevice::GetInstance(nullptr)->ActiveSession(); }

    // The station the raw device talks to: the adapter name and whether
    // frames from station are accepted.
    void ExpectSelection(const std::string& iface, const TMac& station) {
        // ASSERT inside a void helper returns only from the helper; the calling test keeps
        // running.
        SniffSession* session = ActiveSession();
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetAdapterName(), iface);
        EXPECT_TRUE(session->IsEnabled());
        EXPECT_TRUE(session->MACAddrMatchesSTAAddr(station.data()));
    }

    // m_HostSide is built after m_Net because it takes m_Net's namespace name, and it is destroyed
    // before m_Net.
    plctest::TestNetwork m_Net;
    plctest::ScopedNamespace m_HostSide{m_Net.HostNamespace()};
    // Read when the fixture is built, before the test body can change it, and restored in
    // TearDown.
    const unsigned char m_SavedMmv = MMV_used;
};

TEST_F(SessionTest, CloseIsSafeTwiceAndIniAfterCloseStartsAfresh) {
    plcmgmt_close();  // nothing exists yet

    PlcmgmtObject* object = plcmgmt_ini();
    ASSERT_NE(object, nullptr);
    // A second ini returns the existing object instead of building another.
    EXPECT_EQ(plcmgmt_ini(), object);
    // An existing object is returned unchanged, whatever interface is named.
    EXPECT_EQ(plcmgmt_ini_iface(Iface().c_str()), object);
    // The object was built by plain ini, so naming an interface afterwards does not bind it.
    EXPECT_FALSE(object->IsAdapterGiven());
    // Opening by device name works on an unbound object; 1 means success.
    ASSERT_EQ(plcmgmt_open_by_devicename(Iface().c_str(), kStationMacText, kDevicePassword), 1);

    plcmgmt_close();
    // The second close runs with no object left and must have no effect.
    plcmgmt_close();

    // A fresh object: this time bound to the named interface, with a stack
    // that works.
    PlcmgmtObject* fresh = plcmgmt_ini_iface(Iface().c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->IsAdapterGiven());
    // A bound object has no session until an open call starts one.
    EXPECT_EQ(ActiveSession(), nullptr);
    // plcmgmt_open takes no adapter argument, so it succeeds only because this object is bound to
    // the interface.
    EXPECT_EQ(plcmgmt_open(kStationMacText, kDevicePassword), 1);
    ExpectSelection(Iface(), kStationMac);
}

TEST_F(SessionTest, IniIfaceWithoutNameBehavesAsIni) {
    // A null name and an empty name both leave the object unbound, so plcmgmt_open has no adapter
    // to use and returns 0.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(name == nullptr ? "null" : "empty");
        PlcmgmtObject* object = plcmgmt_ini_iface(name);
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->IsAdapterGiven());
        EXPECT_EQ(plcmgmt_open(kStationMacText, kDevicePassword), 0);
        // Without this close, the next row's ini_iface would return this same object.
        plcmgmt_close();
    }
}

TEST_F(SessionTest, OpenFunctionsSelectTheHostAdapter) {
    struct TRow {
        const char* name;
        std::function<unsigned char()> open;
    };
    // Opening with the lower-case copy checks that lookup by host MAC ignores case.
    const std::string lowerHostMac = ToLower(HostMac());
    const std::string iface = Iface();
    // Each row opens by a different route. Afterwards the session must name the host interface and
    // accept frames from kStationMac.
    const TRow rows[] = {
        {"by MAC", [&] { return plcmgmt_open_by_MAC(HostMac().c_str(), kStationMacText, kDevicePassword); }},
        {"by MAC in lower case",
         [&] { return plcmgmt_open_by_MAC(lowerHostMac.c_str(), kStationMacText, kDevicePassword); }},
        {"by MAC, legacy keys",
         [&] { return plcmgmt_open_by_MAC_Legacy(lowerHostMac.c_str(), kStationMacText, kDevicePassword); }},
        {"by device name",
         [&] { return plcmgmt_open_by_devicename(iface.c_str(), kStationMacText, kDevicePassword); }},
        {"by device name, legacy keys",
         [&] { return plcmgmt_open_by_devicename_Legacy(iface.c_str(), kStationMacText, kDevicePassword); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // No plcmgmt_ini first: opening builds the driver object itself.
        EXPECT_EQ(row.open(), 1);
        ExpectSelection(iface, kStationMac);
        // Closing after each row makes the next open build the object again from nothing.
        plcmgmt_close();
    }
}

TEST_F(SessionTest, RefusedOpenKeepsThePreviousSelection) {
    struct TRow {
        const char* name;
        std::function<unsigned char()> open;
    };
    const std::string host = HostMac();
    const std::string iface = Iface();
    const char* const sta = kOtherStationMacText;
    const char* const dpw = kDevicePassword;
    // Differs from the host's address in the last digit.
    std::string unknownHost = host;
    // If the host address ends in 'E', the copy ends in '0'; if it ends in '0', the copy ends in
    // '1'. Either way it never equals the host's address.
    unknownHost.back() = unknownHost.back() == '0' ? '1' : '0';
    // Every row must return 0. The plcmgmt_open row fails because the object built by
    // plcmgmt_open_by_MAC below is not bound to an interface. The prefix row checks that names are
    // matched whole.
    const TRow rows[] = {
        {"by MAC: null host", [&] { return plcmgmt_open_by_MAC(nullptr, sta, dpw); }},
        {"by MAC: null station", [&] { return plcmgmt_open_by_MAC(host.c_str(), nullptr, dpw); }},
        {"by MAC: null password", [&] { return plcmgmt_open_by_MAC(host.c_str(), sta, nullptr); }},
        {"by MAC: no such host adapter", [&] { return plcmgmt_open_by_MAC(unknownHost.c_str(), sta, dpw); }},
        {"by MAC: station of five bytes", [&] { return plcmgmt_open_by_MAC(host.c_str(), "00:B0:52:00:02", dpw); }},
        {"by MAC: station with a non-hex digit",
         [&] { return plcmgmt_open_by_MAC(host.c_str(), "00:B0:52:00:00:0G", dpw); }},
        {"by MAC legacy: null host", [&] { return plcmgmt_open_by_MAC_Legacy(nullptr, sta, dpw); }},
        {"by MAC legacy: bad station", [&] { return plcmgmt_open_by_MAC_Legacy(host.c_str(), "00:B0:52", dpw); }},
        {"by name: null name", [&] { return plcmgmt_open_by_devicename(nullptr, sta, dpw); }},
        {"by name: no such adapter", [&] { return plcmgmt_open_by_devicename("nosuchif0", sta, dpw); }},
        {"by name: a prefix of the name",
         [&] { return plcmgmt_open_by_devicename(iface.substr(0, iface.size() - 1).c_str(), sta, dpw); }},
        {"by name: bad station", [&] { return plcmgmt_open_by_devicename(iface.c_str(), "not a mac", dpw); }},
        {"by name legacy: null password", [&] { return plcmgmt_open_by_devicename_Legacy(iface.c_str(), sta, nullptr); }},
        {"open: object not bound to an interface", [&] { return plcmgmt_open(sta, dpw); }},
        {"open: null station", [&] { return plcmgmt_open(nullptr, dpw); }},
    };
    // This accepted open sets the selection that every refused row must leave as it is.
    ASSERT_EQ(plcmgmt_open_by_MAC(host.c_str(), kStationMacText, kDevicePassword), 1);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.open(), 0);
        ExpectSelection(iface, kStationMac);
    }
}

TEST_F(SessionTest, FindAllDevsCopiesTheTableAndRescansOnlyWhenAsked) {
    // Gives the host interface exactly one IPv4 address for the scan to report.
    RunOrThrow("ip -n " + m_Net.HostNamespace() + " addr add " + kHostIpv4 + "/24 dev " + Iface());

    // Argument 1 forces a fresh scan. The caller owns the returned list and frees it through
    // TDevList.
    TDevList first(plcmgmt_findalldevs(1));
    ASSERT_NE(first, nullptr);
    const net_dev* host = FindByName(first.get(), Iface());
    ASSERT_NE(host, nullptr);
    // Interface indexes start at 1.
    EXPECT_GE(host->index, 1);
    EXPECT_STREQ(host->mac, HostMac().c_str());
    ASSERT_NE(host->description, nullptr);
    ASSERT_NE(host->addresses, nullptr);
    EXPECT_STREQ(host->addresses->address, kHostIpv4);
    EXPECT_EQ(host->addresses->next, nullptr);
    EXPECT_EQ(FindByName(first.get(), "lo"), nullptr) << "loopback is left out";

    // A second adapter appears (a veth pair whose ends both stay down in
    // this namespace, so nothing is ever sent on them).
    const std::string added = "plca" + std::to_string(getpid() % 100000);
    RunOrThrow("ip -n " + m_Net.HostNamespace() + " link add " + added + " type veth peer name plcb" +
               std::to_string(getpid() % 100000));

    // Argument 0 returns the table from the last scan, so the adapter added above must not show up
    // yet.
    TDevList cached(plcmgmt_findalldevs(0));
    EXPECT_EQ(NamesIn(cached.get()), NamesIn(first.get()));
    TDevList rescanned(plcmgmt_findalldevs(1));
    EXPECT_NE(FindByName(rescanned.get(), added), nullptr);
    EXPECT_NE(FindByName(rescanned.get(), Iface()), nullptr);
    // The lists are copies: the first one still holds what it held.
    EXPECT_EQ(FindByName(first.get(), added), nullptr);
    EXPECT_STREQ(FindByName(first.get(), Iface())->mac, HostMac().c_str());

    // Freeing a null list must do nothing.
    plcmgmt_freealldevs(nullptr);
}

TEST_F(SessionTest, GetMacByDevicenameWritesOnlyAKnownAddress) {
    struct TRow {
        const char* name;
        bool boundToInterface;
        const char* device;
        uint8_t len;
        bool hasOutput;
        unsigned char result;
    };
    const std::string iface = Iface();
    // Only length 6, a name, an output buffer and a known adapter together give 1. A bound object
    // answers with its own interface's address whatever name is passed, but it still checks the
    // length.
    const TRow rows[] = {
        {"known adapter", false, iface.c_str(), 6, true, 1},
        {"length 5", false, iface.c_str(), 5, true, 0},
        {"length 7", false, iface.c_str(), 7, true, 0},
        {"null name", false, nullptr, 6, true, 0},
        {"null output", false, iface.c_str(), 6, false, 0},
        {"unknown adapter", false, "nosuchif0", 6, true, 0},
        {"bound object: any name gives its interface", true, "nosuchif0", 6, true, 1},
        {"bound object: length 5", true, iface.c_str(), 5, true, 0},
    };
    // A marker value, so the test can see whether a failing call wrote into out.
    const TMac untouched = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.boundToInterface) {
            ASSERT_NE(plcmgmt_ini_iface(iface.c_str()), nullptr);
        }
        TMac out = untouched;
        EXPECT_EQ(plcmgmt_getMAC_by_devicename(row.device, row.len, row.hasOutput ? out.data() : nullptr),
                  row.result);
        // On success out must hold the host MAC as the library parses it; on any failure it must
        // still hold the marker.
        EXPECT_EQ(out, row.result == 1 ? MacOf(HostMac()) : untouched);
        plcmgmt_close();
    }
}

TEST_F(SessionTest, CloseFromAnotherThreadEndsTheCommandInFlightFirst) {
    // Listens on the station's end of the veth pair and sees the frames the host sends.
    const plctest::StationSocket station(m_Net.SimNamespace(), m_Net.SimInterface());
    ASSERT_EQ(plcmgmt_open_by_devicename(Iface().c_str(), kStationMacText, kDevicePassword), 1);
    // Twice: the object that a call builds after a close is as closable.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        tS_APSTA_INFO_Result result{};
        // Starting from -1 means the final check only passes if the command itself wrote the
        // status.
        result.status = -1;
        // The command blocks while it waits for a confirmation, so it runs on its own thread while
        // this thread closes the library under it.
        std::thread command([&result] { Exec_APSTA_INFO(&result); });
        // The station stays silent: once the request is on the wire the
        // command waits for a confirmation that never comes.
        const bool isSent = station.Receive().has_value();
        plcmgmt_close();
        command.join();
        // Asserted only after join: an ASSERT failure before join would leave a joinable
        // std::thread to be destroyed, which calls std::terminate.
        ASSERT_TRUE(isSent);
        EXPECT_EQ(result.status, PLCMGMT_STATUS_NO_CONFIRMATION);
        // Cut short, not waited out: no attempt followed the close.
        EXPECT_FALSE(station.Receive().has_value());
        if (round == 0) {
            // The second round then runs against the object this open builds after the close.
            ASSERT_EQ(plcmgmt_open_by_devicename(Iface().c_str(), kStationMacText, kDevicePassword), 1);
        }
    }
}

// Needs no network, so it uses a plain TEST instead of the fixture.
TEST(SessionVersionTest, VersionRecordAndMmv) {
    plcmgmt_version_info info{};
    // The call returns the record it filled, and null when it is given null.
    EXPECT_EQ(plcmgmt_version(&info), &info);
    EXPECT_EQ(info.major, 1);
    EXPECT_EQ(info.minor, 49);
    EXPECT_EQ(info.build, 18306u);
    EXPECT_EQ(info.extra, 0);
    EXPECT_EQ(plcmgmt_version(nullptr), nullptr);

    // MMV_used is global state, so it is put back for the tests that follow.
    const unsigned char saved = MMV_used;
    plcmgmt_set_mmv(1);
    EXPECT_EQ(MMV_used, 1);
    plcmgmt_set_mmv(2);
    EXPECT_EQ(MMV_used, 2);
    MMV_used = saved;
}

}  // namespace
