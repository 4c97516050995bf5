#include "network_view_widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialog_builder.h"
#include "globle_variable.h"
#include "resources.h"
#include "ui_test_support.h"

// The network views' widgets on plcsim's default network (five adapters):
// what the view logic decides reaches real widgets. The decisions
// themselves are tested with the logic.

namespace {

using tesso::ui::FindControl;
using Icon = CPageNetworkIconUI;
using List = CPageNetworkListUI;

bool ShowsPicture(const QLabel& label, int pictureId) {
    return label.pixmap().toImage() == tesso::ui::Resources::Instance().Picture(pictureId).toImage();
}

class IconViewWidgetTest : public tesso::ui::test::OpenPageTest {
protected:
    IconViewWidgetTest() : OpenPageTest(tesso::PageId::IconView) {}

    bool Shown(int id) { return Control(id)->isVisibleTo(&Page()); }
};

// Five adapters: slots 1 to 4 with their pictures, Info buttons, line
// pieces and labels, the whole bus line, junctions tee, tee, tee and end;
// the lower row stays hidden.
TEST_F(IconViewWidgetTest, DefaultNetworkShowsFourSlotsOnTheBusLine) {
    for (std::size_t slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot + 1);
        const bool expected = slot < 4;
        EXPECT_EQ(Shown(Icon::kSlotPictures[slot]), expected);
        EXPECT_EQ(Shown(Icon::kSlotInfoButtons[slot]), expected);
        EXPECT_EQ(Shown(Icon::kSlotPieces[slot]), expected);
        EXPECT_EQ(Shown(Icon::kSlotLabels[slot]), expected);
    }
    for (const int piece : Icon::kBusPieces)
        EXPECT_TRUE(Shown(piece)) << piece;
    const int junctions[] = {190, 190, 190, 189};
    for (std::size_t junction = 0; junction < 4; ++junction) {
        SCOPED_TRACE(junction);
        ASSERT_TRUE(Shown(Icon::kJunctions[junction]));
        EXPECT_TRUE(ShowsPicture(*Control<QLabel>(Icon::kJunctions[junction]), junctions[junction]));
    }
    // A remote picture from the image folder, and a name under every slot.
    EXPECT_FALSE(Control<QLabel>(Icon::kSlotPictures[0])->pixmap().isNull());
    EXPECT_FALSE(ShowsPicture(*Control<QLabel>(Icon::kSlotPictures[0]), tesso::ui::kEmptyRemotePicture));
    EXPECT_EQ(Control<QLabel>(Icon::kSlotLabels[0])->text(), "Remote");
    EXPECT_EQ(Control<QAbstractButton>(Icon::kSlotInfoButtons[0])->text(), "Info");
    EXPECT_FALSE(Control<QLabel>(Icon::kSelectedLabel)->text().isEmpty());
}

// The tip of slot 1 (the fastest link) is rendered rich text: bold blue
// 10-point, the MAC, a rule, then the record's receive rate after
// "Transmit" and its transmit rate after "Receive".
TEST_F(IconViewWidgetTest, SlotTipIsRichTextWithTheRatesSwapped) {
    const TESSO_DEVICE_AVGRATE* fastest = CGlobleVariable::pDeviceAvgrate;
    ASSERT_NE(fastest, nullptr);
    auto* info = Control<QAbstractButton>(Icon::kSlotInfoButtons[0]);
    QTextDocument tip;
    tip.setHtml(info->toolTip());
    const QString text = tip.toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(fastest->szMAC, 17))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Transmit:   %1\n").arg(fastest->nRxRate))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Receive:     %1").arg(fastest->nTxRate))) << text.toStdString();
    EXPECT_FALSE(text.contains('<'));
    const QTextCharFormat first = tip.begin().begin().fragment().charFormat();
    EXPECT_EQ(first.foreground().color(), QColor(Qt::blue));
    EXPECT_EQ(first.fontWeight(), QFont::Bold);
    EXPECT_EQ(first.fontPointSize(), 10);
    EXPECT_TRUE(info->styleSheet().contains("#e7fbff")) << info->styleSheet().toStdString();
    EXPECT_TRUE(info->styleSheet().contains("#c0c0c0")) << info->styleSheet().toStdString();
}

// The pointer moving over the page: the marker of the selector row under
// it shows the highlighted picture, the others the normal one, also when
// the pointer is over a row's label; outside the rows none is highlighted.
TEST_F(IconViewWidgetTest, PointerOverASelectorRowHighlightsItsMarker) {
    const struct {
        const char* name;
        QPoint at;  // page pixels
        int highlighted;  // marker id, 0 for none
    } cases[] = {
        {"row 2, over its label", {40, 160}, Icon::kNextMarker},
        {"row 3", {120, 200}, Icon::kNextButOneMarker},
        {"between the rows and the bus line", {200, 20}, 0},
        {"row 1", {20, 60}, Icon::kPreviousMarker},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        QTest::mouseMove(&Page(), row.at);
        QApplication::processEvents();
        for (const int marker : {Icon::kPreviousMarker, Icon::kNextMarker, Icon::kNextButOneMarker}) {
            const int expected = marker == row.highlighted ? 212 : 205;
            EXPECT_EQ(Control<tesso::ui::ImageButton>(marker)->Picture().toImage(),
                      tesso::ui::Resources::Instance().Picture(expected).toImage())
                << marker;
        }
    }
}

class ListViewWidgetTest : public tesso::ui::test::OpenPageTest {
protected:
    ListViewWidgetTest() : OpenPageTest(tesso::PageId::ListView) {}
};

// One row per other adapter, read as a screen reader reads them: "Remote",
// its MAC and its rates, the fastest link (largest sum) first.
TEST_F(ListViewWidgetTest, RowsReadableInRateOrder) {
    auto* list = Control<QTableWidget>(List::kRateList);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    ASSERT_EQ(table->tableInterface()->rowCount(), 4);
    ASSERT_EQ(table->tableInterface()->columnCount(), 4);
    EXPECT_EQ(table->tableInterface()->columnDescription(0), "Site");
    EXPECT_EQ(table->tableInterface()->columnDescription(3), "Receive Rate(Mbps)");
    auto cell = [&](int row, int column) {
        return table->tableInterface()->cellAt(row, column)->text(QAccessible::Name);
    };
    std::set<QString> macs;
    int previousSum = 1 << 30;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(cell(row, 0), "Remote");
        macs.insert(cell(row, 1));
        const int sum = cell(row, 2).toInt() + cell(row, 3).toInt();
        EXPECT_LE(sum, previousSum);
        previousSum = sum;
    }
    EXPECT_EQ(macs, (std::set<QString>{"00:1F:84:10:00:02", "00:1F:84:10:00:03", "00:1F:84:10:00:04",
                                       "00:1F:84:10:00:05"}));
    EXPECT_EQ(Control<QLabel>(List::kCoordinatorText)->text(), "00:1F:84:10:00:01");
}

}  // namespace
