/*
 * Tests the discovery part of the management library across five areas. It checks how the
 * broadcast request is written into a caller's buffer and how `packet_handler` turns one captured
 * reply into a `ts_corvo_node`. It checks which captured frames count as answers to the host's
 * request, and how `TDiscoveredNodes` keeps one node per address up to a bound. It also runs whole
 * discovery rounds against a simulated network. Frame tests build bytes with `Hex` and pass
 * exact-size heap copies, so a read past the captured length shows up. Simulator tests start a
 * `SimNetwork`, enter its host namespace and close the library in `TearDown`, so each test starts
 * from a closed library.
 */
#include "plcmgmt_discovery.h"

#include <pcap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "n2/raw_device.h"
#include "plcmgmt.h"
#include "support/frame_repeater.h"
#include "support/sim_network.h"
#include "support/temp_dir.h"
#include "support/test_network.h"

namespace {

using TBytes = std::vector<unsigned char>;
using TMac = std::array<unsigned char, 6>;

// Hex digits with spaces, line breaks and // comments between them.
TBytes Hex(const char* text) {
    // Collects hex digits two at a time and turns each pair into one byte, so "4B" pushes 0x4B.
    // Characters that are neither hex digits nor the start of a comment, such as spaces and
    // newlines, are skipped.
    TBytes bytes;
    std::string digits;
    for (const char* c = text; *c != '\0'; ++c) {
        // c[1] is only read when c[0] is '/', so at worst it is the terminating NUL and the test
        // fails there.
        if (c[0] == '/' && c[1] == '/') {
            while (*c != '\0' && *c != '\n')
                ++c;
            // A comment that runs to the end of the text stops the loop here; otherwise the loop's
            // ++c would step past the NUL.
            if (*c == '\0')
                break;
        } else if (std::isxdigit(static_cast<unsigned char>(*c))) {
            digits += *c;
            if (digits.size() == 2) {
                bytes.push_back(static_cast<unsigned char>(std::stoul(digits, nullptr, 16)));
                digits.clear();
            }
        }
    }
    // A single digit left over means the text held an odd count; the test fails, but the bytes
    // decoded so far are still returned.
    EXPECT_TRUE(digits.empty()) << "odd number of hex digits";
    return bytes;
}

TBytes PaddedTo(TBytes bytes, size_t length) {
    // Only ever grows the frame with zero bytes: a 30-byte reply padded to 60 gains 30 zeros,
    // while a frame already longer than the length comes back unchanged.
    bytes.resize(std::max(bytes.size(), length), 0x00);
    return bytes;
}

std::string MacText(const unsigned char* mac) {
    // 17 characters for six two-digit groups and five colons, plus the NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// Lets a `unique_ptr` release a whole node chain through the library's own free function.
struct TNodeListFreer {
    void operator()(ts_corvo_node* list) const { plcmgmt_freediscoveryinfo(list); }
};
using TNodeList = std::unique_ptr<ts_corvo_node, TNodeListFreer>;

// The node a frame of exactly frame.size() captured bytes gives (the copy
// lives on the heap at its exact size, so a read past it is caught under
// AddressSanitizer).
TNodeOwner HandleFrame(const TBytes& frame, uint32_t capturedOctets) {
    // caplen and len come from the argument rather than from frame.size(), so a test can claim
    // fewer captured bytes than the buffer holds.
    pcap_pkthdr header{};
    header.caplen = capturedOctets;
    header.len = capturedOctets;
    // At least one byte is allocated, so an empty frame still passes a real pointer and only the
    // zero captured length tells the handler there is nothing.
    std::unique_ptr<unsigned char[]> exact(new unsigned char[std::max<size_t>(frame.size(), 1)]);
    if (!frame.empty())
        std::memcpy(exact.get(), frame.data(), frame.size());
    // The handler's result, null when the frame is refused, is held in a `TNodeOwner`.
    return TNodeOwner(packet_handler(&header, exact.get()));
}

TNodeOwner HandleFrame(const TBytes& frame) {
    return HandleFrame(frame, static_cast<uint32_t>(frame.size()));
}

// A discovery reply of 30 bytes, without Ethernet padding.
const char* const kReply = R"(
    02 1A 2B 3C 4D 5E   // destination: the host adapter
    00 1F 84 10 00 01   // source: the answering adapter
    89 12               // EtherType
    01                  // MMV
    71 A0               // MMTYPE 0xA071
    00 00               // fragment management
    00 1F 84            // OUI
    01                  // marker
    07                  // node type
    05                  // text length
    4B 52 4C 4E 31      // "KRLN1"
)";
// Adds up as 6 + 6 + 2 + 1 + 2 + 2 + 3 + 1 + 1 + 1 + 5 = 30, the bytes of `kReply`, so the text
// ends exactly at the captured length.
constexpr size_t kReplyOctets = 30;

// ---- The request frame ---------------------------------------------------

TEST(DiscoveryRequestTest, TxBufferHoldsTheRequestOrIsLeftAlone) {
    // 6 + 6 + 2 + 1 + 2 + 2 + 3 + 1 + 16 + 21 = 60 bytes, the minimum Ethernet frame without its
    // checksum.
    const TBytes expected = Hex(R"(
        FF FF FF FF FF FF   // destination: broadcast
        00 00 00 00 00 00   // source: filled in when sending
        89 12               // EtherType
        01                  // MMV
        70 A0               // MMTYPE 0xA070
        00 00               // fragment management
        00 1F 84            // OUI
        01                  // marker
        5C 1E 88 07 D2 4B 90 3A E6 71 0F C4 29 B8 63 5D   // fixed value
        00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   // 21 zero bytes
    )");
    ASSERT_EQ(expected.size(), 60u);
    struct TRow {
        const char* name;
        uint16_t length;
        int result;
    };
    // Below 60 bytes the call returns 0 and writes nothing. At 60 or more it returns 1 and writes
    // only the first 60 bytes, so a 64-byte buffer keeps its last four 0xEE bytes.
    const TRow rows[] = {
        {"59 bytes are too few", 59, 0},
        {"exactly 60", 60, 1},
        {"a larger buffer keeps its tail", 64, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The 0xEE fill makes any byte the call writes, or fails to write, visible in the
        // comparison.
        TBytes buffer(row.length, 0xEE);
        EXPECT_EQ(plcmgmt_init_discoverytxbuffer(buffer.data(), row.length), row.result);
        TBytes wanted(row.length, 0xEE);
        if (row.result == 1)
            std::copy(expected.begin(), expected.end(), wanted.begin());
        EXPECT_EQ(buffer, wanted);
    }
    // A null buffer is refused even when the length would be enough.
    EXPECT_EQ(plcmgmt_init_discoverytxbuffer(nullptr, 60), 0);
}

// ---- Replies ---------------------------------------------------------------

TEST(DiscoveryReplyTest, DecodesRepliesAndRefusesEverythingElse) {
    struct TExpectedNode {
        uint32_t nodeType;
        const char* info;  // null: no text
        unsigned char mmv;
    };
    struct TRow {
        const char* name;
        TBytes frame;
        std::optional<TExpectedNode> node;
    };
    // The variants below patch `kReply` by offset. EtherType sits at 12 and 13, MMV at 14, MMTYPE
    // at 15 and 16 (low byte first), the OUI at 19 to 21 and the marker at 22. Node type is at 23,
    // text length at 24 and the text starts at 25.
    const TBytes reply = Hex(kReply);
    TBytes withoutText = reply;
    // Cutting to 25 bytes keeps everything up to the length byte at index 24, which is then set to
    // zero.
    withoutText.resize(kReplyOctets - 5);
    withoutText.back() = 0x00;  // text length 0
    TBytes otherHostsRequest = reply;
    // Byte 15 is the low byte of MMTYPE, so 0x71 becomes 0x70 and the frame reads as a request
    // rather than a reply.
    otherHostsRequest[15] = 0x70;  // MMTYPE 0xA070
    TBytes homePlugAv = reply;
    homePlugAv[12] = 0x88;  // EtherType 0x88E1
    homePlugAv[13] = 0xE1;
    TBytes textTooLong = reply;
    // With 30 captured bytes the text has room for 5; a length of 6 would need byte 30, one past
    // the end.
    textTooLong[24] = 0x06;  // one byte more than captured
    TBytes mmv2 = reply;
    mmv2[14] = 0x02;
    TBytes zeroInText = reply;
    // Index 27 is the third text byte, so the copied text stops after "KR".
    zeroInText[27] = 0x00;  // "KR", NUL, "N1"

    // Rows cover both frame lengths accepted with and without padding: 1518 captured bytes is the
    // largest accepted, and 1519 is refused. They also cover frames refused for their EtherType,
    // MMTYPE or a text length that overruns the capture.
    const TRow rows[] = {
        {"padded to 60 bytes", PaddedTo(reply, 60), TExpectedNode{7, "KRLN1", 1}},
        {"exactly as long as its text", reply, TExpectedNode{7, "KRLN1", 1}},
        {"no text gives a null info", PaddedTo(withoutText, 60), TExpectedNode{7, nullptr, 1}},
        {"MMV is copied", PaddedTo(mmv2, 60), TExpectedNode{7, "KRLN1", 2}},
        {"a zero byte ends the text early", zeroInText, TExpectedNode{7, "KR", 1}},
        {"1518 captured bytes", PaddedTo(reply, 1518), TExpectedNode{7, "KRLN1", 1}},
        {"1519 captured bytes", PaddedTo(reply, 1519), std::nullopt},
        {"another host's request", PaddedTo(otherHostsRequest, 60), std::nullopt},
        {"EtherType 0x88E1", PaddedTo(homePlugAv, 60), std::nullopt},
        {"text reaches past the captured bytes", textTooLong, std::nullopt},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const TNodeOwner node = HandleFrame(row.frame);
        // Checked as a fatal assertion before any field is read, so a missing node never gets
        // dereferenced below.
        ASSERT_EQ(node != nullptr, row.node.has_value());
        if (!node)
            continue;
        // One reply gives one node, so it is never chained to another.
        EXPECT_EQ(node->next, nullptr);
        // The node's address is the frame's source field, bytes 6 to 11, not the destination.
        EXPECT_EQ(MacText(node->mac), "00:1F:84:10:00:01");
        EXPECT_EQ(node->node_type, row.node->nodeType);
        EXPECT_EQ(node->mmv, row.node->mmv);
        if (row.node->info == nullptr)
            EXPECT_EQ(node->info, nullptr);
        else
            EXPECT_STREQ(node->info, row.node->info);
    }
}

TEST(DiscoveryReplyTest, LongTextIsCopiedWhole) {
    TBytes frame = Hex(kReply);
    // Keeps the header up to the length byte and sets that length to 255, the largest one byte can
    // say. The 255 appended bytes make a 280-byte frame with no terminator, so the node's text
    // must be copied by length and terminated by the handler.
    frame.resize(25);
    frame[24] = 0xFF;
    const std::string text(255, 'x');
    frame.insert(frame.end(), text.begin(), text.end());
    const TNodeOwner node = HandleFrame(frame);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->info, text);
}

TEST(DiscoveryReplyTest, ReplyCutAtEveryLengthIsRefused) {
    const TBytes reply = Hex(kReply);
    ASSERT_EQ(reply.size(), kReplyOctets);
    // Every prefix from 0 to 29 bytes is refused, so no field is read before its length has been
    // checked; the full 30 bytes are then accepted.
    for (size_t length = 0; length < reply.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const TBytes cut(reply.begin(), reply.begin() + static_cast<long>(length));
        EXPECT_EQ(HandleFrame(cut), nullptr);
    }
    EXPECT_NE(HandleFrame(reply), nullptr);
}

TEST(DiscoveryReplyTest, CapturedLengthBoundsTheReadNotTheBuffer) {
    // The whole reply is in the buffer, but only 29 bytes were captured.
    const TBytes reply = Hex(kReply);
    // The buffer holds all 30 bytes, yet a caplen of 29 must be enough to refuse the frame,
    // because the text would end one byte past what was captured.
    EXPECT_EQ(HandleFrame(reply, kReplyOctets - 1), nullptr);
    EXPECT_EQ(HandleFrame(reply, 0), nullptr);
    pcap_pkthdr header{};
    header.caplen = kReplyOctets;
    // A header without data, data without a header and a null frame given to the extractor are
    // each refused with a null result.
    EXPECT_EQ(packet_handler(&header, nullptr), nullptr);
    EXPECT_EQ(packet_handler(nullptr, reply.data()), nullptr);
    EXPECT_EQ(plcmgmt_extractdiscoveredinfo(nullptr, 60), nullptr);
}

// ---- Which frames answer our request ----------------------------------------

TEST(DiscoveryAnswerTest, OnlyFramesToTheHostCapturedAfterTheRequestCount) {
    TOurDiscoveryRequest request;
    request.hostMac = {0x02, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};  // the destination of kReply
    // The request time is a timeval of seconds and microseconds: second 1000, microsecond 500000.
    request.sentAt = {1000, 500000};
    const TBytes reply = PaddedTo(Hex(kReply), 60);
    TBytes toBroadcast = reply;
    // Only an exact match with the host's address counts; broadcast and addresses differing in the
    // first or last byte are refused.
    std::fill(toBroadcast.begin(), toBroadcast.begin() + 6, 0xFF);
    TBytes toAnotherHost = reply;
    toAnotherHost[5] = 0x5F;  // last address byte
    TBytes toAnotherVendor = reply;
    toAnotherVendor[0] = 0x00;  // first address byte
    struct TRow {
        const char* name;
        TBytes frame;
        timeval capturedAt;
        bool isAnswer;
    };
    // Times compare as (seconds, microseconds) pairs. {1001, 0} is later than {1000, 500000} even
    // though its microseconds are smaller, and {999, 999999} is earlier. A frame in the same
    // microsecond as the request counts.
    const TRow rows[] = {
        {"to the host, in the same microsecond", reply, {1000, 500000}, true},
        {"to the host, later in the second", reply, {1000, 500001}, true},
        {"to the host, a later second with fewer microseconds", reply, {1001, 0}, true},
        {"to the host, a microsecond before the request", reply, {1000, 499999}, false},
        {"to the host, an earlier second with more microseconds", reply, {999, 999999}, false},
        {"to broadcast", toBroadcast, {1000, 600000}, false},
        {"to another host", toAnotherHost, {1000, 600000}, false},
        {"to an address that differs in its first byte", toAnotherVendor, {1000, 600000}, false},
        {"shorter than a destination address", TBytes(reply.begin(), reply.begin() + 5), {1000, 600000}, false},
        {"nothing captured", TBytes{}, {1000, 600000}, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        pcap_pkthdr header{};
        header.ts = row.capturedAt;
        header.caplen = static_cast<uint32_t>(row.frame.size());
        header.len = header.caplen;
        // An exact heap copy: a read past the captured bytes shows under
        // AddressSanitizer.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[std::max<size_t>(row.frame.size(), 1)]);
        std::copy(row.frame.begin(), row.frame.end(), exact.get());
        EXPECT_EQ(IsAnswerToOurRequest(&header, exact.get(), request), row.isAnswer);
    }
    pcap_pkthdr header{};
    header.caplen = static_cast<uint32_t>(reply.size());
    header.ts = {1001, 0};
    // Null data or a null header is never taken as an answer, even at a time after the request.
    EXPECT_FALSE(IsAnswerToOurRequest(&header, nullptr, request));
    EXPECT_FALSE(IsAnswerToOurRequest(nullptr, reply.data(), request));
}

// ---- Collecting nodes --------------------------------------------------------

ts_corvo_node* MakeNode(const TMac& mac, uint32_t nodeType, const char* info) {
    // calloc zeroes next and mmv, and the text is a heap copy, so each node stands alone the way
    // the library's nodes are freed.
    auto* node = static_cast<ts_corvo_node*>(std::calloc(1, sizeof(ts_corvo_node)));
    std::memcpy(node->mac, mac.data(), mac.size());
    node->node_type = nodeType;
    node->info = info != nullptr ? strdup(info) : nullptr;
    return node;
}

// `Add` returns true only for an address not seen before, and each call hands its node over even
// when refused. The first node for an address wins: a keeps type 1 and "a first". The list follows
// the order of first answers, so 0x33 comes before 0x11.
TEST(DiscoveredNodesTest, KeepsFirstAnswerOrderAndTheFirstAnswerOfEachDevice) {
    const TMac a = {0x02, 0x00, 0x00, 0x00, 0x00, 0x33};
    const TMac b = {0x02, 0x00, 0x00, 0x00, 0x00, 0x11};
    // Differs from a only in the first byte: the key covers all six bytes.
    const TMac c = {0x03, 0x00, 0x00, 0x00, 0x00, 0x33};
    TDiscoveredNodes nodes;
    EXPECT_TRUE(nodes.Add(MakeNode(a, 1, "a first")));
    EXPECT_TRUE(nodes.Add(MakeNode(b, 2, nullptr)));
    EXPECT_FALSE(nodes.Add(MakeNode(a, 9, "a again")));
    EXPECT_TRUE(nodes.Add(MakeNode(c, 3, "c")));
    EXPECT_FALSE(nodes.Add(MakeNode(b, 9, "b again")));
    // A null node is refused rather than listed.
    EXPECT_FALSE(nodes.Add(nullptr));

    TNodeList list(nodes.Release());
    std::vector<std::string> seen;
    for (const ts_corvo_node* node = list.get(); node != nullptr; node = node->next)
        seen.push_back(MacText(node->mac) + " " + std::to_string(node->node_type) + " " +
                       (node->info != nullptr ? node->info : "-"));
    EXPECT_EQ(seen, (std::vector<std::string>{"02:00:00:00:00:33 1 a first", "02:00:00:00:00:11 2 -",
                                              "03:00:00:00:00:33 3 c"}));
    // `Release` hands the list over and empties the collection, so a second call gives null.
    EXPECT_EQ(nodes.Release(), nullptr);
}

TEST(DiscoveredNodesTest, ListsAtMostTheBoundOfDevices) {
    // A flood of replies, each from a made-up address.
    auto floodMac = [](size_t index) {
        // The index fills the last two address bytes, so index 300 gives ...:01:2C and every index
        // below 65536 is a distinct device.
        return TMac{0x02, 0xF1, 0x00, 0x00, static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    };
    TDiscoveredNodes nodes;
    // Fills the collection to exactly `kMaxDiscoveredNodes` distinct devices, each of which must
    // be accepted.
    for (size_t index = 0; index < kMaxDiscoveredNodes; ++index)
        ASSERT_TRUE(nodes.Add(MakeNode(floodMac(index), 0, "flood"))) << "device " << index;
    // Past the bound a new device is refused (and freed: ASan would see a
    // leak); a listed one still is a duplicate.
    EXPECT_FALSE(nodes.Add(MakeNode(floodMac(kMaxDiscoveredNodes), 0, "one too many")));
    // At the bound a repeat is still refused as a duplicate, whatever the count.
    EXPECT_FALSE(nodes.Add(MakeNode(floodMac(0), 0, "again")));

    TNodeList list(nodes.Release());
    size_t count = 0;
    for (const ts_corvo_node* node = list.get(); node != nullptr; node = node->next, ++count)
        EXPECT_STREQ(node->info, "flood");
    // The released list holds exactly the bound, and every node is one of the first ones added.
    EXPECT_EQ(count, kMaxDiscoveredNodes);
    // Released, it starts over.
    EXPECT_TRUE(nodes.Add(MakeNode(floodMac(kMaxDiscoveredNodes), 0, "after release")));
}

TEST(DiscoveredNodesTest, FreesWhatWasNotReleased) {
    // Run under AddressSanitizer, a leak here fails the run.
    TDiscoveredNodes nodes;
    // The nodes are never released; the collection's destructor must free them and their text.
    nodes.Add(MakeNode({1, 2, 3, 4, 5, 6}, 0, "text"));
    nodes.Add(MakeNode({1, 2, 3, 4, 5, 7}, 0, nullptr));
}

TEST(DiscoveredNodesTest, KeyIsTheAddressReadLittleEndian) {
    const unsigned char mac[6] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    // Byte 0 lands in the lowest eight bits, so 01..06 reads back as 0x060504030201. The top 16
    // bits stay zero, which is why broadcast packs to 0x0000FFFFFFFFFFFF.
    EXPECT_EQ(Pack_MacAdd(mac), 0x060504030201ull);
    const unsigned char broadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Pack_MacAdd(broadcast), 0x0000FFFFFFFFFFFFull);
}

TEST(DiscoveredNodesTest, FreeingNothingIsAllowed) {
    // Both free functions accept null. `plcmgmt_freediscoveryinfo` returns null, and given a
    // two-node chain it also returns null after freeing it.
    EXPECT_EQ(plcmgmt_freediscoveryinfo(nullptr), nullptr);
    free_pnode(nullptr);
    ts_corvo_node* list = MakeNode({1, 2, 3, 4, 5, 6}, 0, "one");
    list->next = MakeNode({1, 2, 3, 4, 5, 7}, 0, nullptr);
    EXPECT_EQ(plcmgmt_freediscoveryinfo(list), nullptr);
}

// ---- Against the simulator ---------------------------------------------------

// Three adapters on the host's segment answer, in the order of this file;
// their addresses are not in that order, so a list sorted by address would
// show.
const char* const kThreeAnsweringAdapters = R"({
  "description": "Three adapters that answer discovery, in the order they are listed.",
  "adapters": [
    {"name": "third", "mac": "02:00:00:00:00:33", "local": true, "mmv": 1,
     "discovery": {"answers": true, "node_type": 3, "info": "third"},
     "device_password": "THIRD-DEVICE-PASSWORD"},
    {"name": "first", "mac": "02:00:00:00:00:11", "mmv": 2,
     "discovery": {"answers": true, "node_type": 1},
     "device_password": "FIRST-DEVICE-PASSWORD"},
    {"name": "second", "mac": "02:00:00:00:00:22", "mmv": 1,
     "discovery": {"answers": true, "node_type": 2, "info": "second"},
     "device_password": "SECOND-DEVICE-PASSWORD"}
  ],
  "links": []
})";

// Long enough for the tests below to see more than one request in a discovery round.
constexpr uint32_t kDiscoveryTimeMs = 500;

// The cast to unsigned char keeps tolower defined for bytes above 0x7F.
std::string ToLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "MAC mmv node-type info" per node, in list order.
std::vector<std::string> Describe(const ts_corvo_node* list) {
    // Nodes without text print "(null)", so a missing text and an empty one differ in the expected
    // lines.
    std::vector<std::string> lines;
    for (; list != nullptr; list = list->next)
        lines.push_back(MacText(list->mac) + " mmv " + std::to_string(list->mmv) + " type " +
                        std::to_string(list->node_type) + " " + (list->info != nullptr ? list->info : "(null)"));
    return lines;
}

class DiscoveryOnSimulatorTest : public ::testing::Test {
protected:
    // Order matters: the network must exist before its host namespace can be entered, and the
    // adapter table is rebuilt only once inside that namespace.
    void Start(const std::string& scenarioPath) {
        m_Network = std::make_unique<plctest::SimNetwork>(scenarioPath);
        m_HostSide = std::make_unique<plctest::ScopedNamespace>(m_Network->HostNamespace());
        // The adapter table may still hold another test's namespace.
        plcmgmt_freealldevs(plcmgmt_findalldevs(1));
    }
    void StartShipped(const std::string& scenario) {
        Start(plctest::SourcePath("tools/plcsim/scenarios/" + scenario));
    }
    // Undoes Start in reverse: the library is closed while still in the host namespace, before the
    // namespace and then the network are dropped.
    void TearDown() override {
        plcmgmt_close();
        m_HostSide.reset();
        m_Network.reset();
    }

    // The discovery requests plcmgmt has logged so far; each is checked
    // to be the broadcast request from the host, byte for byte.
    size_t CountDiscoveryRequests() {
        // Only entries with MMTYPE 0xA070 are counted; any other frames the simulator logged are
        // skipped.
        size_t count = 0;
        for (const nlohmann::json& request : m_Network->ReadRequests()) {
            if (request.at("mmtype") != 0xA070)
                continue;
            ++count;
            EXPECT_EQ(request.at("adapter"), "FF:FF:FF:FF:FF:FF");
            EXPECT_EQ(request.at("host"), m_Network->HostMac());
            EXPECT_EQ(request.at("ethertype"), 0x8912);
            EXPECT_EQ(request.at("mmv"), 1);
            // The body after the OUI: marker, fixed value, 21 zero bytes.
            EXPECT_EQ(request.at("payload"), "015c1e8807d24b903ae6710fc429b8635d" + std::string(42, '0'));
        }
        return count;
    }

    std::unique_ptr<plctest::SimNetwork> m_Network;
    std::unique_ptr<plctest::ScopedNamespace> m_HostSide;
};

TEST_F(DiscoveryOnSimulatorTest, FindsTheLocalAdapterOnceFromALowerCaseHostMac) {
    StartShipped("default.json");
    // The host address is passed in lower case, and the local adapter's repeated answers to
    // repeated broadcasts collapse into one entry.
    TNodeList nodes(plcmgmt_discovery(ToLower(m_Network->HostMac()).c_str(), kDiscoveryTimeMs));
    // The adapter answered every broadcast; it is listed once.
    EXPECT_EQ(Describe(nodes.get()), (std::vector<std::string>{"00:1F:84:10:00:01 mmv 1 type 1 KRLN321 desk adapter"}));
    // Over 500 ms discovery broadcasts more than once.
    EXPECT_GE(CountDiscoveryRequests(), 2u);
}

TEST_F(DiscoveryOnSimulatorTest, FindsTheLocalAdapterOfTheSmallNetwork) {
    StartShipped("two_adapters.json");
    TNodeList nodes(plcmgmt_discovery(m_Network->HostMac().c_str(), kDiscoveryTimeMs));
    // The local adapter of this scenario reports MMV 2 and node type 0.
    EXPECT_EQ(Describe(nodes.get()), (std::vector<std::string>{"02:00:00:00:00:01 mmv 2 type 0 sim local"}));
}

TEST_F(DiscoveryOnSimulatorTest, ListsEveryAnsweringAdapterInFirstAnswerOrder) {
    plctest::TempDir directory;
    // The scenario is written to a temporary file so the adapters answer in file order, which is
    // neither address order nor its reverse.
    const std::string scenario = directory.File("three.json");
    FILE* file = std::fopen(scenario.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(kThreeAnsweringAdapters, file);
    std::fclose(file);
    Start(scenario);

    const std::vector<std::string> expected = {
        "02:00:00:00:00:33 mmv 1 type 3 third",
        "02:00:00:00:00:11 mmv 2 type 1 (null)",
        "02:00:00:00:00:22 mmv 1 type 2 second",
    };
    TNodeList byMac(plcmgmt_discovery(m_Network->HostMac().c_str(), kDiscoveryTimeMs));
    EXPECT_EQ(Describe(byMac.get()), expected);
    // Discovery by interface name gives the same list as discovery by host address.
    TNodeList byName(plcmgmt_discovery_eth(m_Network->HostInterface().c_str(), kDiscoveryTimeMs));
    EXPECT_EQ(Describe(byName.get()), expected);
    // A single pass takes every reply to its request, not just the first.
    TNodeList onePass(plcmgmt_discovery(m_Network->HostMac().c_str(), 0));
    EXPECT_EQ(Describe(onePass.get()), expected);
}

TMac MacFromText(const std::string& text) {
    // sscanf's %x needs unsigned ints; each value is narrowed to a byte when copied into the
    // address.
    unsigned value[6] = {};
    EXPECT_EQ(std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &value[0], &value[1], &value[2], &value[3], &value[4],
                          &value[5]),
              6)
        << text;
    TMac mac{};
    std::copy(std::begin(value), std::end(value), mac.begin());
    return mac;
}

// A discovery reply of 60 bytes that says it comes from the local adapter.
TBytes RogueReply(const TMac& destination, const TMac& source) {
    // Destination and source take 12 bytes, the rest adds 18, giving 30 bytes before padding to
    // 60.
    TBytes frame(destination.begin(), destination.end());
    frame.insert(frame.end(), source.begin(), source.end());
    const TBytes rest = Hex(R"(
        89 12            // EtherType
        02               // MMV 2: requests in clear
        71 A0            // MMTYPE 0xA071
        00 00            // fragment management
        00 1F 84         // OUI
        01               // marker
        00               // node type 0: the adapter on the host's Ethernet
        05               // text length
        72 6F 67 75 65   // "rogue"
    )");
    frame.insert(frame.end(), rest.begin(), rest.end());
    return PaddedTo(frame, 60);
}

TEST_F(DiscoveryOnSimulatorTest, ListsOnlyRepliesSentToTheHost) {
    StartShipped("two_adapters.json");
    const TMac host = MacFromText(m_Network->HostMac());
    TMac anotherHost = host;
    // Flipping the lowest bit of the last byte gives an address one bit away from the host's.
    anotherHost[5] ^= 0x01;
    struct TRow {
        TMac destination;
        TMac source;
    };
    // The first row shows that the rogue's frames do reach the host: the
    // others are missing for their address, not for being lost.
    const TRow rows[] = {
        {host, {0x02, 0x00, 0x00, 0x00, 0x00, 0xA1}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x02, 0x00, 0x00, 0x00, 0x00, 0xA2}},
        {anotherHost, {0x02, 0x00, 0x00, 0x00, 0x00, 0xA3}},
    };
    std::vector<TBytes> frames;
    for (const TRow& row : rows)
        frames.push_back(RogueReply(row.destination, row.source));
    // Discovery listens on a capture of its own, or on the driver object's
    // when the library is open: the same replies count on both.
    struct TMode {
        const char* name;
        bool isLibraryOpen;
    };
    // The same check runs once with the library closed and once after `plcmgmt_ini`, so both
    // listening paths are covered.
    for (const TMode& mode : {TMode{"own capture", false}, TMode{"the driver object's capture", true}}) {
        SCOPED_TRACE(mode.name);
        if (mode.isLibraryOpen) {
            ASSERT_NE(plcmgmt_ini(), nullptr);
        }
        TNodeList nodes;
        {
            // The repeater resends the three frames from the simulator side every 5 ms while the
            // 300 ms discovery runs. Its scope ends before `plcmgmt_close`, so no frames are sent
            // after discovery returns.
            const plctest::FrameRepeater rogue(m_Network->Network().SimNamespace(),
                                               m_Network->Network().SimInterface(), frames,
                                               std::chrono::milliseconds(5));
            nodes.reset(plcmgmt_discovery(m_Network->HostMac().c_str(), 300));
        }
        plcmgmt_close();

        std::vector<std::string> seen = Describe(nodes.get());
        // Sorted, because the order in which the repeater's frames and the adapter's reply arrive
        // is not fixed.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<std::string>{"02:00:00:00:00:01 mmv 2 type 0 sim local",
                                                  "02:00:00:00:00:A1 mmv 2 type 0 rogue"}));
    }
}

TEST_F(DiscoveryOnSimulatorTest, SharesTheCaptureOfAnOpenSessionWithoutDisturbingIt) {
    StartShipped("two_adapters.json");
    const std::string host = m_Network->HostMac();
    auto stationText = [] {
        // Runs a station information request and frees its confirmation, reporting only whether it
        // was decoded.
        tS_APSTA_INFO_Result result{};
        Exec_APSTA_INFO(&result);
        const std::string text = result.status == PLCMGMT_STATUS_DECODED ? "decoded" : "status " +
                                                                                           std::to_string(result.status);
        Free_APSTA_INFO_CNF(&result.cnf);
        return text;
    };
    // Opened for every interface and for the host's alone.
    for (const bool isBound : {false, true}) {
        SCOPED_TRACE(isBound ? "bound to the host interface" : "every interface");
        // Each pass opens the library, either for all interfaces or bound to the host interface,
        // and closes it at the end.
        ASSERT_NE(isBound ? plcmgmt_ini_iface(m_Network->HostInterface().c_str()) : plcmgmt_ini(), nullptr);
        const std::vector<std::string> local = {"02:00:00:00:00:01 mmv 2 type 0 sim local"};
        // Before any station is chosen, discovery runs the capture thread of
        // the interface's session to listen.
        TNodeList first(plcmgmt_discovery(host.c_str(), 100));
        EXPECT_EQ(Describe(first.get()), local);
        // After discovery there is exactly one session, the sniffer for the host interface, and
        // its capture thread is running.
        const TRawDevice* rawDevice = TRawDevice::GetInstance(nullptr);
        const int index = rawDevice->GetSnifferSession(m_Network->HostInterface());
        ASSERT_GE(index, 0);
        EXPECT_TRUE(rawDevice->Sessions().at(index)->IsThreadStarted());
        EXPECT_EQ(rawDevice->Sessions().size(), 1u);

        // Sets MMV 1 before opening the station at 02:00:00:00:00:02 with its device password; the
        // open must return 1.
        plcmgmt_set_mmv(1);
        ASSERT_EQ(plcmgmt_open_by_devicename(m_Network->HostInterface().c_str(), "02:00:00:00:00:02",
                                             "REMOTE-DEVICE-PASSWORD"),
                  1);
        EXPECT_EQ(stationText(), "decoded");
        // Discovery sends and listens beside the station's transactions...
        TNodeList nodes(plcmgmt_discovery(host.c_str(), 200));
        EXPECT_EQ(Describe(nodes.get()), local);
        TNodeList byName(plcmgmt_discovery_eth(m_Network->HostInterface().c_str(), 100));
        EXPECT_EQ(Describe(byName.get()), local);
        // ... and the station still answers afterwards, on the same session.
        EXPECT_EQ(stationText(), "decoded");
        plcmgmt_close();
    }
}

TEST_F(DiscoveryOnSimulatorTest, TimeZeroStillSendsOnce) {
    StartShipped("two_adapters.json");
    TNodeList nodes(plcmgmt_discovery(m_Network->HostMac().c_str(), 0));
    // Even a time of 0 sends exactly one request.
    EXPECT_EQ(CountDiscoveryRequests(), 1u);
}

TEST_F(DiscoveryOnSimulatorTest, RefusedHostMacSendsNothing) {
    StartShipped("two_adapters.json");
    std::string unknownHost = m_Network->HostMac();
    // Flips the last hex character between '0' and '1', giving an address that is not the host's.
    unknownHost.back() = unknownHost.back() == '0' ? '1' : '0';
    // The first 14 characters, "XX:XX:XX:XX:XX", hold only five bytes.
    const std::string fiveBytes = m_Network->HostMac().substr(0, 14);
    const char* const refused[] = {unknownHost.c_str(), fiveBytes.c_str(), "", nullptr};
    for (const char* hostMac : refused) {
        SCOPED_TRACE(hostMac != nullptr ? hostMac : "null");
        // An unknown address, a five-byte address, an empty string and null are each refused with
        // a null result.
        EXPECT_EQ(plcmgmt_discovery(hostMac, 0), nullptr);
    }
    EXPECT_EQ(plcmgmt_discovery_eth("nosuchif0", 0), nullptr);
    EXPECT_EQ(plcmgmt_discovery_eth(nullptr, 0), nullptr);
    // One accepted call after them: frames reach the simulator in order, so
    // an earlier one would be logged before it.
    TNodeList nodes(plcmgmt_discovery(m_Network->HostMac().c_str(), 0));
    // Exactly one logged request shows that none of the refused calls sent anything.
    EXPECT_EQ(CountDiscoveryRequests(), 1u);
}

}  // namespace
