#include "globle_variable.h"

#include "device_file.h"

#include <gtest/gtest.h>

// The pages rely on these start values: the first rate refresh scans, the
// Network button opens the icon view, and the device file is the user's own.
TEST(GlobleVariable, StartsWithNoListsAndTheFirstRefreshScanning) {
    EXPECT_EQ(CGlobleVariable::pDevice, nullptr);
    EXPECT_EQ(CGlobleVariable::pPreviousDevice, nullptr);
    EXPECT_EQ(CGlobleVariable::pDeviceAvgrate, nullptr);
    EXPECT_TRUE(CGlobleVariable::blChangeNowFlag);
    EXPECT_TRUE(CGlobleVariable::blUIPage);
    EXPECT_FALSE(CGlobleVariable::blChangeNICNumber);
    EXPECT_EQ(CGlobleVariable::nNICNumber, 0);
    EXPECT_STREQ(CGlobleVariable::ChipLocal, "");
    EXPECT_STREQ(CGlobleVariable::MACLocal, "");
    EXPECT_EQ(CGlobleVariable::pchfileName, DefaultDeviceFilePath());
    const std::string inDataFolder = "/tesso-utility/plc.data";
    ASSERT_GT(CGlobleVariable::pchfileName.size(), inDataFolder.size());
    EXPECT_EQ(CGlobleVariable::pchfileName.front(), '/');
    EXPECT_EQ(CGlobleVariable::pchfileName.substr(CGlobleVariable::pchfileName.size() - inDataFolder.size()),
              inDataFolder);
}
