#include "n2/capture_pool.h"

#include <net/if.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "n2/protocol_stack.h"
#include "n2/raw_device.h"
#include "support/station_socket.h"
#include "support/test_network.h"

namespace {

using TBytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

const char* const kHostMacText = "02:1A:2B:3C:4D:5E";
const TBytes kHostMac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const char* const kStationMacText = "00:B0:52:00:00:01";
const TBytes kStationMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};

void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// A vendor frame of 60 bytes from the station to the host; tag tells them
// apart.
TBytes StationFrame(unsigned char tag) {
    TBytes frame = kHostMac;
    frame.insert(frame.end(), kStationMac.begin(), kStationMac.end());
    const TBytes rest = {
        0x89, 0x12,  // EtherType
        0x02,        // MMV
        0x21, 0xA0,  // MMTYPE 0xA021
        tag,
    };
    frame.insert(frame.end(), rest.begin(), rest.end());
    frame.resize(60, 0x00);
    return frame;
}

// Sits above the raw device and keeps the tag of every packet passed up.
class TTagRecorder : public IProtocolLayer {
public:
    void Transmit(TTxPacket&) override {}
    void Handle_Receive(TRxPacket& packet) override {
        std::lock_guard<std::mutex> lock(m_Lock);
        // The packet starts at the MMV: tag at 3.
        m_Tags.push_back(packet.size() > 3 ? *packet.ptr(3) : 0);
        m_Arrived.notify_all();
    }
    // The tags passed up once count arrived, or after two seconds.
    std::vector<unsigned char> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Arrived.wait_for(lock, 2s, [&] { return m_Tags.size() >= count; });
        return m_Tags;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    std::vector<unsigned char> m_Tags;
};

class CapturePoolTest : public ::testing::Test {
protected:
    CapturePoolTest() {
        RunOrThrow("ip -n " + m_Net.HostNamespace() + " link set dev " + m_Net.HostInterface() + " address " +
                   kHostMacText);
    }
    void TearDown() override {
        TRawDevice::Destroy();
        TProtocolStack::Destroy();
    }

    // The raw device on the host interface, talking to the station, under
    // recorder.
    TRawDevice* StartRawDevice(TTagRecorder& recorder) {
        TRawDevice* device = TRawDevice::GetInstance(m_Net.HostInterface().c_str());
        TProtocolStack* stack = TProtocolStack::GetInstance();
        stack->Add_Layer(device, TProtocolStack::ON_TOP, nullptr);
        stack->Add_Layer(&recorder, TProtocolStack::ON_TOP, nullptr);
        device->StartCaptures();
        device->Start(m_Net.HostInterface(), kStationMacText);
        return device;
    }
    void StopRawDevice() {
        TRawDevice::Destroy();
        TProtocolStack::Destroy();
    }

    plctest::TestNetwork m_Net;
    plctest::ScopedNamespace m_HostSide{m_Net.HostNamespace()};
    plctest::StationSocket m_Station{m_Net.SimNamespace(), m_Net.SimInterface()};
};

TEST_F(CapturePoolTest, NextRawDeviceTakesTheCaptureWithoutTheFramesOfTheTimeBetween) {
    // (Keeping a capture also closes those of earlier tests' vanished
    // interfaces: counts are compared within a test's own steps.)
    {
        TTagRecorder recorder;
        StartRawDevice(recorder);
        m_Station.Send(StationFrame(0x01));
        ASSERT_EQ(recorder.WaitFor(1), TBytes{0x01});
        StopRawDevice();
    }
    const size_t keptAfterStop = TCapturePool::KeptCount();
    EXPECT_GE(keptAfterStop, 1u);

    // Sent while no session listens: nobody asked for it.
    m_Station.Send(StationFrame(0x02));
    m_Station.Send(StationFrame(0x03));

    TTagRecorder recorder;
    TRawDevice* device = StartRawDevice(recorder);
    EXPECT_EQ(TCapturePool::KeptCount(), keptAfterStop - 1) << "taken over";
    m_Station.Send(StationFrame(0x04));
    EXPECT_EQ(recorder.WaitFor(1), TBytes{0x04});
    // It sends as a fresh capture does.
    TTxPacket request(0xA020, 0x8912, TOctetStream(46));
    device->Transmit(request);
    EXPECT_TRUE(m_Station.Receive().has_value());

}

TEST_F(CapturePoolTest, KeptCaptureServesOnlyItsOwnInterface) {
    const std::string name = m_Net.HostInterface();
    TCapturePool::Keep(name, pcapwrapper_OpenCapture(name.c_str()));
    const size_t kept = TCapturePool::KeptCount();
    ASSERT_GE(kept, 1u);

    struct TRow {
        const char* name;
        std::string setUp;
        std::string ns;     // where the interface is asked for
        std::string asked;  // its name
    };
    const plctest::TestNetwork other;
    const std::string ipHost = "ip -n " + m_Net.HostNamespace() + " link ";
    const TRow rows[] = {
        {"another interface", ipHost + "add pltestother type veth peer name pltestpeer", m_Net.HostNamespace(),
         "pltestother"},
        {"the same name in another namespace",
         "ip -n " + other.HostNamespace() + " link add " + name + " type veth peer name pltestpool",
         other.HostNamespace(), name},
        {"the same name on an interface made anew",
         ipHost + "set " + name + " name pltestgone && " + ipHost + "add " + name + " type veth peer name pltestnew",
         m_Net.HostNamespace(), name},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        RunOrThrow(row.setUp);
        const plctest::ScopedNamespace inside(row.ns);
        ASSERT_NE(if_nametoindex(row.asked.c_str()), 0u);
        EXPECT_EQ(TCapturePool::Take(row.asked), nullptr);
    }
    // The renamed interface still is the one the capture is bound to, but
    // under another name: nothing is handed out for a name it never had.
    EXPECT_EQ(TCapturePool::Take("pltestgone"), nullptr);
    EXPECT_EQ(TCapturePool::KeptCount(), kept);
}

TEST_F(CapturePoolTest, CaptureOfAVanishedInterfaceIsClosedNotHandedOut) {
    const std::string name = m_Net.HostInterface();
    const std::string ipHost = "ip -n " + m_Net.HostNamespace() + " link ";
    TCapturePool::Keep(name, pcapwrapper_OpenCapture(name.c_str()));
    const size_t kept = TCapturePool::KeptCount();
    RunOrThrow(ipHost + "del " + name);
    RunOrThrow(ipHost + "add " + name + " type veth peer name pltesty && " + ipHost + "set " + name + " up && " +
               ipHost + "set pltesty up");
    EXPECT_EQ(TCapturePool::Take(name), nullptr);
    // Keeping another capture sweeps out the one whose interface went away:
    // it would keep its namespace alive.
    TCapturePool::Keep("pltesty", pcapwrapper_OpenCapture("pltesty"));
    EXPECT_LE(TCapturePool::KeptCount(), kept);
    EXPECT_NE(TCapturePool::Take("pltesty"), nullptr);
}

TEST_F(CapturePoolTest, KeepsAtMostItsBound) {
    const std::string name = m_Net.HostInterface();
    for (size_t i = 0; i < TCapturePool::MAX_KEPT + 2; ++i)
        TCapturePool::Keep(name, pcapwrapper_OpenCapture(name.c_str()));
    EXPECT_EQ(TCapturePool::KeptCount(), TCapturePool::MAX_KEPT);
    EXPECT_NE(TCapturePool::Take(name), nullptr);
    TCapturePool::Keep(name, nullptr);
    EXPECT_EQ(TCapturePool::KeptCount(), TCapturePool::MAX_KEPT - 1);
}

}  // namespace
