// plcsim as a separate process on a veth pair, spoken to with raw frames from
// the host namespace: discovery, one MMV-2 and one MMV-1 request.
#include <gtest/gtest.h>

#include "host_side.h"
#include "support/sim_network.h"

namespace plcsim {
namespace {

using namespace plcsim::testing;

// Addresses the test expects the two adapters of the scenario file to use; answers are checked
// against them.
const TMac kLocal = Mac("02:00:00:00:00:01");
const TMac kRemote = Mac("02:00:00:00:00:02");

// Overwrites bytes 6 to 11, the Ethernet source, with the host's real address so that answers come
// back to this socket; the frame must hold at least 12 bytes.
TBytes WithHostSource(TBytes frame, const TMac& host) {
    std::copy(host.begin(), host.end(), frame.begin() + 6);
    return frame;
}

TEST(PlcsimOverVethTest, AnswersDiscoveryClearAndEncryptedRequests) {
    // Starts plcsim as its own process on a veth pair, with the two-adapter scenario.
    plctest::SimNetwork network(PLCSIM_SCENARIO_DIR "/two_adapters.json");
    const TMac host = Mac(network.HostMac().c_str());
    plctest::HostRawSocket socket(network);

    // Discovery: only the local adapter answers, to our address, in 60 bytes.
    ASSERT_TRUE(socket.Send(WithHostSource(Hex("ff ff ff ff ff ff 00 00 00 00 00 00 89 12 01 70 a0 00 00 00 1f 84 01"
                                   "5c 1e 88 07 d2 4b 90 3a e6 71 0f c4 29 b8 63 5d"
                                   "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"),
                               host)));
    const TBytes discovery = socket.Receive();
    ASSERT_EQ(discovery.size(), 60u);
    const TAnswer reply = SplitAnswer(discovery);
    EXPECT_EQ(reply.destination, host);
    EXPECT_EQ(reply.source, kLocal);
    EXPECT_EQ(reply.mmv, 2);
    EXPECT_EQ(reply.mmtype, 0xA071);
    EXPECT_EQ(TBytes(reply.body.begin() + 1, reply.body.begin() + 12), Hex("00 09 73 69 6d 20 6c 6f 63 61 6c"));

    // MMV 2: read the standby parameter 41 of the local adapter.
    ASSERT_TRUE(socket.Send(WithHostSource(HostRequest(kLocal, 2, 0xA05C, Hex("11 29 00")), host)));
    const TAnswer parameter = SplitAnswer(socket.Receive());
    EXPECT_EQ(parameter.source, kLocal);
    EXPECT_EQ(parameter.mmtype, 0xA05D);
    EXPECT_EQ(TBytes(parameter.body.begin(), parameter.body.begin() + 6), Hex("11 02 01 00 3c 00"));

    // MMV 1: station information of the remote adapter under the default password.
    const TKey16 key = DeriveMessageKey(DeriveDak(kDefaultDevicePassword, false), false);
    // The seeded generator makes the sealed request the same on every run.
    TEnvelopeCodec codec;
    std::mt19937_64 random(1);
    // Sends message id 0x12 with an empty payload; the answer must carry the same id back.
    ASSERT_TRUE(socket.Send(WithHostSource(HostRequest(kRemote, 1, 0xA04C, codec.Seal(key, 0x12, {}, random)), host)));
    const TAnswer info = SplitAnswer(socket.Receive());
    EXPECT_EQ(info.source, kRemote);
    EXPECT_EQ(info.mmv, 1);
    EXPECT_EQ(info.mmtype, 0xA04D);
    TOpenedEnvelope opened;
    // The answer body is opened with the same key, so the remote adapter must have answered under
    // the default password.
    ASSERT_EQ(codec.Open(key, info.body.data(), info.body.size(), opened), EEnvelopeResult::OK);
    EXPECT_EQ(opened.messageId, 0x12);
    EXPECT_EQ(TBytes(opened.payload.begin(), opened.payload.begin() + 4), Hex("06 00 00 00"));

    // Logged before the answers left: readable while plcsim still runs.
    const std::vector<nlohmann::json> requests = network.ReadRequests();
    // There is one entry for each frame sent above, in the order the frames were sent.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["name"], "DISCOVERY");
    EXPECT_EQ(requests[1]["name"], "APFW_GET_PARAM");
    EXPECT_EQ(requests[1]["msg_id"], 0x11);
    EXPECT_EQ(requests[2]["name"], "APSTA_INFO");
    EXPECT_EQ(requests[2]["mmv"], 1);
    EXPECT_EQ(requests[2]["key"], "default");
    EXPECT_EQ(requests[2]["payload"], "");

    // Stop must report status 0 before the capture is read.
    EXPECT_EQ(network.Stop(), 0);

    // Six frames in the capture: three requests, three answers.
    const std::string pcap = plctest::ReadFile(network.PcapPath());
    TByteReader reader(reinterpret_cast<const uint8_t*>(pcap.data()), pcap.size());
    // The classic pcap magic number, read little-endian.
    EXPECT_EQ(reader.ReadU32Le(), 0xA1B2C3D4u);
    // Skips the rest of the 24-byte global header.
    reader.Skip(20);
    size_t records = 0;
    while (reader.Remaining() > 0) {
        // Each record header holds seconds, microseconds, captured length and original length; the
        // two time fields are skipped here.
        reader.Skip(8);
        const uint32_t captured = reader.ReadU32Le();
        // Skips the original length and the captured bytes; a record that runs past the end leaves
        // the reader not Ok.
        reader.Skip(4 + captured);
        ASSERT_TRUE(reader.Ok());
        ++records;
    }
    EXPECT_EQ(records, 6u);
}

// The constructor is expected to throw once plcsim exits; the message must give exit status 2 and
// the field path of the bad MAC.
TEST(PlcsimOverVethTest, BadScenarioEndsWithStatusTwo) {
    plctest::TempDir directory;
    const std::string scenario = directory.File("bad.json");
    FILE* file = std::fopen(scenario.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(R"({"adapters": [{"mac": "nonsense"}]})", file);
    std::fclose(file);
    try {
        plctest::SimNetwork network(scenario);
        ADD_FAILURE() << "plcsim started with a bad scenario";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("exit status 2"), std::string::npos) << message;
        EXPECT_NE(message.find("adapters[0].mac"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace plcsim
