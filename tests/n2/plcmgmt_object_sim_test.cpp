// The whole stack against the simulated network: real frames over a veth
// pair between the library and plcsim, which decodes every request on its
// own and logs what it saw.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "n2/fragmentation_layer.h"
#include "n2/l2_layer.h"
#include "n2/plcmgmt_object.h"
#include "plcmgmt.h"
#include "support/pcap_file.h"
#include "support/callback_gate.h"
#include "support/monitor_recorder.h"
#include "support/sim_session.h"
#include "support/station_socket.h"

namespace {

using plctest::SimSession;

constexpr const char* kTransportScenario = "tests/n2/data/transport.json";
constexpr const char* kLocal = "02:00:00:00:00:01";
constexpr const char* kRemote = "02:00:00:00:00:02";
constexpr const char* kRefusing = "02:00:00:00:00:03";
constexpr const char* kRemotePassword = "REMOTE-DEVICE-PASSWORD";

constexpr unsigned short kStationInfo = 0xA04C;
constexpr unsigned short kRestart = 0xA020;
constexpr unsigned short kChannelMonitor = 0xA040;
constexpr unsigned short kHomePlugNetworkStats = 0x6048;

// One transaction; the MMTYPE of what came back, or 0 when nothing did.
unsigned short Transact(unsigned short mmtype, TRxPacket& response,
                        unsigned short etherType = kEtherTypeVendorMme) {
    TTxPacket request(mmtype, etherType);
    if (!ExecTransaction(request, response))
        return 0;
    return response.HasMMTYPE() ? response.MMTYPE() : 0;
}

unsigned short Transact(unsigned short mmtype) {
    TRxPacket response;
    return Transact(mmtype, response);
}

size_t ThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// pthread_join returns once the kernel has cleared the thread's id, which it
// does before the thread has quite left /proc; on a busy machine the count
// is given a moment to settle before it is compared.
size_t ThreadCountSettledAt(size_t expected) {
    for (int attempt = 0; attempt < 200 && ThreadCount() != expected; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ThreadCount();
}

std::vector<nlohmann::json> Events(SimSession& session, const std::string& kind) {
    std::vector<nlohmann::json> matching;
    for (const auto& event : session.Network().ReadLog())
        if (event.value("event", "") == kind)
            matching.push_back(event);
    return matching;
}

TEST(PlcmgmtObjectSimTest, ClearAndEncryptedTransactionsAndStationSwitch) {
    SimSession session(kTransportScenario);

    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    TRxPacket response;
    EXPECT_EQ(Transact(kStationInfo, response), kStationInfo + 1);
    EXPECT_GT(response.size(), 25);  // the station information of the local adapter

    // Switching the station reuses the session; MMV 1 bodies are encrypted,
    // under the default password or the adapter's own one.
    ASSERT_TRUE(session.Open(kRemote, SimSession::kDefaultDevicePassword, 1));
    EXPECT_EQ(Transact(kStationInfo), kStationInfo + 1);
    ASSERT_TRUE(session.Open(kRemote, kRemotePassword, 1));
    EXPECT_EQ(Transact(kStationInfo), kStationInfo + 1);

    session.Network().Stop();
    const auto requests = session.Requests(kStationInfo);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["adapter"], kLocal);
    EXPECT_EQ(requests[0]["mmv"], 2);
    EXPECT_TRUE(requests[0]["key"].is_null());
    EXPECT_EQ(requests[1]["adapter"], kRemote);
    EXPECT_EQ(requests[1]["mmv"], 1);
    EXPECT_EQ(requests[1]["key"], "default");
    EXPECT_EQ(requests[2]["key"], "device");
    // Each transaction takes the next identifier.
    EXPECT_EQ(requests[1]["msg_id"].get<int>(), requests[0]["msg_id"].get<int>() + 1);
    EXPECT_EQ(requests[2]["msg_id"].get<int>(), requests[1]["msg_id"].get<int>() + 1);
}

TEST(PlcmgmtObjectSimTest, EncryptedRequestsCarryFreshInitialisationVectors) {
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kRemote, SimSession::kDefaultDevicePassword, 1));
    ASSERT_EQ(Transact(kStationInfo), kStationInfo + 1);
    ASSERT_EQ(Transact(kStationInfo), kStationInfo + 1);
    session.Network().Stop();  // flushes the capture file

    // Requests from the host under 0x8912 with MMV 1: the vector follows the
    // 22-byte header.
    std::vector<std::vector<uint8_t>> vectors;
    unsigned char host[6];
    for (int i = 0; i < 6; ++i)
        host[i] = static_cast<unsigned char>(std::stoul(session.HostMac().substr(3 * i, 2), nullptr, 16));
    for (const auto& frame : plctest::ReadPcapFrames(session.Network().PcapPath()))
        if (frame.size() >= 38 && std::memcmp(frame.data() + 6, host, 6) == 0 && frame[12] == 0x89 &&
            frame[13] == 0x12 && frame[14] == 1)
            vectors.emplace_back(frame.begin() + 22, frame.begin() + 38);
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_NE(vectors[0], vectors[1]);
}

TEST(PlcmgmtObjectSimTest, WrongDevicePasswordFailsTheTransaction) {
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kRemote, "NOT-THE-PASSWORD-OF-ANYONE", 1));
    EXPECT_EQ(Transact(kStationInfo), 0);
    // Every attempt reached the adapter, which could not open it.
    session.Network().Stop();
    size_t refused = 0;
    for (const auto& event : Events(session, "dropped"))
        refused += event.value("mmtype", 0) == kStationInfo;
    EXPECT_EQ(refused, TTxPacket(kStationInfo, kEtherTypeVendorMme).GetRetries());

}

TEST(PlcmgmtObjectSimTest, RetransmitsWhileTheAdapterRestarts) {
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    ASSERT_EQ(Transact(kRestart), kRestart + 1);
    // Silent for 300 ms: the first attempts (200 ms apart) get no answer.
    EXPECT_EQ(Transact(kStationInfo), kStationInfo + 1);
    session.Network().Stop();
    size_t unanswered = 0;
    for (const auto& event : Events(session, "dropped"))
        unanswered += event.value("mmtype", 0) == kStationInfo;
    EXPECT_GE(unanswered, 1u);
    EXPECT_EQ(session.Requests(kStationInfo).size(), 1u);  // the attempt that got through
}

TEST(PlcmgmtObjectSimTest, DroppedAnswersAreRetriedWithTheSameIdentifier) {
    SimSession session(kTransportScenario, {"--drop", "0.4", "--seed", "11"});
    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Transact(kStationInfo), kStationInfo + 1) << "transaction " << i;
    session.Network().Stop();

    std::map<int, int> attemptsById;
    for (const auto& request : session.Requests(kStationInfo))
        ++attemptsById[request["msg_id"].get<int>()];
    size_t drops = 0;
    for (const auto& fault : Events(session, "fault"))
        drops += fault["kinds"] == nlohmann::json::array({"drop"});
    EXPECT_EQ(attemptsById.size(), 15u);  // one identifier per transaction
    int retried = 0;
    size_t attempts = 0;
    for (const auto& [id, count] : attemptsById) {
        retried += count > 1;
        attempts += static_cast<size_t>(count);
    }
    EXPECT_GT(retried, 0);
    EXPECT_EQ(attempts, 15 + drops);  // each dropped answer cost exactly one more attempt
}

TEST(PlcmgmtObjectSimTest, ConfirmationsWithWrongIdentifiers) {
    SimSession session(kTransportScenario, {"--bad-id", "0.5", "--seed", "5"});
    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Transact(kStationInfo), kStationInfo + 1) << "transaction " << i;
    session.Network().Stop();

    // Time of each attempt, and the fault that hit its answer.
    const auto requests = session.Requests(kStationInfo);
    std::map<std::pair<int, int>, double> attemptTime;  // (id, attempt) -> time
    std::map<int, int> attemptCount;
    for (const auto& request : requests) {
        const int id = request["msg_id"].get<int>();
        attemptTime[{id, attemptCount[id]++}] = request["time"].get<double>();
    }
    std::map<int, int> faultCount;
    int late = 0;
    int unrelated = 0;
    for (const auto& fault : Events(session, "fault")) {
        const int id = fault["msg_id"].get<int>();
        const int attempt = faultCount[id]++;
        const auto next = attemptTime.find({id, attempt + 1});
        ASSERT_NE(next, attemptTime.end()) << "a bad answer must lead to another attempt";
        const double gapMs = (next->second - attemptTime[{id, attempt}]) * 1000;
        if (fault["kinds"] == nlohmann::json::array({"previous_id"})) {
            // Ignored: the attempt runs into its time-out (200 ms).
            EXPECT_GE(gapMs, 150) << "identifier " << id;
            ++late;
        } else if (fault["kinds"] == nlohmann::json::array({"unrelated_id"})) {
            EXPECT_LT(gapMs, 150) << "identifier " << id;  // retried at once
            ++unrelated;
        }
    }
    EXPECT_GT(late, 0);
    EXPECT_GT(unrelated, 0);
}

TEST(PlcmgmtObjectSimTest, ErrorConfirmationEndsTheTransaction) {
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kRefusing, SimSession::kDefaultDevicePassword, 2));
    TRxPacket response;
    ASSERT_EQ(Transact(kStationInfo, response), kMmtypeErrorCnf);
    tS_APL2C_ERROR_CNF error{};
    ASSERT_TRUE(SetErrorCNFStruct(&error, response));
    EXPECT_EQ(error.error_code, 9);
    EXPECT_EQ(error.error_argument, kStationInfo);
    session.Network().Stop();
    EXPECT_EQ(session.Requests(kStationInfo).size(), 1u);  // not retried
}

TEST(PlcmgmtObjectSimTest, IdentifierWrapsFrom255ToZero) {
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    for (int i = 0; i < 258; ++i)
        ASSERT_EQ(Transact(kStationInfo), kStationInfo + 1) << "transaction " << i;
    session.Network().Stop();
    const auto requests = session.Requests(kStationInfo);
    ASSERT_EQ(requests.size(), 258u);
    for (size_t i = 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i]["msg_id"].get<int>(), (requests[i - 1]["msg_id"].get<int>() + 1) % 256);
    EXPECT_EQ(requests[254]["msg_id"], 255);  // identifiers start at 1
    EXPECT_EQ(requests[255]["msg_id"], 0);
}

TEST(PlcmgmtObjectSimTest, HomePlugAvConfirmationsArrive) {
    SimSession session("two_adapters.json");
    ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
    TRxPacket response;
    EXPECT_EQ(Transact(kHomePlugNetworkStats, response, kEtherTypeHomePlugAv), kHomePlugNetworkStats + 1);
    ASSERT_GE(response.size(), 1);
    EXPECT_EQ(response[0], 1);  // the one remote adapter in the network
    EXPECT_EQ(response.MTYPE(), kEtherTypeHomePlugAv);
}

TEST(PlcmgmtObjectSimTest, FragmentedChannelMonitorIndicationsAreReassembledAndUnpacked) {
    SimSession session("monitor.json");
    ASSERT_TRUE(session.Open("02:00:00:00:01:01", SimSession::kDefaultDevicePassword, 2));
    plctest::MonitorRecorder& monitor = plctest::MonitorRecorder::Instance();
    monitor.Clear();
    Subscribe(plctest::MonitorRecorder::OnPlain, kMmtypeChannelMonitorInd);
    SubscribeRich(plctest::MonitorRecorder::OnRich);

    // Start the monitor towards the adapter itself (mode, monitor byte,
    // address; the options stay zero).
    TTxPacket request(kChannelMonitor, kEtherTypeVendorMme);
    const unsigned char target[6] = {0x02, 0x00, 0x00, 0x00, 0x01, 0x01};
    request.Add_Body(static_cast<unsigned char>(0x00));
    request.Add_Body(static_cast<unsigned char>(0x00));
    for (unsigned char byte : target)
        request.Add_Body(byte);
    TRxPacket response;
    ASSERT_TRUE(ExecTransaction(request, response));

    // Three indications of 3000 bytes, each sent as three fragments.
    monitor.WaitFor(3);
    Unsubscribe(plctest::MonitorRecorder::OnPlain);
    UnsubscribeRich(plctest::MonitorRecorder::OnRich);

    std::lock_guard<std::mutex> hold(monitor.lock);
    ASSERT_EQ(monitor.plain.size(), 3u);
    ASSERT_EQ(monitor.rich.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // 3000 bytes less the gaps (32, 13, 32, 13, 32) and the identifier
        // and sequence bytes the L2 layer takes off.
        const auto& data = monitor.plain[i];
        EXPECT_EQ(data.size(), 3000u - 122 - 2);
        EXPECT_EQ(data, monitor.rich[i]);
        EXPECT_EQ(std::count(data.begin(), data.end(), 0xEE), 0) << "a gap byte survived";
        EXPECT_EQ(monitor.sources[i], std::vector<uint8_t>(target, target + 6));
    }
}

// Under AddressSanitizer freed blocks stay in quarantine, so the resident
// size follows what was ever allocated rather than what is still held.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kIsResidentSizeTelling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kIsResidentSizeTelling = false;
#else
constexpr bool kIsResidentSizeTelling = true;
#endif
#else
constexpr bool kIsResidentSizeTelling = true;
#endif

// Resident memory of this process in kB, from /proc/self/statm.
long ResidentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A channel-monitor indication as the sending station puts it on the wire:
// 1514 bytes, the largest single frame.
std::vector<unsigned char> FloodFrame(const std::string& hostMac, const unsigned char* source) {
    std::vector<unsigned char> frame(6);
    plcmgmt_ConvertMACAddress(hostMac.c_str(), frame.data());  // to the host
    frame.insert(frame.end(), source, source + 6);                // from the station
    const unsigned char header[] = {
        0x89, 0x12,        // vendor management frame
        0x02,              // MMV
        0x42, 0xA0,        // channel-monitor indication
        0x00, 0x00,        // not fragmented
        0x00, 0x1F, 0x84,  // OUI
    };
    frame.insert(frame.end(), std::begin(header), std::end(header));
    frame.resize(1514, 0x5A);
    return frame;
}

// A subscriber that does not return until released: it writes to a pipe
// that nobody reads.
plctest::CallbackGate g_Blocked;

void BlockUntilReleased(unsigned char*, unsigned short) {
    g_Blocked.HoldInside();
}

// The monitor scenario's adapter, opened, and a socket beside plcsim that
// plays that adapter (or a stranger) sending indications by hand.
class HandSentIndicationTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_Session.Open(kMonitored, SimSession::kDefaultDevicePassword, 2)); }

    // A full-size channel-monitor indication from source to the host.
    std::vector<unsigned char> IndicationFrom(const unsigned char* source) const {
        return FloodFrame(m_Session.HostMac(), source);
    }

    static constexpr const char* kMonitored = "02:00:00:00:01:01";
    static constexpr unsigned char kKnown[6] = {0x02, 0x00, 0x00, 0x00, 0x01, 0x01};
    static constexpr unsigned char kUnknown[6] = {0x02, 0x00, 0x00, 0x00, 0x09, 0x09};

    SimSession m_Session{"monitor.json"};
    const plctest::StationSocket m_Station{m_Session.Network().Network().SimNamespace(),
                                           m_Session.Network().Network().SimInterface()};
};

TEST_F(HandSentIndicationTest, AFloodBehindABlockedSubscriberKeepsTheProcessSmall) {
    const plctest::StationSocket& station = m_Station;
    const std::vector<unsigned char> fromKnown = IndicationFrom(kKnown);
    const std::vector<unsigned char> fromUnknown = IndicationFrom(kUnknown);
    TFragmentationLayer* queue = TFragmentationLayer::GetInstance();

    Subscribe(BlockUntilReleased, kMmtypeChannelMonitorInd);
    station.Send(fromKnown);
    ASSERT_TRUE(g_Blocked.WaitUntilInside());

    // Some 60 MB of indications; an unbounded queue would keep all of those
    // from the known station that the capture sees.
    constexpr int kFrames = 20000;
    const long before = ResidentKb();
    for (int i = 0; i < kFrames; ++i) {
        station.Send(fromUnknown);
        station.Send(fromKnown);
        // Paced a little, so that the capture buffer loses fewer of them.
        if (i % 64 == 63)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Until the capture thread has handed on what it got (it may lose some
    // frames to a full capture buffer, never queue more).
    uint64_t handled = 0;
    for (int idle = 0; idle < 10;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const TFragmentationLayer::TReceiveQueueCounters counters = queue->ReceiveQueueCounters();
        const uint64_t now = counters.DroppedForRoom + counters.DroppedUnknownStation + queue->QueuedPackets();
        idle = now == handled ? idle + 1 : 0;
        handled = now;
    }
    const long after = ResidentKb();
    const TFragmentationLayer::TReceiveQueueCounters counters = queue->ReceiveQueueCounters();
    std::printf("flood of %d frames behind a blocked subscriber: resident %ld kB before, %ld kB after; "
                "%zu queued, %llu dropped for room, %llu from an unknown station\n",
                2 * kFrames, before, after, queue->QueuedPackets(),
                static_cast<unsigned long long>(counters.DroppedForRoom),
                static_cast<unsigned long long>(counters.DroppedUnknownStation));
    EXPECT_LE(queue->QueuedPackets(), TFragmentationLayer::MAX_QUEUED_PACKETS);
    EXPECT_GT(counters.DroppedUnknownStation, 0u);
    EXPECT_GT(counters.DroppedForRoom, 0u);
    // The bound allows some 1.5 MB of queued frames; the rest is slack.
    if (kIsResidentSizeTelling) {
        EXPECT_LT(after - before, 8 * 1024);
    }

    g_Blocked.Release();
    Unsubscribe(BlockUntilReleased);
}

// Held inside until released, then calls back into the library the way a
// subscriber that stops itself does.
plctest::CallbackGate g_Caller;

void UnsubscribeAndCloseWhenReleased(unsigned char*, unsigned short) {
    g_Caller.HoldInside();
    Unsubscribe_APCHANNEL_MONITOR_IND(UnsubscribeAndCloseWhenReleased);
    plcmgmt_close();  // refused here: it would wait for this very thread
}

TEST_F(HandSentIndicationTest, ACallbackThatCallsInWhileTheLibraryClosesDoesNotHangIt) {
    Suscribe_APCHANNEL_MONITOR_IND(UnsubscribeAndCloseWhenReleased);
    m_Station.Send(IndicationFrom(kKnown));
    ASSERT_TRUE(g_Caller.WaitUntilInside());
    // Whether the close has begun or not when the callback calls in, both
    // must end: the close waits for the callback, the callback must not wait
    // for the close.
    std::thread closer([] { plcmgmt_close(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_Caller.Release();
    closer.join();
}

TEST(PlcmgmtObjectSimTest, CloseJoinsEveryThreadOfTheLibrary) {
    const size_t before = ThreadCount();
    {
        SimSession session(kTransportScenario);
        ASSERT_TRUE(session.Open(kLocal, SimSession::kDefaultDevicePassword, 2));
        ASSERT_EQ(Transact(kStationInfo), kStationInfo + 1);
        EXPECT_GT(ThreadCount(), before);
        PlcmgmtObject::Destroy();
        EXPECT_EQ(ThreadCountSettledAt(before), before);
        PlcmgmtObject::Destroy();  // twice is harmless
    }
}

}  // namespace
