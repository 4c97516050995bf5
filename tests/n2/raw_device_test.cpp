/*
 * Runs the raw device over a veth pair between two namespaces. The fixture fixes the host address
 * and raises both MTUs. StartOnHostInterface puts the device at the bottom of the protocol stack
 * with a recorder above it, and a station socket on the simulated side sends and receives frames.
 * Tests cover the size limits of sent frames, which received frames the session passes up or
 * counts as dropped, and how Start picks, reuses, opens or refuses sessions. They also cover
 * capture threads across Destroy and vanishing interfaces, close-on-exec on capture descriptors,
 * and the interface list.
 */
#include "n2/raw_device.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <pcap.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "n2/protocol_stack.h"
#include "support/station_socket.h"
#include "support/test_network.h"

namespace {

using TBytes = std::vector<unsigned char>;
using namespace std::chrono_literals;

// Fixed addresses, so that frames can be written down literally.
const TBytes kHostMac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
// The text form is given to ip and compared with the interface list; the byte form is the
// destination of the forged frames.
const char* const kHostMacText = "02:1A:2B:3C:4D:5E";
const TBytes kStationMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x01};
const char* const kStationMacText = "00:B0:52:00:00:01";
// Differs from the station only in its last byte, for the wrong-source and wrong-destination rows.
const TBytes kOtherMac = {0x00, 0xB0, 0x52, 0x00, 0x00, 0x99};

// Large enough for a 1519-byte frame to cross the veth pair.
constexpr int kTestMtu = 1600;
// How long WaitFor waits. When the time runs out, fewer packets come back and the count assertions
// fail.
constexpr auto kFrameWait = 2s;

void RunOrThrow(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

using TStationSocket = plctest::StationSocket;

// Sits above the raw device and keeps every packet it passes up.
class TRecordingLayer : public IProtocolLayer {
public:
    // One passed-up packet: its body from the Ethernet type on, the type itself, and the source
    // address.
    struct TReceived {
        TBytes body;
        unsigned short mtype;
        TBytes source;
    };

    // The recorder sits on top of the stack, so nothing is ever sent through it.
    void Transmit(TTxPacket&) override {}
    // Copies the packet before taking the lock. The capture thread calls this while the test
    // thread waits in WaitFor.
    void Handle_Receive(TRxPacket& packet) override {
        TReceived received{TBytes(packet.ptr(0), packet.ptr(0) + packet.size()), packet.MTYPE(),
                           TBytes(packet.GetSrcMAC(), packet.GetSrcMAC() + 6)};
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Packets.push_back(std::move(received));
        m_Arrived.notify_all();
    }

    // Waits until count packets arrived in all; returns what arrived.
    std::vector<TReceived> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The predicate also covers packets that arrived before the wait and spurious wakeups. A
        // copy of every packet so far is returned, which after a timeout may be fewer than count.
        m_Arrived.wait_for(lock, kFrameWait, [&] { return m_Packets.size() >= count; });
        return m_Packets;
    }
    // Called at the start of each row so the count starts from zero.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Packets.clear();
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    std::vector<TReceived> m_Packets;
};

// A management frame: Ethernet header, MMV 2, MMTYPE, then a counting
// pattern up to length bytes (cut short when length is below 17).
TBytes MakeFrame(const TBytes& destination, const TBytes& source, unsigned short etherType, unsigned short mmtype,
                 size_t length) {
    // Example for length 60: bytes 0 to 13 are the Ethernet header, byte 14 is the MMV, bytes 15
    // and 16 hold the MMTYPE little-endian (0xA021 as 21 A0), and each later byte equals its
    // index, so byte 17 is 0x11.
    TBytes frame = destination;
    frame.insert(frame.end(), source.begin(), source.end());
    frame.push_back(static_cast<unsigned char>(etherType >> 8));
    frame.push_back(static_cast<unsigned char>(etherType & 0xFF));
    frame.push_back(0x02);  // MMV
    frame.push_back(static_cast<unsigned char>(mmtype & 0xFF));
    frame.push_back(static_cast<unsigned char>(mmtype >> 8));
    // Filling starts at index 17, so shorter frames get no fill and resize cuts into the header:
    // at 16 the MMTYPE high byte is lost, and at 14 the MMV too.
    for (size_t i = frame.size(); i < length; ++i)
        frame.push_back(static_cast<unsigned char>(i));
    frame.resize(length);
    return frame;
}

// Counts one entry per thread in /proc/self/task, skipping "." and "..". Returns 0 if the
// directory cannot be opened.
size_t CountThreads() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(tasks);
    }
    return count;
}

class RawDeviceTest : public ::testing::Test {
protected:
    // Both ends get kTestMtu, so a 1519-byte frame reaches the host and is refused by the device
    // rather than by the link.
    RawDeviceTest() {
        RunOrThrow("ip -n " + m_Net.HostNamespace() + " link set dev " + m_Net.HostInterface() + " address " +
                   kHostMacText + " mtu " + std::to_string(kTestMtu));
        RunOrThrow("ip -n " + m_Net.SimNamespace() + " link set dev " + m_Net.SimInterface() + " mtu " +
                   std::to_string(kTestMtu));
    }

    void TearDown() override {
        TRawDevice::Destroy();
        TProtocolStack::Destroy();
    }

    // The raw device on the host interface alone, under the recorder.
    TRawDevice* StartOnHostInterface() {
        // The device is added first and so becomes the bottom, with the recorder on top. Captures
        // are opened before Start chooses the host interface's session for the station.
        TRawDevice* device = TRawDevice::GetInstance(m_Net.HostInterface().c_str());
        TProtocolStack::GetInstance()->Add_Layer(device, TProtocolStack::ON_TOP, nullptr);
        TProtocolStack::GetInstance()->Add_Layer(&m_Recorder, TProtocolStack::ON_TOP, nullptr);
        device->StartCaptures();
        device->Start(m_Net.HostInterface(), kStationMacText);
        return device;
    }

    // A channel-monitor indication is passed up whether the session is
    // enabled or not; frames sent before it have been decided once it is up.
    TBytes MakeMarker() { return MakeFrame(kHostMac, kStationMac, 0x8912, 0xA042, 60); }

    // Both ends are created in the host namespace and brought up.
    void AddVethPair(const std::string& first, const std::string& second) {
        const std::string ip = "ip -n " + m_Net.HostNamespace() + " link ";
        RunOrThrow(ip + "add " + first + " type veth peer name " + second);
        RunOrThrow(ip + "set " + first + " up");
        RunOrThrow(ip + "set " + second + " up");
    }

    // Member order matters: the networks exist before the host namespace is entered and before the
    // station socket opens in the simulated one.
    plctest::TestNetwork m_Net;
    plctest::ScopedNamespace m_HostSide{m_Net.HostNamespace()};
    TStationSocket m_Station{m_Net.SimNamespace(), m_Net.SimInterface()};
    TRecordingLayer m_Recorder;
};

// The packet length counts from the MMV on, so the frame adds 14 header bytes: 46 gives 60 and
// 1500 gives 1514, while 45 and 1501 are not sent at all.
TEST_F(RawDeviceTest, SendsPacketsOfAllowedSizesWithTheirHeader) {
    struct TRow {
        const char* name;
        unsigned short packetLength;  // from MMV on
        unsigned short mtype;
        std::optional<size_t> frameLength;  // nullopt: nothing is sent
    };
    const TRow rows[] = {
        {"45 bytes: too short", 45, 0x8912, std::nullopt},
        {"46 bytes: the smallest frame", 46, 0x8912, 60},
        {"1500 bytes: a full frame", 1500, 0x8912, 1514},
        {"1501 bytes: too long", 1501, 0x8912, std::nullopt},
        {"HomePlug AV Ethernet type", 46, 0x88E1, 60},
    };
    TRawDevice* device = StartOnHostInterface();

    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TTxPacket packet(0xA020, row.mtype, TOctetStream(row.packetLength));
        // Byte i holds 0x40 + i, so the last byte shows that the whole packet arrived: 1500 bytes
        // end in 0x40 + 1499, truncated to 0x1B.
        for (unsigned short i = 0; i < row.packetLength; ++i)
            packet.set(static_cast<unsigned char>(0x40 + i), i);
        packet.MMV(0x02);
        device->Transmit(packet);
        // A frame that surely goes out, so that a dropped one shows as absent.
        TTxPacket follower(0xA020, 0x8912, TOctetStream(100));
        // Sent after every row, so when the row's packet is dropped, the first frame received is
        // this one of 114 bytes.
        device->Transmit(follower);

        std::optional<TBytes> frame = m_Station.Receive();
        ASSERT_TRUE(frame.has_value());
        if (!row.frameLength) {
            // 14 header bytes plus the 100-byte follower.
            EXPECT_EQ(frame->size(), 114u) << "only the follower may arrive";
            continue;
        }
        ASSERT_EQ(frame->size(), *row.frameLength);
        const unsigned char etherTypeHigh = row.mtype == 0x88E1 ? 0x88 : 0x89;
        const unsigned char etherTypeLow = row.mtype == 0x88E1 ? 0xE1 : 0x12;
        const TBytes expectedHeader = {
            0x00, 0xB0, 0x52, 0x00, 0x00, 0x01,  // STA
            0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,  // HLE
            etherTypeHigh, etherTypeLow,         // Ethernet type
            0x02,                                // the packet's MMV over its first byte (0x40)
            0x41, 0x42,                          // the rest of the packet, unchanged
        };
        EXPECT_EQ(TBytes(frame->begin(), frame->begin() + 17), expectedHeader);
        EXPECT_EQ(frame->back(), static_cast<unsigned char>(0x40 + row.packetLength - 1));
        // Takes the follower off the socket so the next row starts with nothing pending.
        ASSERT_TRUE(m_Station.Receive().has_value()) << "the follower";
    }
}

// Frames that other programs send out of our interface (another management
// tool's requests) must not wake the capture thread: they are never for us.
TEST_F(RawDeviceTest, FramesOthersSendOutOfTheInterfaceAreNotCaptured) {
    // Frames that another socket sends out of the host interface reach the station, but must show
    // up neither in the recorder nor in the session's drop count. The marker then proves the
    // capture is running and has handled what came before.
    TRawDevice* device = StartOnHostInterface();
    SniffSession* session = device->ActiveSession();
    ASSERT_NE(session, nullptr);
    const unsigned long droppedBefore = session->DroppedFrames();

    const TStationSocket otherProgram(m_Net.HostNamespace(), m_Net.HostInterface());
    for (int i = 0; i < 3; ++i) {
        otherProgram.Send(MakeFrame(kStationMac, kHostMac, 0x8912, 0xA020, 60));
        ASSERT_TRUE(m_Station.Receive().has_value());
    }
    m_Station.Send(MakeMarker());

    const std::vector<TRecordingLayer::TReceived> packets = m_Recorder.WaitFor(1);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].source, kStationMac);
    EXPECT_EQ(session->DroppedFrames(), droppedBefore);
}

// The rows show the rules. Frames must come from the station and go to the host address while the
// session is enabled. 0xA09E is taken from any address to any address, but only while enabled.
// 0xA042 is taken from any source even while disabled, but must be addressed to the host under the
// vendor type. Vendor confirmations under 0x88E1 and 0xA071 are refused. 1518 bytes pass and 1519
// do not, and 17 bytes is the shortest frame taken.
TEST_F(RawDeviceTest, PassesUpOnlyFramesFromTheStationToUs) {
    struct TRow {
        const char* name;
        TBytes frame;
        bool sessionEnabled;
        bool accepted;
    };
    const TRow rows[] = {
        {"vendor frame from the station", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 60), true, true},
        {"wrong source", MakeFrame(kHostMac, kOtherMac, 0x8912, 0xA021, 60), true, false},
        {"wrong destination", MakeFrame(kOtherMac, kStationMac, 0x8912, 0xA021, 60), true, false},
        {"session disabled", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 60), false, false},
        {"core dump from anyone to anyone", MakeFrame(kOtherMac, kOtherMac, 0x8912, 0xA09E, 60), true, true},
        {"core dump while disabled", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA09E, 60), false, false},
        {"channel monitor from another station while disabled", MakeFrame(kHostMac, kOtherMac, 0x8912, 0xA042, 60),
         false, true},
        {"channel monitor to another address", MakeFrame(kOtherMac, kStationMac, 0x8912, 0xA042, 60), true, false},
        {"HomePlug AV frame from the station", MakeFrame(kHostMac, kStationMac, 0x88E1, 0x6049, 60), true, true},
        {"HomePlug AV frame from another station", MakeFrame(kHostMac, kOtherMac, 0x88E1, 0x6049, 60), true, false},
        {"vendor confirmation under HomePlug AV", MakeFrame(kHostMac, kStationMac, 0x88E1, 0xA04D, 60), true, false},
        {"error confirmation under HomePlug AV", MakeFrame(kHostMac, kStationMac, 0x88E1, 0xA069, 60), true, false},
        {"channel monitor under HomePlug AV while disabled", MakeFrame(kHostMac, kOtherMac, 0x88E1, 0xA042, 60),
         false, false},
        {"discovery confirmation", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA071, 60), true, false},
        {"1518 bytes", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 1518), true, true},
        {"1519 bytes", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 1519), true, false},
        {"17 bytes: header and MMTYPE", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 17), true, true},
        {"16 bytes: MMTYPE cut", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 16), true, false},
        {"14 bytes: no MMV", MakeFrame(kHostMac, kStationMac, 0x8912, 0xA021, 14), true, false},
    };
    TRawDevice* device = StartOnHostInterface();
    SniffSession* session = device->ActiveSession();
    ASSERT_NE(session, nullptr);

    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets the session state itself, since an earlier row may have disabled it.
        if (row.sessionEnabled)
            device->Start(m_Net.HostInterface(), kStationMacText);
        else
            device->DisableSniffSessions();
        m_Recorder.Clear();
        const unsigned long droppedBefore = session->DroppedFrames();

        m_Station.Send(row.frame);
        // The marker is always passed up, so once it arrives, the row's frame has already been
        // accepted or dropped.
        m_Station.Send(MakeMarker());
        const size_t expected = row.accepted ? 2 : 1;
        const std::vector<TRecordingLayer::TReceived> packets = m_Recorder.WaitFor(expected);
        ASSERT_EQ(packets.size(), expected);
        if (row.accepted) {
            // The packet is the frame from its Ethernet type on.
            EXPECT_EQ(packets[0].body, TBytes(row.frame.begin() + 14, row.frame.end()));
            // The type is read big-endian from bytes 12 and 13.
            EXPECT_EQ(packets[0].mtype, row.frame[12] << 8 | row.frame[13]);
            EXPECT_EQ(packets[0].source, TBytes(row.frame.begin() + 6, row.frame.begin() + 12));
        } else {
            // Dropped by the session's own checks, not on the way to it.
            EXPECT_EQ(session->DroppedFrames(), droppedBefore + 1);
        }
    }
}

// Opened for all interfaces, the device gets one session per interface except loopback: the test
// interface and both veth ends make 3. Starting on each adapter in turn, and back on the first,
// enables just that adapter's session and opens no new one.
TEST_F(RawDeviceTest, StartReusesSessionsAndEnablesExactlyOne) {
    AddVethPair("pltesta", "pltestb");
    TRawDevice* device = TRawDevice::GetInstance(nullptr);
    device->StartCaptures();
    const size_t sessionCount = device->Sessions().size();
    ASSERT_EQ(sessionCount, 3u) << "the test interface and the extra pair; no loopback";

    auto countEnabled = [&] {
        size_t enabled = 0;
        for (const auto& entry : device->Sessions())
            enabled += entry.second->IsEnabled() ? 1 : 0;
        return enabled;
    };
    for (const std::string& adapter : {m_Net.HostInterface(), std::string("pltesta"), m_Net.HostInterface()}) {
        SCOPED_TRACE(adapter);
        device->Start(adapter, kStationMacText);
        ASSERT_NE(device->ActiveSession(), nullptr);
        EXPECT_EQ(device->ActiveSession()->GetAdapterName(), adapter);
        EXPECT_TRUE(device->ActiveSession()->IsEnabled());
        EXPECT_EQ(countEnabled(), 1u);
        EXPECT_EQ(device->Sessions().size(), sessionCount);
    }
}

TEST_F(RawDeviceTest, StartOpensASessionForAnAdapterWithoutOne) {
    TRawDevice* device = StartOnHostInterface();  // its session sits under index 0
    AddVethPair("pltestc", "pltestd");

    // AddNewAdapter refuses an index already in use.
    EXPECT_FALSE(device->AddNewAdapter("pltestc", 0)) << "index 0 is taken";
    // pltestc had no session, so Start opens one, selects it and disables the host interface's
    // session at index 0.
    device->Start("pltestc", kStationMacText);
    ASSERT_NE(device->ActiveSession(), nullptr);
    EXPECT_EQ(device->ActiveSession()->GetAdapterName(), "pltestc");
    EXPECT_EQ(device->Sessions().size(), 2u);
    EXPECT_FALSE(device->Sessions().at(0)->IsEnabled());

    // An unknown interface leaves both the selection and the session count as they were.
    device->Start("no-such-interface", kStationMacText);
    EXPECT_EQ(device->ActiveSession()->GetAdapterName(), "pltestc") << "a failed Start changes nothing";
    EXPECT_EQ(device->Sessions().size(), 2u);
}

TEST_F(RawDeviceTest, StartWithoutStationChangesNothing) {
    TRawDevice* device = StartOnHostInterface();
    SniffSession* active = device->ActiveSession();
    // Null and empty station text both leave the active session, and its enabled state, as they
    // were.
    for (const char* station : {static_cast<const char*>(nullptr), ""}) {
        device->Start(m_Net.HostInterface(), station);
        EXPECT_EQ(device->ActiveSession(), active);
        EXPECT_TRUE(active->IsEnabled());
    }
}

TEST_F(RawDeviceTest, DestroyJoinsTheCaptureThreads) {
    // Threads are counted before the device exists, so after Destroy the count must come back to
    // exactly this value.
    const size_t threadsBefore = CountThreads();
    StartOnHostInterface();
    EXPECT_GT(CountThreads(), threadsBefore);
    // The marker arriving shows that the capture thread is running before Destroy has to join it.
    m_Station.Send(MakeMarker());
    EXPECT_EQ(m_Recorder.WaitFor(1).size(), 1u);

    TRawDevice::Destroy();
    EXPECT_EQ(CountThreads(), threadsBefore);
    TRawDevice::Destroy();  // safe twice
}

// Polls condition for up to a few seconds (the capture retries once a second).
bool Eventually(const std::function<bool()>& condition) {
    // The condition is checked before the deadline, so one that is already true returns without
    // sleeping. Otherwise it is polled every 20 ms for up to 5 s.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

TEST_F(RawDeviceTest, CaptureOfAVanishedInterfaceIsReopenedWhenItReturns) {
    TRawDevice* device = StartOnHostInterface();
    SniffSession* session = device->ActiveSession();
    AddVethPair("pltestv", "pltestw");
    device->Start("pltestv", kStationMacText);
    SniffSession* vanishing = device->ActiveSession();
    ASSERT_NE(vanishing, nullptr);

    // Deleting the interface makes its session invalid. Start then selects nothing, and the host
    // session, disabled when pltestv was chosen, stays disabled.
    RunOrThrow("ip -n " + m_Net.HostNamespace() + " link del pltestv");
    ASSERT_TRUE(Eventually([&] { return !vanishing->IsValid(); }));
    device->Start("pltestv", kStationMacText);
    EXPECT_EQ(device->ActiveSession(), nullptr) << "an invalid session is not selected";
    EXPECT_FALSE(session->IsEnabled());

    // A new interface under the same name makes the same session valid again, and Start selects
    // that same object.
    AddVethPair("pltestv", "pltestw");
    ASSERT_TRUE(Eventually([&] { return vanishing->IsValid(); }));
    device->Start("pltestv", kStationMacText);
    EXPECT_EQ(device->ActiveSession(), vanishing);
    // Destroying the device now must not wait for, or trip over, the retry.
}

TEST_F(RawDeviceTest, DestroyEndsACaptureThatWaitsToRetry) {
    const size_t threadsBefore = CountThreads();
    TRawDevice* device = StartOnHostInterface();
    SniffSession* session = device->ActiveSession();
    // Deleting the host interface invalidates its session; Destroy must still bring the thread
    // count back to where it was.
    RunOrThrow("ip -n " + m_Net.HostNamespace() + " link del " + m_Net.HostInterface());
    ASSERT_TRUE(Eventually([&] { return !session->IsValid(); }));

    TRawDevice::Destroy();
    EXPECT_EQ(CountThreads(), threadsBefore);
}

// The utility starts outside tools while the library is open (and keeps
// captures open between operations): a tool must not get a raw socket on
// the interface.
TEST_F(RawDeviceTest, CapturesAreNotInheritedByStartedPrograms) {
    // The capture handle's descriptor must carry FD_CLOEXEC so that programs started by exec do
    // not inherit it.
    const TCaptureHandle capture = pcapwrapper_OpenCapture(m_Net.HostInterface().c_str());
    ASSERT_NE(capture, nullptr);
    const int fd = pcap_get_selectable_fd(capture.get());
    ASSERT_GE(fd, 0);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(RawDeviceTest, InterfaceListHoldsTheTestInterfaceWithItsAddress) {
    // findNICs fills NICVector. Loopback must be absent, and the test interface must be listed
    // with its upper-case address text and an empty address list.
    findNICs();
    ASSERT_FALSE(NICVector.empty());
    const t_NIC* found = nullptr;
    for (const t_NIC& nic : NICVector) {
        EXPECT_NE(nic.name, "lo");
        if (nic.name == m_Net.HostInterface())
            found = &nic;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->mac, kHostMacText);
    EXPECT_TRUE(found->addresses.empty());
}

}  // namespace
