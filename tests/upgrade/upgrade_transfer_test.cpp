/*
 * Checks that SetUpgradeError stores the code and keeps only the first 79 characters of an
 * overlong text, terminated.
 */
#include "upgrade/upgrade_transfer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UpgradeErrorInfo, LongTextIsCutAndTerminated) {
    tS_UpgradeErrorInfo error{};
    const std::string longText(200, 'x');
    SetUpgradeError(&error, 5, longText.c_str());
    EXPECT_EQ(error.code, 5);
    EXPECT_EQ(std::string(error.text), std::string(79, 'x'));
}

}  // namespace
