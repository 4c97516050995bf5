/*
 * Builds the configuration and advanced pages from their templates without opening them, then
 * checks each template control. Its pixel rectangle must lie inside the page and overlap no
 * control listed before it. Unless it carries the static id, a widget of that id must exist, with
 * the Qt class its kind maps to and the same geometry. Its accessible name must come from its
 * caption string or, when it has no caption, from the template's own name.
 */
#include "pages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "dialog_builder.h"
#include "operation_runner.h"
#include "resources.h"

// The configuration and advanced pages as their templates build them,
// before they open: every control by its id, of its kind, named for a
// screen reader, inside the page and clear of the others.

namespace {

using tesso::PageId;
using tesso::ui::ControlKind;
using tesso::ui::ControlTemplate;
using tesso::ui::FindControl;

// Maps each template kind to the Qt widget class it must build into; label, bullet and dash all
// map to QLabel.
bool IsOfKind(QWidget* control, ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
    case ControlKind::Bullet:
    case ControlKind::Dash:
        return qobject_cast<QLabel*>(control) != nullptr;
    case ControlKind::PushButton:
        return qobject_cast<QPushButton*>(control) != nullptr;
    case ControlKind::Edit:
        return qobject_cast<QLineEdit*>(control) != nullptr;
    case ControlKind::RadioButton:
        return qobject_cast<QRadioButton*>(control) != nullptr;
    case ControlKind::DropDownList:
        return qobject_cast<QComboBox*>(control) != nullptr;
    case ControlKind::ReportList:
        return qobject_cast<QTableWidget*>(control) != nullptr;
    // Image buttons and page areas map to no class here, so a control of either kind fails the
    // kind check if it reaches it.
    case ControlKind::ImageButton:
    case ControlKind::PageArea:
        break;
    }
    return false;
}

TEST(Pages, TemplateControlsByIdOfTheirKindAndClearOfEachOther) {
    // The own resource set is selected so that caption ids load the texts the accessible names are
    // compared with.
    tesso::ui::Resources::Instance().UseOwn();
    QWidget window;
    tesso::ui::OperationRunner operations(&window);
    struct Row {
        PageId page;
        const tesso::ui::DialogTemplate& pageTemplate;
    };
    for (const Row& row : {Row{PageId::Configuration, tesso::ui::kConfigurationTemplate},
                           Row{PageId::Advanced, tesso::ui::kAdvancedTemplate}}) {
        SCOPED_TRACE(static_cast<int>(row.page));
        tesso::ui::Page* page = tesso::ui::CreatePage(row.page, operations, &window);
        // A page's object name is the number of its PageId.
        EXPECT_EQ(page->objectName(), QString::number(static_cast<int>(row.page)));
        EXPECT_EQ(page->palette().color(QPalette::Window), QColor(Qt::white));
        // Rectangles of every control, static ones included, collect here, so static labels must
        // also stay clear of the others.
        std::vector<QRect> taken;
        for (const ControlTemplate& control : row.pageTemplate.controls) {
            SCOPED_TRACE(control.id);
            const QRect place = tesso::ui::ToPixels(control);
            EXPECT_TRUE(page->rect().contains(place));
            for (const QRect& other : taken)
                EXPECT_FALSE(place.intersects(other)) << "overlaps another control";
            taken.push_back(place);
            // Controls with the static id are checked only for their place, not looked up by id.
            if (control.id == tesso::ui::kStaticId)
                continue;
            QWidget* widget = FindControl(page, control.id);
            ASSERT_NE(widget, nullptr);
            EXPECT_TRUE(IsOfKind(widget, control.kind));
            EXPECT_EQ(widget->geometry(), place);
            // A caption id of 0 means no caption, so the template's UTF-8 accessible name is
            // expected instead; either way it must not be empty.
            const QString expected = control.captionId != 0 ? tesso::ui::LoadText(control.captionId)
                                                            : QString::fromUtf8(control.accessibleName);
            EXPECT_FALSE(expected.isEmpty());
            EXPECT_EQ(widget->accessibleName(), expected);
        }
    }
}

}  // namespace
