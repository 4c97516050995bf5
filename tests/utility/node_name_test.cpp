/*
 * Checks how a typed node name becomes the bytes kept in the device file, and how a stored record
 * is shown again. StoredNodeName maps empty to "null", blanks to underscores, and characters the
 * code page lacks to '?'. It cuts on whole characters to at most kNodeNameBytes, ten in these
 * rows. DisplayName shows the site string for "null" and otherwise the name read in nCodePage.
 */
#include "node_name.h"

#include <gtest/gtest.h>

#include "globle_variable.h"
#include "page_test_support.h"

using namespace tesso;

namespace {

TEST(StoredNodeNameTest, StoresWhatTheDeviceFileAndTheRecordCanHold) {
    struct Row {
        const char* name;
        const char* typed;
        int codePage;
        std::string stored;
    };
    const Row rows[] = {
        {"empty is null", "", 1252, "null"},
        {"blanks become underscores", "Living room", 1252, "Living_roo"},
        {"every blank", " a  b ", 1252, "_a__b_"},
        {"only blanks", "   ", 1252, "___"},
        {"ten characters fit", "0123456789", 1252, "0123456789"},
        {"code page 1252", "Küche", 1252, "K\xFC" "che"},
        {"code page 1251", "Дом", 1251, "\xC4\xEE\xEC"},
        {"outside the code page", "Дом", 1252, "???"},
        {"cut at ten bytes", "ABCDEFGHIJKL", 1252, "ABCDEFGHIJ"},
        {"cut after whole characters", "ДомДомДомДом", 1251, "\xC4\xEE\xEC\xC4\xEE\xEC\xC4\xEE\xEC\xC4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StoredNodeName(row.typed, row.codePage), row.stored);
        EXPECT_LE(StoredNodeName(row.typed, row.codePage).size(), kNodeNameBytes);
    }
}

TEST(DisplayNameTest, ShowsTheNameOrTheSite) {
    pagetest::TRecordingHost host;
    // DisplayName reads the stored name in this global code page, so the code page is set before
    // any call.
    CGlobleVariable::nCodePage = 1252;
    TESSO_DEVICE record{};
    CopyToField(record.szType, "LOC");
    CopyToField(record.szName, "null");
    EXPECT_EQ(DisplayName(host, record), "Local");
    CopyToField(record.szType, "REM");
    EXPECT_EQ(DisplayName(host, record), "Remote");
    CopyToField(record.szName, "K\xFC" "che");
    EXPECT_EQ(DisplayName(host, record), "Küche");
}

}  // namespace
