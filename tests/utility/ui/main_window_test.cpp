#include "main_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "about_dialog.h"
#include "advanced_page.h"
#include "dialog_builder.h"
#include "pages.h"
#include "resources.h"
#include "tesso_application.h"
#include "ui_test_support.h"

// The main window and the About box as built, without a network: no scan
// runs until Start.

namespace {

using tesso::PageId;
using tesso::ui::FindControl;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { tesso::ui::Resources::Instance().UseOwn(); }

    tesso::ui::test::FreshProgramState m_State;
};

// Every control is found by its id and named for a screen reader; the
// buttons sit where the background draws them.
TEST_F(MainWindowTest, ControlsByIdWithAccessibleNames) {
    tesso::ui::MainWindow window;
    EXPECT_EQ(window.objectName(), "102");
    EXPECT_EQ(window.size(), QSize(750, 460));
    EXPECT_EQ(window.windowTitle(), "Orvane Tesso Series Configuration");
    struct Row {
        int id;
        const char* accessibleName;
        QRect pixels;
    };
    const Row rows[] = {
        {1015, "About", {712, 10, 32, 34}},      {1018, "Network", {227, 52, 106, 61}},
        {1019, "Configuration", {333, 52, 104, 61}}, {1020, "Advanced", {437, 50, 106, 63}},
        {1022, "List", {678, 131, 56, 28}},      {1023, "Icon", {630, 131, 52, 28}},
        {1005, "Page area", {178, 157, 551, 258}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        QWidget* control = FindControl(&window, row.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->accessibleName(), row.accessibleName);
        EXPECT_EQ(control->geometry(), row.pixels);
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        }
    }
    for (const PageId page : {PageId::IconView, PageId::ListView, PageId::Configuration, PageId::Advanced}) {
        SCOPED_TRACE(static_cast<int>(page));
        QWidget* found = FindControl(&window, static_cast<int>(page));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found, window.PageOf(page));
        EXPECT_EQ(found->parentWidget(), FindControl(&window, 1005));
    }
    EXPECT_EQ(window.VisiblePage(), window.PageOf(PageId::IconView));
    EXPECT_EQ(window.BackgroundId(), 172);
}

// The navigation buttons are click areas: the background's menu shows
// through them. The About button is its picture on the menu's blue.
TEST_F(MainWindowTest, ButtonsOverTheBackground) {
    tesso::ui::MainWindow window;
    window.show();
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage background =
        tesso::ui::Resources::Instance().Picture(172).toImage().convertToFormat(QImage::Format_RGB32);
    for (const int id : {1018, 1019, 1020, 1022, 1023}) {
        SCOPED_TRACE(id);
        const QRect area = FindControl(&window, id)->geometry();
        for (const QPoint point : {area.center(), area.topLeft() + QPoint(3, 3), area.bottomRight() - QPoint(3, 3)})
            EXPECT_EQ(shown.pixel(point), background.pixel(point));
    }
    const QRect about = FindControl(&window, 1015)->geometry();
    EXPECT_EQ(QColor(shown.pixel(about.topLeft() + QPoint(1, 1))), QColor(36, 40, 132));
}

// With the Russian resources the window's texts and pictures are Russian;
// the controls keep their ids and accessible names.
TEST_F(MainWindowTest, RussianWindow) {
    ASSERT_EQ(tesso::ui::LoadLanguageResources(true, TESSO_RUSSIAN_RESOURCES), 1251);
    tesso::ui::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Настройка устройств Orvane Tesso"));
    EXPECT_EQ(FindControl(&window, 1019)->accessibleName(), "Configuration");
    const QImage russianMenu = tesso::ui::Resources::Instance().Picture(172).toImage();
    EXPECT_EQ(window.grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(300, 95),
              russianMenu.convertToFormat(QImage::Format_RGB32).pixel(300, 95));
    tesso::ui::Resources::Instance().UseOwn();
    EXPECT_NE(russianMenu, tesso::ui::Resources::Instance().Picture(172).toImage());
}

// The page area's selection shows the page of its index; 4 and 5 change
// nothing.
TEST_F(MainWindowTest, PageAreaSelection) {
    tesso::ui::MainWindow window;
    const struct {
        int index;
        PageId shown;
    } rows[] = {{2, PageId::Configuration}, {4, PageId::Configuration}, {3, PageId::Advanced},
                {1, PageId::ListView},     {5, PageId::ListView},      {0, PageId::IconView}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        window.PageAreaTabs()->setCurrentIndex(row.index);
        EXPECT_EQ(window.VisiblePage(), window.PageOf(row.shown));
    }
    EXPECT_EQ(window.PageAreaTabs()->count(), 6);
    EXPECT_EQ(window.PageAreaTabs()->tabText(5), "Tab6");
}

// About opens modally from its button and closes with its picture button.
TEST_F(MainWindowTest, AboutBox) {
    tesso::ui::MainWindow window;
    window.show();
    QString version, released, title, notice;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<tesso::ui::AboutDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->objectName(), "155");
        version = FindControl<QLabel>(about, 1024)->text();
        released = FindControl<QLabel>(about, 1025)->text();
        title = FindControl<QLabel>(about, 1008)->text();
        notice = FindControl<QLabel>(about, 1009)->text();
        EXPECT_EQ(FindControl<QLabel>(about, 1010)->text(), "Utility version:");
        EXPECT_EQ(FindControl<QLabel>(about, 1011)->text(), "Released:");
        QTest::mouseClick(FindControl<QAbstractButton>(about, 1022), Qt::LeftButton);
        closed = about->isHidden();
    });
    QTest::mouseClick(FindControl<QAbstractButton>(&window, 1015), Qt::LeftButton);
    EXPECT_TRUE(closed);
    EXPECT_EQ(version, "7.0.4.15.0921");
    EXPECT_EQ(released, "Sep 21 2015");
    // The page logic's texts, not a copy of them.
    EXPECT_EQ(version, CPageAbout::kVersion);
    EXPECT_EQ(released, CPageAbout::kReleaseDate);
    EXPECT_EQ(title, "Orvane Tesso Series Configuration");
    EXPECT_EQ(notice, tesso::ui::LoadText(254) + "\n" + tesso::ui::LoadText(255));
    EXPECT_EQ(window.VisiblePage(), window.PageOf(PageId::IconView));
}

// A screen reader presses a button through the accessibility interface:
// the About box closes from its close button so.
TEST_F(MainWindowTest, ButtonsPressedThroughAccessibility) {
    tesso::ui::AboutDialog about;
    about.show();
    QAccessibleInterface* close = QAccessible::queryAccessibleInterface(FindControl(&about, 1022));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(QAccessible::Name), "Close");
    ASSERT_NE(close->actionInterface(), nullptr);
    EXPECT_TRUE(close->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press is animated: the click follows a moment later.
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&about] { return about.isHidden(); }, 2000));
}

}  // namespace
