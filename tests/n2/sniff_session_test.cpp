// The receive path from the capture callback up to the transaction waiting
// for its answer: which captured frames may end a transaction. No network is
// needed: a layer under the fragmentation layer answers each request at once
// by handing a captured frame to the session's callback.
#include "n2/sniff_session.h"

#include <pcap.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "n2/channel_mon_fragment_layer.h"
#include "n2/encryption_layer.h"
#include "n2/fragmentation_layer.h"
#include "n2/l2_layer.h"
#include "n2/protocol_stack.h"

namespace {

using Bytes = std::vector<unsigned char>;

const char* const kHostMacText = "02:1A:2B:3C:4D:5E";
const char* const kStationMacText = "00:B0:52:00:00:01";
// A request type answered within 10 ms or never: a refused answer costs no
// more than that.
constexpr unsigned short kQuickTiming = 0xA09C;

// Hands a frame to the session's capture callback, as libpcap does.
void Capture(SniffSession& session, const Bytes& frame) {
    pcap_pkthdr header{};
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    packet_handler(reinterpret_cast<unsigned char*>(&session), &header, frame.data());
}

// The bottom of the stack: counts what is sent and answers each request with
// a captured frame before the L2 layer starts to wait.
class TAnsweringWire : public IProtocolLayer {
public:
    std::function<void()> answer;
    size_t sent = 0;

    void Transmit(TTxPacket&) override {
        ++sent;
        if (answer)
            answer();
    }
    void Handle_Receive(TRxPacket& packet) override { TFragmentationLayer::GetInstance()->ProcessQueuedPacket(packet); }
};

// The whole stack above a session that talks to the station from the host.
// The interface does not exist: the session never captures anything itself.
class TStackOnSession {
public:
    TStackOnSession() {
        TProtocolStack* stack = TProtocolStack::GetInstance();
        stack->Add_Layer(&m_Wire, TProtocolStack::ON_TOP, nullptr);
        stack->Add_Layer(TFragmentationLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
        stack->Add_Layer(TChannelMonFragmentLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
        stack->Add_Layer(TEncryptionLayer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
        stack->Add_Layer(TL2Layer::GetInstance(), TProtocolStack::ON_TOP, nullptr);
        TEncryptionLayer::GetInstance()->SetDPW("WQEMTRAZKHBNUVYD", false);
        m_Session.Enable(kStationMacText);
        m_Wire.answer = [this] { Capture(m_Session, m_Answer); };
    }
    ~TStackOnSession() {
        TProtocolStack::Destroy();
        TL2Layer::Destroy();
        TEncryptionLayer::Destroy();
        TChannelMonFragmentLayer::Destroy();
        TFragmentationLayer::Destroy();
    }

    // Runs one transaction answered by answer; true when the answer ended it.
    bool Run(unsigned short mmtype, unsigned short etherType, unsigned char mmv, const Bytes& answer,
             TRxPacket& response) {
        m_Answer = answer;
        TTxPacket request(mmtype, etherType);
        request.MMV(mmv);
        request.SetTOandRetries(kQuickTiming);
        TL2Layer::GetInstance()->Transmit(request);
        return TL2Layer::GetInstance()->Get_Response_Message(response);
    }
    size_t Sent() const { return m_Wire.sent; }

private:
    TAnsweringWire m_Wire;
    SniffSession m_Session{"plctest0", kHostMacText};
    Bytes m_Answer;
};

// A frame from the station to the host: the addresses, then rest from the
// Ethernet type on.
Bytes FromStationToHost(const Bytes& rest) {
    Bytes frame = {
        0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E,  // to the host
        0x00, 0xB0, 0x52, 0x00, 0x00, 0x01,  // from the station
    };
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}

// Under 0x88E1 the management header is MMV, MMTYPE and the two
// fragmentation bytes; vendor frames under 0x8912 add the OUI and our
// message identifier.
const Bytes kVendorCnfUnderHpav = FromStationToHost({
    0x88, 0xE1,                          // HomePlug AV Ethernet type
    0x01,                                // MMV 1
    0x4D, 0xA0,                          // MMTYPE 0xA04D, the station-information confirmation
    0x00, 0x00,                          // not fragmented
    0x46, 0x4F, 0x52, 0x47, 0x45, 0x44,  // whatever the forger writes
});
const Bytes kErrorCnfUnderHpav = FromStationToHost({
    0x88, 0xE1,              // HomePlug AV Ethernet type
    0x02,                    // MMV 2
    0x69, 0xA0,              // MMTYPE 0xA069, the error confirmation
    0x00, 0x00,              // not fragmented
    0x01, 0x00, 0x4C, 0xA0,  // reason, subcode, refused type
});
const Bytes kStandardCnfUnderHpav = FromStationToHost({
    0x88, 0xE1,  // HomePlug AV Ethernet type
    0x01,        // MMV 1
    0x49, 0x60,  // MMTYPE 0x6049, the network-statistics confirmation
    0x00, 0x00,  // not fragmented
    0x00,        // no stations
});
const Bytes kVendorCnf = FromStationToHost({
    0x89, 0x12,        // vendor Ethernet type
    0x02,              // MMV 2, in clear
    0x4D, 0xA0,        // MMTYPE 0xA04D
    0x00, 0x00,        // not fragmented
    0x00, 0x1F, 0x84,  // OUI
    0x01,              // message identifier: the first of a fresh layer
    0x11, 0x22,        // payload
});

TEST(SniffSessionReceivePath, OnlyStandardAnswersToStandardRequestsPassUnderHomePlugAv) {
    struct TRow {
        const char* name;
        unsigned short requestMmtype;
        unsigned short requestEtherType;
        unsigned char requestMmv;
        Bytes answer;
        bool accepted;
    };
    const TRow rows[] = {
        {"vendor confirmation under 0x88E1 for an encrypted request", 0xA04C, kEtherTypeVendorMme, 1,
         kVendorCnfUnderHpav, false},
        {"vendor confirmation under 0x88E1 for a clear request", 0xA04C, kEtherTypeVendorMme, 2, kVendorCnfUnderHpav,
         false},
        {"error confirmation under 0x88E1 for a vendor request", 0xA04C, kEtherTypeVendorMme, 2, kErrorCnfUnderHpav,
         false},
        {"error confirmation under 0x88E1 for a standard request", 0x6048, kEtherTypeHomePlugAv, 2,
         kErrorCnfUnderHpav, false},
        {"standard confirmation for a request sent under 0x8912", 0x6048, kEtherTypeVendorMme, 2,
         kStandardCnfUnderHpav, false},
        {"standard confirmation for an encrypted request of its type", 0x6048, kEtherTypeVendorMme, 1,
         kStandardCnfUnderHpav, false},
        {"standard confirmation for a standard request", 0x6048, kEtherTypeHomePlugAv, 2, kStandardCnfUnderHpav, true},
        {"vendor confirmation under 0x8912", 0xA04C, kEtherTypeVendorMme, 2, kVendorCnf, true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        TStackOnSession stack;
        TRxPacket response;
        const bool answered =
            stack.Run(row.requestMmtype, row.requestEtherType, row.requestMmv, row.answer, response);
        ASSERT_EQ(stack.Sent(), 1u);  // the request went out, and the answer was captured after it
        EXPECT_EQ(answered, row.accepted);
        if (row.accepted) {
            EXPECT_EQ(response.MMTYPE(), row.answer[15] | row.answer[16] << 8);
        }
    }
}

TEST(SniffSessionReceivePath, VendorTypesUnderHomePlugAvAreDroppedAtCapture) {
    struct TRow {
        const char* name;
        Bytes frame;
        TFrameVerdict verdict;
    };
    Bytes channelMonitorUnderHpav = kVendorCnfUnderHpav;
    channelMonitorUnderHpav[15] = 0x42;  // MMTYPE 0xA042, the channel-monitor indication
    Bytes lowestVendorType = kVendorCnfUnderHpav;
    lowestVendorType[15] = 0x00;  // MMTYPE 0xA000
    Bytes highestStandardType = kStandardCnfUnderHpav;
    highestStandardType[15] = 0xFF;
    highestStandardType[16] = 0x9F;  // MMTYPE 0x9FFF
    const TRow rows[] = {
        {"vendor confirmation", kVendorCnfUnderHpav, TFrameVerdict::VENDOR_TYPE_UNDER_HPAV},
        {"error confirmation", kErrorCnfUnderHpav, TFrameVerdict::VENDOR_TYPE_UNDER_HPAV},
        {"channel-monitor indication", channelMonitorUnderHpav, TFrameVerdict::VENDOR_TYPE_UNDER_HPAV},
        {"lowest vendor type", lowestVendorType, TFrameVerdict::VENDOR_TYPE_UNDER_HPAV},
        {"highest standard type", highestStandardType, TFrameVerdict::ACCEPTED},
        {"standard confirmation", kStandardCnfUnderHpav, TFrameVerdict::ACCEPTED},
        {"vendor confirmation under 0x8912", kVendorCnf, TFrameVerdict::ACCEPTED},
    };
    SniffSession session("plctest0", kHostMacText);
    session.Enable(kStationMacText);
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(session.ClassifyFrame(row.frame.data(), row.frame.size()), row.verdict);
    }
}

TEST(SniffSessionTest, KeepsTheFailedCaptureCallAndSendsNothingWithoutCapture) {
    SniffSession session("nosuchif0", "02:1A:2B:3C:4D:5E");
    EXPECT_FALSE(session.OpenCapture());
    EXPECT_THAT(session.GetLastError(), testing::HasSubstr("pcap_activate: nosuchif0"));
    ASSERT_TRUE(session.Enable("00:B0:52:00:00:01"));
    TTxPacket packet(0xA020, 0x8912, TOctetStream(46));
    EXPECT_FALSE(session.Transmit(packet));
}

}  // namespace
