#include "configuration_page_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "dialog_builder.h"
#include "operation_runner.h"
#include "pages.h"
#include "resources.h"
#include "ui_test_support.h"

// The configuration page's widgets on plcsim's default network: that each
// control reaches its handler the way the user uses it (typing, clicking
// rows and buttons, the keyboard), that the handlers run on the worker show
// what they ask for, and that the list reads out to a
// screen reader. What the handlers decide is tested with the page logic.

namespace {

using tesso::ui::FindControl;
using Logic = CPageConfiguration;

constexpr const char* kDesk = "00:1F:84:10:00:01";   // the local adapter
constexpr const char* kStudy = "00:1F:84:10:00:03";  // a remote one
constexpr unsigned short kSetKeyRequest = 0xA018;

class ConfigurationPageWidgetTest : public tesso::ui::test::OpenPageTest {
protected:
    ConfigurationPageWidgetTest() : OpenPageTest(tesso::PageId::Configuration) {}

    QTableWidget& List() { return *Control<QTableWidget>(Logic::kDeviceList); }
    void ClickDevice(const char* mac) { ClickRowWith(Logic::kDeviceList, Logic::kMacColumn, mac); }
};

// Typing into the DAK fields goes through the page's rule: a digit is left
// out with the caret at the end, letters show in upper case, and four of
// them pass the focus on. A click on the local row locks the fields again.
TEST_F(ConfigurationPageWidgetTest, DakFieldsFollowTheUsersTyping) {
    auto* dak1 = Control<QLineEdit>(Logic::kDak1Field);
    auto* dak2 = Control<QLineEdit>(Logic::kDak2Field);
    ASSERT_FALSE(dak1->isEnabled());

    ClickDevice(kStudy);
    ASSERT_TRUE(dak1->isEnabled());
    EXPECT_TRUE(Control(Logic::kSaveButton)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dak1);

    QTest::keyClicks(dak1, "ab1");
    EXPECT_EQ(dak1->text(), "AB");
    EXPECT_EQ(dak1->cursorPosition(), 2);
    QTest::keyClicks(dak1, "c");
    EXPECT_EQ(dak1->text(), "ABC");
    EXPECT_EQ(QApplication::focusWidget(), dak1);
    QTest::keyClicks(dak1, "d");
    EXPECT_EQ(dak1->text(), "ABCD");
    EXPECT_EQ(QApplication::focusWidget(), dak2);
    // The field holds no more than a group.
    QTest::keyClicks(dak1, "E");
    EXPECT_EQ(dak1->text(), "ABCD");

    ClickDevice(kDesk);
    EXPECT_FALSE(dak1->isEnabled());
    EXPECT_EQ(dak1->text(), "");
    EXPECT_TRUE(m_Messages.Texts().empty());
}

// Write runs on the worker and its messages come to the window's thread in
// order: an empty field gives both of its messages; a network name written
// to the selected local adapter reaches it and empties the field.
TEST_F(ConfigurationPageWidgetTest, WriteShowsItsMessagesAndSendsTheKey) {
    Press(Logic::kWriteButton);
    ASSERT_EQ(m_Messages.Texts().size(), 2u);
    EXPECT_EQ(m_Messages.Texts()[0], "Please enter Network Name (NMK)");
    EXPECT_EQ(m_Messages.Texts()[1],
              "Invalid NMK format \nThe length of a NMK shall be between 8 and 20 characters inclusive");
    EXPECT_TRUE(m_Messages.AllCaptionsAre("Tesso Utility"));

    ClickDevice(kDesk);
    auto* nmk = Control<QLineEdit>(Logic::kNmkField);
    EXPECT_EQ(nmk->maxLength(), 20);
    QTest::keyClicks(nmk, "OurHomeNetwork");
    Press(Logic::kWriteButton);
    ASSERT_EQ(m_Messages.Texts().size(), 3u);
    EXPECT_EQ(m_Messages.Texts()[2], "Set Successful\nPlease press scan button for update of network");
    EXPECT_EQ(nmk->text(), "");
    ASSERT_FALSE(m_Host.Requests(kSetKeyRequest).empty());
    EXPECT_EQ(m_Host.Requests(kSetKeyRequest).back()["adapter"], kDesk);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The radio buttons are one group the user switches by clicking; a row
// reached with the keyboard is selected as a click selects it; Enter and
// Escape on the page do nothing (Escape would close the dialog it is in).
TEST_F(ConfigurationPageWidgetTest, RadioButtonsAndKeysThatDoNothing) {
    auto* thisDevice = Control<QRadioButton>(Logic::kThisDeviceRadio);
    auto* allDevices = Control<QRadioButton>(Logic::kAllDevicesRadio);
    ASSERT_TRUE(thisDevice->isChecked());
    QTest::mouseClick(allDevices, Qt::LeftButton);
    EXPECT_TRUE(allDevices->isChecked());
    EXPECT_FALSE(thisDevice->isChecked());
    const auto* page = static_cast<tesso::ui::ConfigurationPage*>(&Page());
    EXPECT_EQ(page->Logic().RadioChoice(), 1);

    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_Down);
    ASSERT_GE(List().currentRow(), 0);
    EXPECT_EQ(page->Logic().SelectedMac(), List().item(List().currentRow(), Logic::kMacColumn)->text().toStdString());

    auto* nmk = Control<QLineEdit>(Logic::kNmkField);
    nmk->setFocus();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(nmk, key);
        QTest::keyClick(List().viewport(), key);
    }
    EXPECT_TRUE(m_Open->Window().isVisible());
    EXPECT_FALSE(m_Open->Operations().IsBusy());
    EXPECT_TRUE(m_Messages.Texts().empty());
}

// A screen reader reads every row of the device list, cell by cell, with
// the column titles.
TEST_F(ConfigurationPageWidgetTest, DeviceListReadsOutThroughAccessibility) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&List());
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 5);
    ASSERT_EQ(table->columnCount(), 4);
    const char* titles[] = {"Site", "MAC Address", "Firmware Version", "DAK Password"};
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(table->columnDescription(column), titles[column]);
    int localRows = 0;
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        for (int column = 0; column < 4; ++column) {
            const QTableWidgetItem* cell = List().item(row, column);
            EXPECT_EQ(table->cellAt(row, column)->text(QAccessible::Name), cell != nullptr ? cell->text() : "");
        }
        const QString site = table->cellAt(row, 0)->text(QAccessible::Name);
        EXPECT_TRUE(site == "Local" || site == "Remote");
        if (site == "Local") {
            ++localRows;
            EXPECT_EQ(table->cellAt(row, 1)->text(QAccessible::Name), kDesk);
        }
    }
    EXPECT_EQ(localRows, 1);
    EXPECT_EQ(List().columnWidth(0), 70);
    EXPECT_EQ(List().columnWidth(3), 135);
}

}  // namespace
