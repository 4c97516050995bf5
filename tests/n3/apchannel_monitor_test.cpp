/*
 * Checks how channel-monitor requests are encoded in their plain and sniffer forms, how the
 * ten-byte confirmation is decoded, and the whole exchange against a simulated adapter. The unit
 * tests compare encoded bytes with hand-written vectors. The end-to-end tests open a SimSession on
 * the "monitor.json" scenario, call the Exec_ functions, and check both the decoded result and the
 * last payload sent with message type 0xA040. The indication test registers a plain and a rich
 * callback with the shared MonitorRecorder singleton. It waits for three indications,
 * unsubscribes, and only then compares what each callback received.
 */
#include "n3/apchannel_monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "n3/key_param_testing.h"
#include "support/monitor_recorder.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;
using keyparamtest::BytesOf;
using keyparamtest::DecodePayload;

// The plain form keeps only the low byte of mode, option1 and option2, but sends option3 whole in
// little-endian order. So 0x11223344 becomes 0x44, 0xAABBCCDD becomes 0xDD, 0xEEF0 becomes 0xF0,
// and 0x1234 becomes 0x34 0x12, giving 12 bytes in all.
TEST(ApchannelMonitorRequest, PlainFormSendsLowBytesOfTheWideFields) {
    const tS_APCHANNEL_MONITOR_REQ req = {
        0x11223344,                          // mode
        0x55,                                // monitor_byte
        {0x02, 0x00, 0x00, 0x00, 0x01, 0x01},  // mac
        0xAABBCCDD,                          // option1
        0xEEF0,                              // option2
        0x1234,                              // option3
    };
    EXPECT_EQ(BytesOf(EncodeChannelMonitor(req)), (Bytes{
                                                       0x44,                                // low byte of mode
                                                       0x55,                                // monitor_byte
                                                       0x02, 0x00, 0x00, 0x00, 0x01, 0x01,  // mac
                                                       0xDD,                                // low byte of option1
                                                       0xF0,                                // low byte of option2
                                                       0x34, 0x12,                          // option3
                                                   }));
}

// In the sniffer form mode is 0 and the plain address slot is zero-filled. The 0x0F marker is
// followed by sniffer_word in little-endian order (0x04030201 becomes 01 02 03 04), then the
// address and sniffer_byte, giving 20 bytes.
TEST(ApchannelMonitorRequest, SnifferFormPutsItsAddressBehindTheWord) {
    const tS_MAC_ADDRESS mac = {{0x02, 0x00, 0x00, 0x00, 0x00, 0x02}};
    EXPECT_EQ(BytesOf(EncodeChannelMonitorSniffer(0x07, 0x04030201, mac, 0x09)),
              (Bytes{
                  0x00,                                // mode
                  0x07,                                // monitor_byte
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // no address here
                  0x0F,                                // marks the sniffer form
                  0x01, 0x02, 0x03, 0x04,              // sniffer_word
                  0x02, 0x00, 0x00, 0x00, 0x00, 0x02,  // mac
                  0x09,                                // sniffer_byte
              }));
}

TEST(ApchannelMonitorDecode, TakesTenBytesAndRefusesFewer) {
    const Bytes answer = {
        0x01,                                // byte 0
        0x02,                                // byte 1
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,  // address
        0xF8,                                // byte 8
        0xF9,                                // byte 9
        0x00, 0x00,                          // padding
    };
    // Every prefix from 0 to 12 bytes is tried. Cuts below 10 bytes must be refused, while 10, 11
    // and 12 bytes decode the same way because bytes after the tenth are ignored.
    for (size_t length = 0; length <= answer.size(); ++length) {
        SCOPED_TRACE(length);
        // The value-initialised result lets a refused decode be checked for having left
        // answer_byte0 at zero.
        tS_APCHANNEL_MONITOR_Result result{};
        const int status = DecodePayload(Bytes(answer.begin(), answer.begin() + length), result,
                                         DecodeChannelMonitorConfirmation);
        if (length < 10) {
            EXPECT_EQ(status, PLCMGMT_STATUS_UNEXPECTED);
            EXPECT_EQ(result.answer_byte0, 0);
            continue;
        }
        ASSERT_EQ(status, PLCMGMT_STATUS_DECODED);
        EXPECT_EQ(result.answer_byte0, 0x01);
        EXPECT_EQ(result.answer_byte1, 0x02);
        EXPECT_EQ(Bytes(result.mac, result.mac + 6), (Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5}));
        EXPECT_EQ(result.answer_byte8, 0xF8u);
        EXPECT_EQ(result.answer_byte9, 0xF9u);
    }
}

// The same adapter address is given once as text for Open and once as bytes for comparisons, so
// the two must stay in step.
constexpr const char* kMonitored = "02:00:00:00:01:01";
const Bytes kMonitoredMac = {0x02, 0x00, 0x00, 0x00, 0x01, 0x01};

TEST(ApchannelMonitorEndToEnd, IndicationsReachPlainAndRichSubscribers) {
    plctest::SimSession session("monitor.json");
    // The session is opened with the default device password and message version 2.
    ASSERT_TRUE(session.Open(kMonitored, plctest::SimSession::kDefaultDevicePassword, 2));
    plctest::MonitorRecorder& monitor = plctest::MonitorRecorder::Instance();
    // The recorder is a process-wide singleton, so records left by an earlier test would throw off
    // the counts of three.
    monitor.Clear();
    Suscribe_APCHANNEL_MONITOR_IND(plctest::MonitorRecorder::OnPlain);
    Suscribe_Rich_APCHANNEL_MONITOR_IND(plctest::MonitorRecorder::OnRich);

    // Value-initialising the request leaves mode and every option at zero, which is why the
    // expected payload is "00 21", the address, then four zero bytes.
    tS_APCHANNEL_MONITOR_REQ req{};
    req.monitor_byte = 0x21;
    std::memcpy(req.mac, kMonitoredMac.data(), 6);
    tS_APCHANNEL_MONITOR_Result result;
    Exec_APCHANNEL_MONITOR(req, &result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.answer_byte1, 0x21);  // the adapter echoes monitor_byte
    EXPECT_EQ(Bytes(result.mac, result.mac + 6), kMonitoredMac);
    // The 12 bytes are mode, monitor_byte, the 6 address bytes, the low bytes of option1 and
    // option2, and the two bytes of option3.
    EXPECT_TRUE(keyparamtest::IsSentPayload(session.LastPayload(0xA040), "00 21 02 00 00 00 01 01 00 00 00 00"));

    // The scenario sends three indications of 3000 bytes in three fragments each.
    monitor.WaitFor(3);
    // Both callbacks are removed before the lists are inspected, so later deliveries cannot change
    // the counts being checked.
    Unsubscribe_APCHANNEL_MONITOR_IND(plctest::MonitorRecorder::OnPlain);
    Unsubscribe_Rich_APCHANNEL_MONITOR_IND(plctest::MonitorRecorder::OnRich);
    // The recorded vectors are read under the recorder's own mutex, because indications are
    // delivered through the callbacks.
    std::lock_guard<std::mutex> hold(monitor.lock);
    ASSERT_EQ(monitor.plain.size(), 3u);
    ASSERT_EQ(monitor.rich.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(monitor.plain[i].empty());
        // Each rich delivery must carry the same bytes as the plain one, and sources records the
        // monitored adapter as the sender of every indication.
        EXPECT_EQ(monitor.plain[i], monitor.rich[i]);
        EXPECT_EQ(monitor.sources[i], kMonitoredMac);
    }
}

TEST(ApchannelMonitorEndToEnd, SnifferFormNamesTheMonitoredAdapter) {
    plctest::SimSession session("monitor.json");
    ASSERT_TRUE(session.Open(kMonitored, plctest::SimSession::kDefaultDevicePassword, 2));
    tS_MAC_ADDRESS mac;
    std::memcpy(mac.octets, kMonitoredMac.data(), 6);
    tS_APCHANNEL_MONITOR_Result result;
    // The word 0xA1B2C3D4 must go out as D4 C3 B2 A1, after the 0x0F marker and before the address
    // and the trailing 0x44.
    Exec_APCHANNEL_MONITOR_SNIFFER(0x33, 0xA1B2C3D4, mac, 0x44, &result);
    ASSERT_EQ(result.status, PLCMGMT_STATUS_DECODED);
    EXPECT_EQ(result.answer_byte1, 0x33);
    EXPECT_EQ(Bytes(result.mac, result.mac + 6), kMonitoredMac);
    EXPECT_TRUE(keyparamtest::IsSentPayload(session.LastPayload(0xA040),
                                            "00 33 00 00 00 00 00 00 0F D4 C3 B2 A1 02 00 00 00 01 01 44"));
}

}  // namespace
