// Choosing the station and its device password, against the simulated
// network: an open that is refused must leave the session exactly as it was,
// still addressed to the same station and still holding the same keys.
#include <gtest/gtest.h>

#include <string>

#include "n2/plcmgmt_object.h"
#include "n2/protocol_packet.h"
#include "plcmgmt/session.h"
#include "support/sim_session.h"

namespace {

using plctest::SimSession;

constexpr const char* kTransportScenario = "tests/n2/data/transport.json";
constexpr const char* kRemote = "02:00:00:00:00:02";
constexpr const char* kRemotePassword = "REMOTE-DEVICE-PASSWORD";
constexpr unsigned char kEncryptedMmv = 1;
constexpr unsigned short kStationInfo = 0xA04C;

bool IsStationInfoAnswered() {
    TTxPacket request(kStationInfo, kEtherTypeVendorMme);
    TRxPacket response;
    return ExecTransaction(request, response) && response.HasMMTYPE() && response.MMTYPE() == kStationInfo + 1;
}

TEST(PlcmgmtObjectOpenTest, RefusedOpenKeepsStationAndKeys) {
    struct Row {
        const char* name;
        const char* station;
        std::string password;
        bool legacy;
    };
    const Row rows[] = {
        // Passes the loose format check, but read by fixed positions it
        // would be 20:00:00:02:00:00.
        {"groups of one digit", "2:0:0:0:0:2", kRemotePassword, false},
        {"one short group", "02:00:00:00:00:2", kRemotePassword, false},
        {"dashes", "02-00-00-00-00-02", kRemotePassword, false},
        {"text after the address", "02:00:00:00:00:02:", kRemotePassword, false},
        {"empty station", "", kRemotePassword, false},
        // Device passwords longer than 64 characters cannot be stretched
        // into a key; the open must fail before the old keys are dropped.
        {"password of 65 characters", kRemote, std::string(65, 'P'), false},
        {"legacy password of 65 characters", kRemote, std::string(65, 'P'), true},
        {"password of 300 characters", kRemote, std::string(300, 'P'), false},
    };
    SimSession session(kTransportScenario);
    ASSERT_TRUE(session.Open(kRemote, kRemotePassword, kEncryptedMmv));
    ASSERT_TRUE(IsStationInfoAnswered());
    PlcmgmtObject* driver = PlcmgmtObject::GetInstance(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(driver->setL2Endpoint(row.station, row.password.c_str(), row.legacy));
        EXPECT_TRUE(IsStationInfoAnswered());
    }
    // The same refusals through the C interface.
    EXPECT_EQ(plcmgmt_open("2:0:0:0:0:2", kRemotePassword), 0);
    EXPECT_EQ(plcmgmt_open(kRemote, std::string(65, 'P').c_str()), 0);
    EXPECT_TRUE(IsStationInfoAnswered());

    session.Network().Stop();
    const auto requests = session.Requests(kStationInfo);
    ASSERT_EQ(requests.size(), std::size(rows) + 2);
    for (const auto& request : requests) {
        EXPECT_EQ(request["adapter"], kRemote);
        EXPECT_EQ(request["key"], "device");  // decrypted with the remote adapter's own password
    }
}

TEST(PlcmgmtObjectOpenTest, AcceptsTheFullAddressFormInEitherCaseAndPasswordsUpTo64Characters) {
    SimSession session("default.json");
    PlcmgmtObject* driver = PlcmgmtObject::GetInstance(session.HostInterface().c_str());
    MMV_used = kEncryptedMmv;
    // The longest password is accepted (the adapter does not know it).
    EXPECT_TRUE(driver->setL2Endpoint("00:1F:84:10:00:02", std::string(64, 'P').c_str(), false));
    EXPECT_TRUE(driver->setL2Endpoint("00:1F:84:10:00:02", std::string(64, 'P').c_str(), true));
    // Lower-case hexadecimal digits name the same station.
    ASSERT_TRUE(driver->setL2Endpoint("00:1f:84:10:00:02", "UVNB-RSXE-GKAJ-PWQM", false));
    EXPECT_TRUE(IsStationInfoAnswered());

    session.Network().Stop();
    const auto requests = session.Requests(kStationInfo);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["adapter"], "00:1F:84:10:00:02");
    EXPECT_EQ(requests[0]["key"], "device");
}

}  // namespace
