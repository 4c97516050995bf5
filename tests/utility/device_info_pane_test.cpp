/*
 * Tests the right and left information panes against device and rate lists built in memory, hung
 * on CGlobleVariable, with a device file in a scratch directory. Before each test the fixture
 * builds four device records and three rate records. Afterwards it detaches and frees them, along
 * with any list a save left in pPreviousDevice. Every pane test keeps the order the pane needs:
 * OnInitDialog on a fresh TViewHost, then FlashInfo, then timer ticks or a button handler. The
 * host stores control texts, timers, charts and events, so each test reads back what the pane did.
 */
#include "device_info_pane.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "device_list.h"
#include "globle_variable.h"
#include "network_view_test_support.h"
#include "support/temp_dir.h"

// The information dialogs on records built here (no network): the slot
// numbering, the scale, the histories and the saved names. The dialogs on
// the simulated flat are tried in the icon view's tests.

namespace {

using Left = CPageNetworkInfoLeft;
using Right = CPageNetworkInfoRight;
using viewtest::TViewHost;

// MAC texts of the four records. Lookups compare them exactly, so the case and the colons must
// stay as written.
constexpr const char* kDesk = "00:1F:84:10:00:01";
constexpr const char* kStudy = "00:1F:84:10:00:03";
constexpr const char* kGarage = "00:1F:84:10:00:04";
constexpr const char* kCellar = "00:1F:84:10:00:06";

// A network in CGlobleVariable: the desk (selected, local), the study, the
// garage, and a cellar adapter known only from the device file (firmware
// "null"); rates from the desk with the cellar's link the fastest.
class DeviceInfoPaneTest : public ::testing::Test {
protected:
    // Devices are pushed in front, so pDevice reads cellar, garage, study, desk. Rates are
    // appended, so pDeviceAvgrate reads cellar 900/900, garage 300/280, study 100/90. ItemMAC[0]
    // with nComboMACPos 0 makes the desk the adapter the left pane shows. Code page 1252 is the
    // default for saved names; the save test overrides it per row.
    void SetUp() override {
        AddDevice("LOC", kDesk, "KRLN321", "2.4.17");
        AddDevice("REM", kStudy, "KRLN605", "3.0.9");
        AddDevice("REM", kGarage, "KRLN", "1.9.2");
        // A site of "null" keeps the cellar out of the slot numbering: slot 1 lands on the garage,
        // not the cellar.
        AddDevice("null", kCellar, "null", "null");
        AddRate(kCellar, 900, 900);
        AddRate(kGarage, 300, 280);
        AddRate(kStudy, 100, 90);
        // The globals point at the fixture's own lists. TearDown frees those lists and clears the
        // pointers, so no later test sees a freed list.
        CGlobleVariable::pDevice = m_Devices;
        CGlobleVariable::pPreviousDevice = nullptr;
        CGlobleVariable::pDeviceAvgrate = m_Rates;
        CGlobleVariable::ItemMAC = {};
        CGlobleVariable::ItemMAC[0] = kDesk;
        CGlobleVariable::nComboMACPos = 0;
        CGlobleVariable::nCodePage = 1252;
        // The file does not exist until a save writes it;
        // EscapeAndAMissingRecordCloseWithoutSaving relies on that.
        CGlobleVariable::pchfileName = m_Directory.File("plc.data");
    }
    void TearDown() override {
        DeleteList(m_Devices);
        DeleteList(m_Rates);
        // The list the last save read from the device file.
        DeleteList(CGlobleVariable::pPreviousDevice);
        CGlobleVariable::pPreviousDevice = nullptr;
        CGlobleVariable::pDevice = nullptr;
        CGlobleVariable::pDeviceAvgrate = nullptr;
    }
    void AddDevice(const char* type, const char* mac, const char* chip, const char* firmware) {
        TESSO_DEVICE* record = NewDeviceRecord();
        CopyToField(record->szType, type);
        CopyToField(record->szMAC, mac);
        CopyToField(record->szChip, chip);
        CopyToField(record->szFirmware, firmware);
        record->pNext = m_Devices;  // built back to front: the desk ends up last
        m_Devices = record;
    }
    // Walks a pointer to the last link so each rate is appended, keeping the rate list in the
    // order of the calls.
    void AddRate(const char* mac, int tx, int rx) {
        TESSO_DEVICE_AVGRATE* rate = NewRateRecord();
        CopyToField(rate->szMAC, mac);
        rate->nTxRate = tx;
        rate->nRxRate = rx;
        TESSO_DEVICE_AVGRATE** end = &m_Rates;
        while (*end != nullptr)
            end = &(*end)->pNext;
        *end = rate;
    }
    // Reads whatever the last save wrote to the device file.
    std::string FileText() const { return plctest::ReadFile(CGlobleVariable::pchfileName); }

    plctest::TempDir m_Directory;
    TViewHost m_Host;
    TESSO_DEVICE* m_Devices = nullptr;
    TESSO_DEVICE_AVGRATE* m_Rates = nullptr;
};

// Slot numbers count remote records only, from the front of pDevice. Each scale row runs from its
// top label down to 0 in quarter steps, e.g. 1000, 750, 500, 250, 0.
TEST_F(DeviceInfoPaneTest, RightPaneNumbersTheSlotsAsTheIconView) {
    struct Row {
        const char* name;
        int slot;
        std::string mac;
        std::string firmware;
        std::vector<std::string> scale;
    };
    const Row rows[] = {
        {"the cellar takes no slot: the garage is slot 1", 1, kGarage, "1.9.2", {"1000", "750", "500", "250", "0"}},
        {"the study is slot 2", 2, kStudy, "3.0.9", {"1800", "1350", "900", "450", "0"}},
        {"beyond the list: no MAC, the default scale", 3, "", "", {"400", "300", "200", "100", "0"}},
    };
    // A fresh host and pane per row, so no control text carries over from the row before.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TViewHost host;
        Right pane(host);
        pane.OnInitDialog();
        pane.FlashInfo(row.slot);
        EXPECT_EQ(pane.Mac(), row.mac);
        EXPECT_EQ(host.GetControlText(Right::kMacText), row.mac);
        EXPECT_EQ(host.GetControlText(Right::kFirmwareText), row.firmware);
        // A record whose name is "null" shows its site, "Remote"; a slot with no record leaves the
        // field empty.
        EXPECT_EQ(host.GetControlText(Right::kNameEdit), row.mac.empty() ? "" : "Remote");
        std::vector<std::string> scale;
        // kScaleLabels is ordered top label first, matching the expected rows.
        for (const int label : Right::kScaleLabels)
            scale.push_back(host.GetControlText(label));
        EXPECT_EQ(scale, row.scale);
    }
}

// Init starts timer 0 at 500 ms and timer 1 at 5000 ms, greys out both rate fields and limits the
// name to 10 characters.
TEST_F(DeviceInfoPaneTest, RightPaneOpensWithItsTimersAndReadOnlyRates) {
    Right pane(m_Host);
    pane.OnInitDialog();
    EXPECT_EQ(m_Host.title, "Device Information");
    EXPECT_EQ(m_Host.timers, (std::map<int, int>{{0, 500}, {1, 5000}}));
    EXPECT_FALSE(m_Host.controls[Right::kTransmitField].isEnabled);
    EXPECT_FALSE(m_Host.controls[Right::kReceiveField].isEnabled);
    EXPECT_EQ(m_Host.controls[Right::kNameEdit].limit, 10);
    EXPECT_TRUE(m_Host.controls[Right::kSaveButton].isBold);
    EXPECT_EQ(m_Host.GetControlText(Right::kSaveButton), "Save");
    EXPECT_EQ(m_Host.GetControlText(Right::kTransmitLabel), "Transmit:");

    // A slot without a record: every tick shows and charts 0, without a
    // query. Timer 0 fires once.
    pane.FlashInfo(5);
    // The first tick kills timer 0, leaving only the 5000 ms repeat timer. It still samples once,
    // so SampleIndex becomes 1 and each chart gets two points at height 140 for the zero rate.
    pane.OnTimer(Right::kFirstTimer);
    EXPECT_EQ(m_Host.timers, (std::map<int, int>{{1, 5000}}));
    EXPECT_EQ(m_Host.GetControlText(Right::kTransmitField), "0");
    EXPECT_EQ(m_Host.GetControlText(Right::kReceiveField), "0");
    EXPECT_EQ(m_Host.charts[Right::kTransmitChart], (std::vector<IPageHost::ChartPoint>{{0, 140}, {10, 140}}));
    EXPECT_EQ(m_Host.charts[Right::kReceiveChart], (std::vector<IPageHost::ChartPoint>{{0, 140}, {10, 140}}));
    EXPECT_EQ(pane.History().SampleIndex(), 1);
}

// While the host reports a running operation, ticks neither sample nor chart, but timer 0 is still
// removed. The first repeat tick after the operation ends takes sample 1.
TEST_F(DeviceInfoPaneTest, RightPaneSkipsATickWhileAnotherOperationRuns) {
    Right pane(m_Host);
    pane.OnInitDialog();
    pane.FlashInfo(5);
    m_Host.isOperationRunning = true;
    pane.OnTimer(Right::kFirstTimer);
    pane.OnTimer(Right::kRepeatTimer);
    EXPECT_EQ(pane.History().SampleIndex(), 0);
    EXPECT_TRUE(m_Host.charts.empty());
    EXPECT_EQ(m_Host.timers.count(Right::kFirstTimer), 0u) << "timer 0 stops even when its tick is skipped";
    m_Host.isOperationRunning = false;
    pane.OnTimer(Right::kRepeatTimer);
    EXPECT_EQ(pane.History().SampleIndex(), 1);
}

// Slot 2 is the study. Blanks become underscores, an empty name is stored as "null", and text is
// converted to the code page in use. The stored name is cut to 10 bytes, the same limit the name
// field has.
TEST_F(DeviceInfoPaneTest, SaveStoresTheNameInTheRecordAndTheDeviceFile) {
    struct Row {
        const char* name;
        std::string typed;
        int codePage;
        std::string stored;
        std::string shown;  // in the dialog opened again
    };
    const Row rows[] = {
        {"blanks", "Big study", 1252, "Big_study", "Big_study"},
        {"empty is null and shown as the site", "", 1252, "null", "Remote"},
        {"code page 1251", "Кабинет", 1251, "\xCA\xE0\xE1\xE8\xED\xE5\xF2", "Кабинет"},
        {"cut after ten bytes", "ABCDEFGHIJKLMN", 1252, "ABCDEFGHIJ", "ABCDEFGHIJ"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the save, because the conversion reads the global code page at save time.
        CGlobleVariable::nCodePage = row.codePage;
        TViewHost host;
        Right pane(host);
        pane.OnInitDialog();
        pane.FlashInfo(2);
        host.SetControlText(Right::kNameEdit, row.typed);
        pane.OnBnClickedButtonSaveNameR();
        // A save ends by closing the dialog.
        EXPECT_EQ(host.events.back(), "close");
        // The name must land in the record in pDevice itself, which is what a reopened pane reads.
        const TESSO_DEVICE* study = FindDevice(CGlobleVariable::pDevice, kStudy);
        ASSERT_NE(study, nullptr);
        EXPECT_EQ(FieldText(study->szName), row.stored);
        // The file's record of the study: site, then the name.
        EXPECT_NE(FileText().find("REM\n" + row.stored + "\n" + kStudy + "\n"), std::string::npos) << FileText();

        // A second pane on a fresh host must show the name read back from the record, not text
        // left in the first host.
        TViewHost again;
        Right reopened(again);
        reopened.OnInitDialog();
        reopened.FlashInfo(2);
        EXPECT_EQ(again.GetControlText(Right::kNameEdit), row.shown);
    }
}

// The file is written before the save, so the save must merge with it rather than overwrite it.
TEST_F(DeviceInfoPaneTest, SaveKeepsWhatTheDeviceFileHeld) {
    // The file knows an adapter that is not on the network now, with a
    // name; the save keeps it.
    std::ofstream(CGlobleVariable::pchfileName) << "REM\nAttic\n00:1F:84:10:00:09\nnull\nKRLN\n1.0\nnull\nnull\n0\n1\n\n";
    // Slot 1 is the garage, because the cellar takes no slot.
    Right pane(m_Host);
    pane.OnInitDialog();
    pane.FlashInfo(1);
    m_Host.SetControlText(Right::kNameEdit, "Garage");
    pane.OnBnClickedButtonSaveNameR();
    EXPECT_NE(FileText().find("Attic\n00:1F:84:10:00:09"), std::string::npos) << FileText();
    EXPECT_NE(FileText().find(std::string("Garage\n") + kGarage), std::string::npos) << FileText();
}

// OnOK does nothing, so Enter cannot close the dialog; only OnCancel records "close".
TEST_F(DeviceInfoPaneTest, EscapeAndAMissingRecordCloseWithoutSaving) {
    Right pane(m_Host);
    pane.OnInitDialog();
    pane.FlashInfo(2);
    m_Host.SetControlText(Right::kNameEdit, "Study");
    pane.OnOK();
    EXPECT_TRUE(m_Host.events.empty());
    pane.OnCancel();
    EXPECT_EQ(m_Host.events, std::vector<std::string>{"close"});

    // Slot 7 is past the list. Saving there still closes the dialog, but changes no record and
    // creates no device file.
    Right empty(m_Host);
    empty.OnInitDialog();
    empty.FlashInfo(7);
    m_Host.SetControlText(Right::kNameEdit, "Nobody");
    empty.OnBnClickedButtonSaveNameR();
    EXPECT_EQ(m_Host.events.back(), "close");
    EXPECT_EQ(FieldText(FindDevice(CGlobleVariable::pDevice, kStudy)->szName), "null");
    // access returns non-zero when the file is absent; the streamed message is printed only when
    // the assertion fails.
    EXPECT_NE(::access(CGlobleVariable::pchfileName.c_str(), F_OK), 0) << "the device file was written";
}

// FlashInfo without a slot shows the adapter selected by ItemMAC[nComboMACPos] and stores its MAC
// in pchCurrentMAC. The desk's "null" name shows as its site, "Local".
TEST_F(DeviceInfoPaneTest, LeftPaneShowsAndNamesTheSelectedAdapter) {
    Left pane(m_Host);
    pane.OnInitDialog();
    EXPECT_EQ(m_Host.controls[Left::kNameEdit].limit, 10);
    EXPECT_EQ(m_Host.GetControlText(Left::kNameLabel), "Node Name:");
    pane.FlashInfo();
    EXPECT_EQ(CGlobleVariable::pchCurrentMAC, kDesk);
    EXPECT_EQ(m_Host.GetControlText(Left::kNameEdit), "Local");
    EXPECT_EQ(m_Host.GetControlText(Left::kMacText), kDesk);
    EXPECT_EQ(m_Host.GetControlText(Left::kFirmwareText), "2.4.17");
    m_Host.SetControlText(Left::kNameEdit, "My desk");
    pane.OnBnClickedButtonSaveNameL();
    // The left save turns blanks into underscores, the same as the right pane.
    EXPECT_EQ(FieldText(FindDevice(CGlobleVariable::pDevice, kDesk)->szName), "My_desk");
    EXPECT_EQ(m_Host.events.back(), "close");
}

}  // namespace
