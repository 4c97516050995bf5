#include "n3/coredump.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <mutex>
#include <vector>

#include "n3/key_param_testing.h"
#include "support/sim_session.h"

namespace {

using keyparamtest::Bytes;

struct TDumpLog {
    std::mutex lock;
    std::vector<Bytes> parts;

    size_t Count() {
        std::lock_guard<std::mutex> hold(lock);
        return parts.size();
    }
};
TDumpLog g_dump;

void OnDump(unsigned char* data, unsigned short len) {
    std::lock_guard<std::mutex> hold(g_dump.lock);
    g_dump.parts.emplace_back(data, data + len);
}

TEST(CoredumpRequest, IsOneZeroByte) {
    EXPECT_EQ(keyparamtest::BytesOf(EncodeCoredump()), Bytes{0x00});
}

TEST(CoredumpEndToEnd, TheDumpArrivesAsIndications) {
    plctest::SimSession session("monitor.json");
    ASSERT_TRUE(session.Open("02:00:00:00:01:01", plctest::SimSession::kDefaultDevicePassword, 2));
    Suscribe_COREDUMP_IND(OnDump);
    int32_t status = 0;
    Exec_COREDUMP(&status);
    EXPECT_EQ(status, PLCMGMT_STATUS_DECODED);
    // The command waits only 10 ms for an answer, so on a busy machine it
    // can return before the simulator has logged the request.
    for (int waited = 0; waited < 300 && session.LastPayload(0xA09C).empty(); ++waited)
        usleep(10000);
    EXPECT_TRUE(keyparamtest::IsSentPayload(session.LastPayload(0xA09C), "00"));

    // The scenario sends two parts of 256 bytes, each led by its number
    // (2 bytes, little-endian). Core-dump indications reach the subscriber
    // as the adapter framed them, behind the message identifier.
    for (int waited = 0; waited < 300 && g_dump.Count() < 2; ++waited)
        usleep(10000);
    Unsubscribe_COREDUMP_IND(OnDump);
    std::lock_guard<std::mutex> hold(g_dump.lock);
    ASSERT_EQ(g_dump.parts.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(g_dump.parts[i].size(), 3u);
        EXPECT_EQ(g_dump.parts[i][1], i);
        EXPECT_EQ(g_dump.parts[i][2], 0);
    }
    g_dump.parts.clear();
}

TEST(CoredumpEndToEnd, ReportsSuccessEvenWhenNothingAnswers) {
    plctest::SimSession session("monitor.json");
    ASSERT_TRUE(session.Open("02:00:00:00:01:01", plctest::SimSession::kDefaultDevicePassword, 2));
    session.Network().Stop();
    int32_t status = 0;
    Exec_COREDUMP(&status);
    EXPECT_EQ(status, PLCMGMT_STATUS_DECODED);
}

}  // namespace
