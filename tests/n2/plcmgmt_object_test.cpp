/*
 * Runs the management object over a real link. The fixture gives the host interface a fixed
 * address, enters the host namespace and opens a raw socket on the simulated station's side, so
 * endpoint calls select real capture sessions of the raw device. Tests cover raising MAC text to
 * upper case, refusing bad endpoint arguments with no session left active, choosing an endpoint by
 * address or by name, looking up an address by device name, and a full request and confirmation
 * exchange in which a background thread plays the station. TearDown destroys the singleton and
 * restores the global MMV, so each test opens its own object and sees the library's default
 * version.
 */
#include "n2/plcmgmt_object.h"

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "n2/raw_device.h"
#include "support/station_socket.h"
#include "support/test_network.h"

namespace {

using TBytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// The fixture constructor gives this address to the host interface. The lower-case form checks
// that matching by address ignores case, and the byte form is what GetMACByDevicename must write.
const char* const kHostMacText = "02:1A:2B:3C:4D:5E";
const char* const kHostMacLowerText = "02:1a:2b:3c:4d:5e";
const TBytes kHostMac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// The station's address: its text is passed as the endpoint, and its bytes are the source of the
// forged confirmations and what the session must match.
const char* const kStationMacText = "00:B0:52:00:00:01";
const TBytes kStationMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
const char* const kDevicePassword = "ABCD-EFGH-IJKL-MNOP";

// std::system returns non-zero when the shell or the command fails. Thrown from the fixture
// constructor, this ends the test before its body runs.
void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

using TStationSocket = plctest::StationSocket;

// Only a to f are raised: "0a:1f:g0:zz:AB:09" becomes "0A:1F:g0:zz:AB:09", so g and z stay
// lower-case, and a null pointer gives an empty string.
TEST(PlcmgmtObjectToUpperTest, RaisesOnlyTheLettersAToF) {
    struct TRow {
        const char* text;
        std::string expected;
    };
    const TRow rows[] = {
        {"00:0b:5d:aa:bb:cc", "00:0B:5D:AA:BB:CC"},
        {"0a:1f:g0:zz:AB:09", "0A:1F:g0:zz:AB:09"},
        {"", ""},
        {nullptr, ""},
    };
    for (const TRow& row : rows) {
        // The null row is traced as "null" because SCOPED_TRACE cannot be given a null char
        // pointer.
        SCOPED_TRACE(row.text != nullptr ? row.text : "null");
        EXPECT_EQ(PlcmgmtObject::toUpper(row.text), row.expected);
    }
}

class PlcmgmtObjectTest : public ::testing::Test {
protected:
    // This runs after the members are built, so the namespaces exist and the host side is entered
    // before the address is set.
    PlcmgmtObjectTest() {
        RunOrThrow("ip -n " + m_Net.HostNamespace() + " link set dev " + m_Net.HostInterface() + " address " +
                   kHostMacText);
    }
    void TearDown() override {
        // Destroy lets the next GetInstance build a new object with its own adapter argument.
        // MMV_used is a global that the transaction test changes.
        PlcmgmtObject::Destroy();
        MMV_used = m_SavedMmv;
    }

    // The driver object for every interface of the host namespace (the
    // test interface is the only one).
    PlcmgmtObject* OpenForAllInterfaces() { return PlcmgmtObject::GetInstance(nullptr); }
    // With a named adapter, setL2Endpoint and GetMACByDevicename work on this interface without
    // being told its name.
    PlcmgmtObject* OpenForTestInterface() { return PlcmgmtObject::GetInstance(m_Net.HostInterface().c_str()); }
    // Returns the session that the last successful endpoint call enabled, or null while none has
    // been chosen.
    SniffSession* ActiveSession() { return TRawDevice::GetInstance(nullptr)->ActiveSession(); }

    // Member order matters: the networks are created first, then the host namespace is entered,
    // then the station socket opens inside the simulated namespace.
    plctest::TestNetwork m_Net;
    plctest::ScopedNamespace m_HostSide{m_Net.HostNamespace()};
    TStationSocket m_Station{m_Net.SimNamespace(), m_Net.SimInterface()};
    // Captured when the fixture is built, before any test changes it.
    const unsigned char m_SavedMmv = MMV_used;
};

// Each row must return false and leave no active session. For example, a host address off by its
// last digit, a station text with five groups and one containing a G all fail before a session is
// chosen.
TEST_F(PlcmgmtObjectTest, EndpointCallsRefuseBadArgumentsAndChangeNothing) {
    struct TRow {
        const char* name;
        std::function<bool(PlcmgmtObject&)> call;
    };
    const std::string iface = m_Net.HostInterface();
    const char* const sta = kStationMacText;
    const char* const dpw = kDevicePassword;
    const TRow rows[] = {
        {"setL2Endpoint without a named adapter", [&](PlcmgmtObject& o) { return o.setL2Endpoint(sta, dpw, false); }},
        {"by MAC: null MAC", [&](PlcmgmtObject& o) { return o.setL2EndpointByMAC(nullptr, sta, dpw, false); }},
        {"by MAC: null station",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByMAC(kHostMacText, nullptr, dpw, false); }},
        {"by MAC: null password",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByMAC(kHostMacText, sta, nullptr, false); }},
        {"by MAC: no such interface",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByMAC("02:1A:2B:3C:4D:5F", sta, dpw, false); }},
        {"by MAC: station is no MAC text",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByMAC(kHostMacText, "00:B0:52:00:00", dpw, false); }},
        {"by name: null name", [&](PlcmgmtObject& o) { return o.setL2EndpointByDevicename(nullptr, sta, dpw, false); }},
        {"by name: no such interface",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByDevicename("nosuchif0", sta, dpw, false); }},
        {"by name: station is no MAC text",
         [&](PlcmgmtObject& o) { return o.setL2EndpointByDevicename(iface.c_str(), "00:B0:52:00:00:0G", dpw, false); }},
        {"OpenComm: null station", [&](PlcmgmtObject& o) { return o.OpenComm(iface.c_str(), nullptr, dpw, false); }},
    };
    // One object serves every row, and checking the session after each row shows that no earlier
    // row selected one.
    PlcmgmtObject* object = OpenForAllInterfaces();
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.call(*object));
        EXPECT_EQ(ActiveSession(), nullptr);
    }
}

TEST_F(PlcmgmtObjectTest, EndpointByMacMatchesLowerCaseText) {
    PlcmgmtObject* object = OpenForAllInterfaces();
    ASSERT_TRUE(object->setL2EndpointByMAC(kHostMacLowerText, kStationMacText, kDevicePassword, false));
    ASSERT_NE(ActiveSession(), nullptr);
    EXPECT_EQ(ActiveSession()->GetAdapterName(), m_Net.HostInterface());
    EXPECT_TRUE(ActiveSession()->IsEnabled());
    EXPECT_TRUE(ActiveSession()->MACAddrMatchesSTAAddr(kStationMac.data()));
}

TEST_F(PlcmgmtObjectTest, EndpointOfTheNamedAdapter) {
    PlcmgmtObject* object = OpenForTestInterface();
    EXPECT_FALSE(object->setL2Endpoint(nullptr, kDevicePassword, false));
    EXPECT_FALSE(object->setL2Endpoint(kStationMacText, nullptr, false));
    EXPECT_EQ(ActiveSession(), nullptr);
    ASSERT_TRUE(object->setL2Endpoint(kStationMacText, kDevicePassword, false));
    ASSERT_NE(ActiveSession(), nullptr);
    EXPECT_EQ(ActiveSession()->GetAdapterName(), m_Net.HostInterface());
}

// The output is prefilled with 0xEE so that any write on failure shows. A length other than 6
// fails, and an object opened for a named adapter returns that adapter's address whatever name is
// asked for.
TEST_F(PlcmgmtObjectTest, GetMacByDevicenameWritesOnlyAKnownAddress) {
    struct TRow {
        const char* name;
        bool namedAdapter;
        const char* device;
        unsigned char len;
        bool result;
    };
    const std::string iface = m_Net.HostInterface();
    const TRow rows[] = {
        {"all interfaces: known name", false, iface.c_str(), 6, true},
        {"all interfaces: len 5", false, iface.c_str(), 5, false},
        {"all interfaces: null name", false, nullptr, 6, false},
        {"all interfaces: unknown name", false, "nosuchif0", 6, false},
        {"named adapter: any name gives its address", true, "nosuchif0", 6, true},
        {"named adapter: len 5", true, iface.c_str(), 5, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        PlcmgmtObject* object = row.namedAdapter ? OpenForTestInterface() : OpenForAllInterfaces();
        TBytes out(6, 0xEE);
        EXPECT_EQ(object->GetMACByDevicename(row.device, row.len, out.data()), row.result);
        EXPECT_EQ(out, row.result ? kHostMac : TBytes(6, 0xEE));
        // Rows switch between the two kinds of opening, so the object is rebuilt for each row.
        PlcmgmtObject::Destroy();
    }
}

// A confirmation from the station to the request in a frame (fields at
// their offsets in the request).
TBytes MakeConfirmation(const TBytes& request) {
    // Byte 12 is the high byte of the Ethernet type. 0x88 marks HomePlug AV (0x88E1), and anything
    // else the vendor type (0x8912), whose header also carries the OUI and byte 22.
    const bool isHomePlugAv = request[12] == 0x88;
    TBytes frame = kHostMac;
    frame.insert(frame.end(), kStationMac.begin(), kStationMac.end());
    frame.insert(frame.end(), {request[12], request[13]});  // the request's Ethernet type
    frame.push_back(0x02);                                   // MMV
    // The MMTYPE is stored little-endian in bytes 15 and 16, so adding one to the low byte turns a
    // 0xA020 request into a 0xA021 confirmation.
    frame.insert(frame.end(), {static_cast<unsigned char>(request[15] + 1), request[16]});  // MMTYPE + 1
    frame.insert(frame.end(), {0x00, 0x00});                 // not fragmented
    if (!isHomePlugAv) {
        frame.insert(frame.end(), {0x00, 0x1F, 0x84});       // OUI
        frame.push_back(request[22]);                        // the request's message identifier
    }
    frame.insert(frame.end(), {0xC0, 0xFF, 0xEE});           // payload
    // Pads the frame to 60 bytes, the smallest Ethernet frame without its checksum.
    frame.resize(60, 0x00);
    return frame;
}

// The request's own MMV of 1 must be replaced by MMV_used (2) in byte 14 of the sent frame. For
// both header layouts, the parsed response body must start at the payload.
TEST_F(PlcmgmtObjectTest, ExecTransactionSendsWithTheLibraryMmvAndReturnsTheConfirmation) {
    struct TRow {
        const char* name;
        unsigned short mmtype;
        unsigned short mtype;
    };
    const TRow rows[] = {
        {"vendor request", 0xA020, 0x8912},
        {"HomePlug AV request", 0x6048, 0x88E1},
    };
    PlcmgmtObject* object = OpenForTestInterface();
    ASSERT_TRUE(object->setL2Endpoint(kStationMacText, kDevicePassword, false));
    MMV_used = 2;

    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The station thread starts before ExecTransaction, so it is already receiving when the
        // request goes out. It returns the request so the test can inspect the bytes that were
        // sent.
        auto station = std::async(std::launch::async, [&] {
            std::optional<TBytes> request = m_Station.Receive();
            if (request)
                m_Station.Send(MakeConfirmation(*request));
            return request;
        });
        TTxPacket request(row.mmtype, row.mtype);
        request.Add_Body(static_cast<unsigned char>(0x5A));
        request.MMV(1);  // what the command set; the library's MMV wins
        TRxPacket response;
        const bool answered = ExecTransaction(request, response);

        // get() waits for the station thread, so the checks below see the frame it captured.
        const std::optional<TBytes> sent = station.get();
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ((*sent)[14], 0x02) << "MMV";
        ASSERT_TRUE(answered);
        EXPECT_EQ(response.MMTYPE(), row.mmtype + 1);
        ASSERT_GE(response.size(), 3);
        EXPECT_EQ(TBytes(response.ptr(0), response.ptr(0) + 3), (TBytes{0xC0, 0xFF, 0xEE}));
    }
}

// A second Destroy with nothing built must not fail, and the rebuilt object takes the adapter name
// given to the new GetInstance.
TEST_F(PlcmgmtObjectTest, DestroyAndBuildAgain) {
    OpenForTestInterface();
    PlcmgmtObject::Destroy();
    PlcmgmtObject::Destroy();  // safe twice
    PlcmgmtObject* object = OpenForTestInterface();
    EXPECT_TRUE(object->IsAdapterGiven());
    EXPECT_STREQ(object->AdapterName(), m_Net.HostInterface().c_str());
    EXPECT_TRUE(object->setL2Endpoint(kStationMacText, kDevicePassword, false));
}

}  // namespace
