/*
 * Turns dialog templates into Qt widgets and draws the picture buttons they hold. ToPixels scales
 * each template rectangle from dialog units to pixels. BuildFromTemplate walks a template's
 * controls and creates one child widget per kind, then names, places and labels each one, so
 * FindControl can later look them up by decimal id. ImageButton fills an optional face colour and
 * centres a picture on it, swapping in the hot picture while the pointer is over it or it is
 * disabled, then draws a focus frame while it has the keyboard focus.
 */
#include "dialog_builder.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTableWidget>

#include "resources.h"

namespace tesso::ui {

// Each value is scaled and rounded on its own, so a right or bottom edge can differ by a pixel
// from converting x + width. The page area 89, 79, 275, 130 gives 178, 157, 551, 258: for example,
// 89 × 750 / 374 = 178.48 rounds to 178.
QRect ToPixels(int x, int y, int width, int height) {
    return {HorizontalUnitsToPixels(x), VerticalUnitsToPixels(y), HorizontalUnitsToPixels(width),
            VerticalUnitsToPixels(height)};
}

QRect ToPixels(const ControlTemplate& control) {
    return ToPixels(control.x, control.y, control.width, control.height);
}

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::SetPictures(const QPixmap& picture, const QPixmap& hotPicture) {
    m_Picture = picture;
    m_HotPicture = hotPicture;
    update();
}

void ImageButton::SetPicture(const QPixmap& picture) {
    m_Picture = picture;
    update();
}

void ImageButton::SetFaceColour(const QColor& colour) {
    m_Face = colour;
    update();
}

void ImageButton::MakeTransparent() {
    // Assigning {} to a QColor would pick Qt::color0, a valid colour.
    m_Picture = QPixmap();
    m_HotPicture = QPixmap();
    m_Face = QColor();
    update();
}

QSize ImageButton::sizeHint() const {
    return m_Picture.isNull() ? QSize(24, 24) : m_Picture.size();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    // An invalid colour, as MakeTransparent leaves, skips the fill entirely.
    if (m_Face.isValid())
        painter.fillRect(rect(), m_Face);
    // The hot picture replaces the normal one while the pointer is over the button or the button
    // is disabled, but only when one was given; otherwise the normal picture stays in both cases.
    const bool hot = (m_PointerOver || !isEnabled()) && !m_HotPicture.isNull();
    const QPixmap& picture = hot ? m_HotPicture : m_Picture;
    if (!picture.isNull()) {
        // Integer halves centre the picture. A picture larger than the button gets a negative
        // corner and is clipped: a 27 × 31 picture on a 20 × 20 button starts at (-3, -5).
        const QPoint corner((width() - picture.width()) / 2, (height() - picture.height()) / 2);
        painter.drawPixmap(corner, picture);
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 1, -1, -1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void ImageButton::enterEvent(QEnterEvent* event) {
    m_PointerOver = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event) {
    m_PointerOver = false;
    update();
    QAbstractButton::leaveEvent(event);
}

namespace {

// A report list: rows of cells under column titles, grid lines, one whole
// row selected at a time and kept visible when the list loses the focus;
// the cells are read, never edited, in place. The columns come later.
QTableWidget* NewReportList(QWidget* parent) {
    auto* list = new QTableWidget(parent);
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setStretchLastSection(false);
    QPalette colours = list->palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    list->setPalette(colours);
    return list;
}

}  // namespace

void BuildFromTemplate(QWidget* dialog, const DialogTemplate& dialogTemplate) {
    dialog->setObjectName(QString::number(dialogTemplate.id));
    // The main template's 374 × 232 units give exactly 750 × 460 pixels, the background picture's
    // size.
    dialog->setFixedSize(HorizontalUnitsToPixels(dialogTemplate.width), VerticalUnitsToPixels(dialogTemplate.height));
    if (dialogTemplate.titleId != 0)
        dialog->setWindowTitle(LoadText(dialogTemplate.titleId));
    for (const ControlTemplate& control : dialogTemplate.controls) {
        QWidget* widget = nullptr;
        // Loaded once and used twice: as the widget's text and, when the template gives no name,
        // as its accessible name. A caption id of 0 gives an empty string.
        const QString caption = control.captionId != 0 ? LoadText(control.captionId) : QString();
        switch (control.kind) {
        case ControlKind::ImageButton:
            widget = new ImageButton(dialog);
            break;
        case ControlKind::PageArea:
            widget = new QWidget(dialog);
            break;
        case ControlKind::Label: {
            auto* label = new QLabel(caption, dialog);
            label->setWordWrap(true);
            widget = label;
            break;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption, dialog);
            // Without this, a push button that takes the focus in a QDialog becomes the default
            // button that Enter presses.
            button->setAutoDefault(false);
            widget = button;
            break;
        }
        case ControlKind::Edit:
            widget = new QLineEdit(dialog);
            break;
        case ControlKind::RadioButton:
            widget = new QRadioButton(caption, dialog);
            break;
        case ControlKind::DropDownList:
            widget = new QComboBox(dialog);
            break;
        case ControlKind::ReportList:
            widget = NewReportList(dialog);
            break;
        case ControlKind::Bullet: {
            auto* bullet = new QLabel(dialog);
            bullet->setPixmap(Resources::Instance().Picture(kBulletPicture));
            bullet->setAlignment(Qt::AlignCenter);
            widget = bullet;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(dialog);
            picture->setAlignment(Qt::AlignCenter);
            // Clicks and hover pass through to the widget underneath.
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = picture;
            break;
        }
        case ControlKind::Dash:
            widget = new QLabel(QStringLiteral("-"), dialog);
            static_cast<QLabel*>(widget)->setAlignment(Qt::AlignCenter);
            break;
        }
        // FindControl looks controls up by this decimal name. The Dash entries all share
        // kStaticId, so several children carry the name "-1".
        widget->setObjectName(QString::number(control.id));
        widget->setGeometry(ToPixels(control));
        // The template's own name wins over the caption; a control with a null name is read out by
        // its caption.
        widget->setAccessibleName(control.accessibleName != nullptr ? QString::fromUtf8(control.accessibleName)
                                                                    : caption);
    }
}

}  // namespace tesso::ui
