#include "advanced_page_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialog_builder.h"
#include "operation_runner.h"
#include "resources.h"
#include "ui_test_support.h"

// The advanced page's widgets on plcsim's default network: the user's
// choices in the priority box and the radio buttons reach the adapter
// through the Save buttons, and Refresh reads the network again. What the
// handlers decide is tested with the page logic.

namespace {

using tesso::ui::FindControl;
using Logic = CPageAdvanced;

constexpr const char* kStudy = "00:1F:84:10:00:03";  // a remote KRLN adapter
constexpr unsigned short kSetParamRequest = 0xA058;

class AdvancedPageWidgetTest : public tesso::ui::test::OpenPageTest {
protected:
    AdvancedPageWidgetTest() : OpenPageTest(tesso::PageId::Advanced) {}

    QTableWidget& List() { return *Control<QTableWidget>(Logic::kDeviceList); }
    std::string LastParameterWrite() {
        const std::vector<nlohmann::json> writes = m_Host.Requests(kSetParamRequest);
        if (writes.empty())
            return {};
        EXPECT_EQ(writes.back()["adapter"], kStudy);
        return writes.back()["payload"];
    }
};

// A row clicked, High chosen from the keyboard in the priority box, Save:
// the adapter's unicast rule carries priority 3. Then Off clicked and the
// standby Save: mode 1 is written.
TEST_F(AdvancedPageWidgetTest, SavesSendWhatTheUserChose) {
    auto* box = Control<QComboBox>(Logic::kPriorityBox);
    ASSERT_FALSE(box->isEnabled());
    ClickRowWith(Logic::kDeviceList, Logic::kMacColumn, kStudy);
    ASSERT_TRUE(box->isEnabled());
    ASSERT_TRUE(Control(Logic::kStandbyOffRadio)->isEnabled());

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->currentText(), "High");
    Press(Logic::kSavePriorityButton);
    ASSERT_EQ(m_Messages.Texts().size(), 1u);
    EXPECT_EQ(m_Messages.Texts()[0], "Set Successful");
    // Parameter 105, width 1, 1000 values; the IGMP rule (25 bytes); then the
    // unicast rule: state, marker, priority bits (3 << 5 | 0x18), reserved,
    // one classifier.
    const std::string rules = LastParameterWrite();
    ASSERT_GE(rules.size(), 70u);
    EXPECT_EQ(rules.substr(0, 10), "6900" "01" "e803");
    EXPECT_EQ(rules.substr(10 + 50, 10), "00" "e8" "78" "00" "01");

    QTest::mouseClick(Control<QRadioButton>(Logic::kStandbyOffRadio), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>(Logic::kStandbyOnRadio)->isChecked());
    Press(Logic::kSaveStandbyButton);
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_EQ(m_Messages.Texts()[1], "Set Successful");
    // Parameter 41, two values: mode 1 (enable bit clear), time-out 60.
    EXPECT_EQ(LastParameterWrite(), "2900" "02" "0100" "3c00");
}

// Refresh scans and reads every adapter again, on the worker, and leaves
// the page as it opens: no selection, the box locked, the rows readable.
TEST_F(AdvancedPageWidgetTest, RefreshReadsTheNetworkAgain) {
    tesso::ui::test::ClickRow(List(), 0);
    ASSERT_TRUE(Control(Logic::kPriorityBox)->isEnabled());
    const std::size_t requestsBefore = m_Host.RequestCount();
    Press(Logic::kRefreshButton);
    EXPECT_GT(m_Host.RequestCount(), requestsBefore);
    EXPECT_FALSE(Control(Logic::kPriorityBox)->isEnabled());
    EXPECT_EQ(static_cast<tesso::ui::AdvancedPage*>(&Page())->Logic().SelectedMac(), "");
    EXPECT_TRUE(m_Messages.Texts().empty());

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&List());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    ASSERT_EQ(list->tableInterface()->rowCount(), 5);
    EXPECT_EQ(list->tableInterface()->columnDescription(1), "MAC Address");
    EXPECT_EQ(list->tableInterface()->cellAt(0, 1)->text(QAccessible::Name), List().item(0, 1)->text());
    EXPECT_EQ(List().columnWidth(0), 90);
    EXPECT_EQ(List().columnWidth(1), 165);
}

}  // namespace
