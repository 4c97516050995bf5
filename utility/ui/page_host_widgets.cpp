/*
 * Carries out the page logic's requests on a widget page: each call looks up its control by id,
 * converts between UTF-8 std::string and QString, and does its work inside OnPageThread, which
 * runs directly on the page's thread and otherwise blocks the caller until the page's thread has
 * run it. When FindControl gives no control of the wanted type, a setter does nothing and a read
 * returns empty text, -1, 0 or false. Table columns widen to their content as cells are set,
 * timers are created on first start and kept per id, and rich tooltip markup becomes Qt rich text
 * with a matching style sheet.
 */
#include "page_host_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <type_traits>

#include "dialog_builder.h"
#include "message_box.h"
#include "operation_runner.h"
#include "resources.h"
#include "rich_tooltip.h"

namespace tesso::ui {

namespace {

// fromStdString reads the bytes as UTF-8, which is how every text from the logic is taken.
QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A column is as wide as the page asks, or as its title and cells need when
// that is more: a translated "Remote" or column title is not cut off.
void WidenToContents(QTableWidget& list, int column) {
    // The cell's text and the margins the style draws around it.
    constexpr int kCellMarginsPx = 12;
    // Starts from the header's size hint so a title longer than every cell still fits; each cell
    // then counts its text width plus kCellMarginsPx. A 60 px title and a 70 px cell give max(60,
    // 82) = 82, which replaces a width of 75 but leaves one of 90, since the column only ever
    // grows here.
    int needed = list.horizontalHeader()->sectionSizeHint(column);
    for (int row = 0; row < list.rowCount(); ++row) {
        if (const QTableWidgetItem* cell = list.item(row, column))
            needed = std::max(needed, list.fontMetrics().horizontalAdvance(cell->text()) + kCellMarginsPx);
    }
    if (needed > list.columnWidth(column))
        list.setColumnWidth(column, needed);
}

QTableWidgetItem* NewCell(const std::string& text) {
    auto* cell = new QTableWidgetItem(FromUtf8(text));
    // ItemIsEditable is left out, so cells can be selected but not edited in place.
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return cell;
}

// name() gives the #rrggbb form that both the style sheets and the HTML take, so 0x004080 becomes
// #004080.
QString CssColour(unsigned rgb) {
    return QColor::fromRgb(rgb).name();
}

// A colour name of the markup as a colour of the rich text; an unknown name
// leaves the tip's text colour.
QString TextStyle(const tesso::TTipStyle& style) {
    // The tips line figures up with runs of blanks ("Transmit:   612").
    QString css = QStringLiteral("white-space:pre;");
    // An empty or unrecognised name adds no color rule, so the span inherits the tooltip's black
    // text.
    if (!style.colour.empty() && QColor::isValidColorName(FromUtf8(style.colour)))
        css += QStringLiteral("color:%1;").arg(QColor::fromString(FromUtf8(style.colour)).name());
    // A size of zero or below adds no font-size and the span keeps the tooltip's size.
    if (style.pointSize > 0)
        css += QStringLiteral("font-size:%1pt;").arg(style.pointSize);
    if (style.isBold)
        css += QStringLiteral("font-weight:bold;");
    return css;
}

}  // namespace

QString RichTipToHtml(const std::string& markup) {
    // The leading <qt> makes Qt take the tooltip as rich text rather than plain text.
    QString html = QStringLiteral("<qt><div align=\"left\">");
    for (const tesso::TTipPiece& piece : tesso::ParseRichTip(markup)) {
        switch (piece.kind) {
        case tesso::TTipPiece::Kind::kText:
            // The text is escaped before insertion, so markup characters in it show literally; all
            // styling comes from TextStyle.
            html += QStringLiteral("<span style=\"%1\">%2</span>")
                        .arg(TextStyle(piece.style), FromUtf8(piece.text).toHtmlEscaped());
            break;
        case tesso::TTipPiece::Kind::kLineBreak:
            html += QStringLiteral("<br>");
            break;
        case tesso::TTipPiece::Kind::kRule: {
            // A rule takes its own colour name when Qt knows it, otherwise the tips' border
            // colour.
            const QString colour = QColor::isValidColorName(FromUtf8(piece.style.colour))
                                       ? QColor::fromString(FromUtf8(piece.style.colour)).name()
                                       : CssColour(tesso::kTipBorder);
            html += QStringLiteral("<hr style=\"background-color:%1;\">").arg(colour);
            break;
        }
        }
    }
    return html + QStringLiteral("</div></qt>");
}

QString RichTipStyleSheet() {
    // The first arg fills %1 and %2 with the two colours; the second arg then fills %3, the lowest
    // marker left, with the border width.
    return QStringLiteral("QToolTip { background-color: %1; color: black; border: %3px solid %2; }")
        .arg(CssColour(tesso::kTipBackground), CssColour(tesso::kTipBorder))
        .arg(tesso::kTipBorderPixels);
}

QFont PageButtonFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    return font;
}

WidgetPageHost::WidgetPageHost(QWidget* page) : m_Page(page) {}

template <typename Call>
auto WidgetPageHost::OnPageThread(Call call) -> decltype(call()) {
    using Result = decltype(call());
    // A null page or a caller already on the page's thread runs the call directly; a blocking
    // queued call to its own thread would never return.
    if (m_Page == nullptr || QThread::currentThread() == m_Page->thread())
        return call();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(m_Page.data(), call, Qt::BlockingQueuedConnection);
    } else {
        // The result starts default-constructed and is assigned on the page's thread; the caller
        // waits under BlockingQueuedConnection, so the references to result and call stay valid
        // until the lambda has run.
        Result result{};
        QMetaObject::invokeMethod(m_Page.data(), [&result, &call] { result = call(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

std::string WidgetPageHost::LoadString(int stringId) {
    return OnPageThread([stringId] { return LoadText(stringId).toStdString(); });
}

void WidgetPageHost::ShowMessage(const std::string& text) {
    // Capturing text by reference holds because OnPageThread does not return before the lambda has
    // run; the other by-reference captures below rely on the same.
    OnPageThread([this, &text] {
        // The box is parented to the page's top-level window, or to none once the page is gone.
        tesso::ui::ShowMessage(m_Page != nullptr ? m_Page->window() : nullptr, FromUtf8(text));
    });
}

void WidgetPageHost::ShowBusyCursor(bool isBusy) {
    // Each true pushes one wait cursor onto Qt's override stack and each false pops one, so the
    // logic's calls must come in pairs.
    OnPageThread([isBusy] {
        if (isBusy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

// Left empty on purpose: the interface asks for it, and the runner already discards the input.
void WidgetPageHost::DiscardQueuedMouseInput() {
    // Nothing is left to drop here: the handlers that take time run through
    // the window's OperationRunner, which drops every click and key meant
    // for the window until the operation has ended.
}

void WidgetPageHost::EnableControl(int controlId, bool isEnabled) {
    OnPageThread([this, controlId, isEnabled] {
        if (QWidget* control = FindControl(m_Page, controlId))
            control->setEnabled(isEnabled);
    });
}

void WidgetPageHost::SetControlText(int controlId, const std::string& text) {
    OnPageThread([this, controlId, &text] {
        const QString value = FromUtf8(text);
        // Types are tried in order: line edit, button, label. Unlike GetControlText, a combo box
        // is not written, and a control of any other type is left unchanged.
        if (auto* edit = FindControl<QLineEdit>(m_Page, controlId)) {
            // setText does not emit textEdited: the page's change handlers
            // see only the user's edits.
            edit->setText(value);
        } else if (auto* button = FindControl<QAbstractButton>(m_Page, controlId)) {
            button->setText(value);
            // The accessible name follows the visible text, for buttons and labels alike.
            button->setAccessibleName(value);
        } else if (auto* label = FindControl<QLabel>(m_Page, controlId)) {
            label->setText(value);
            label->setAccessibleName(value);
        }
    });
}

std::string WidgetPageHost::GetControlText(int controlId) {
    return OnPageThread([this, controlId] {
        // Reads try the same order as SetControlText, then a combo box's current text.
        if (auto* edit = FindControl<QLineEdit>(m_Page, controlId))
            return edit->text().toStdString();
        if (auto* button = FindControl<QAbstractButton>(m_Page, controlId))
            return button->text().toStdString();
        if (auto* label = FindControl<QLabel>(m_Page, controlId))
            return label->text().toStdString();
        if (auto* box = FindControl<QComboBox>(m_Page, controlId))
            return box->currentText().toStdString();
        return std::string();
    });
}

void WidgetPageHost::SetFocus(int controlId) {
    OnPageThread([this, controlId] {
        if (QWidget* control = FindControl(m_Page, controlId))
            control->setFocus(Qt::OtherFocusReason);
    });
}

void WidgetPageHost::SetBoldFont(int controlId) {
    OnPageThread([this, controlId] {
        if (QWidget* control = FindControl(m_Page, controlId))
            control->setFont(PageButtonFont());
    });
}

void WidgetPageHost::SetTextLimit(int controlId, int maxCharacters) {
    OnPageThread([this, controlId, maxCharacters] {
        if (auto* edit = FindControl<QLineEdit>(m_Page, controlId))
            edit->setMaxLength(maxCharacters);
    });
}

void WidgetPageHost::MoveCaretToEnd(int controlId) {
    OnPageThread([this, controlId] {
        if (auto* edit = FindControl<QLineEdit>(m_Page, controlId))
            edit->end(false);
    });
}

void WidgetPageHost::SetCheck(int controlId, bool isChecked) {
    OnPageThread([this, controlId, isChecked] {
        auto* button = FindControl<QAbstractButton>(m_Page, controlId);
        if (button == nullptr)
            return;
        // The checked button of an exclusive group refuses to be unchecked;
        // the page unchecks one before it checks the other. setChecked emits
        // no clicked, so the page's click handlers do not run.
        const bool wasExclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(isChecked);
        button->setAutoExclusive(wasExclusive);
    });
}

bool WidgetPageHost::IsChecked(int controlId) {
    return OnPageThread([this, controlId] {
        auto* button = FindControl<QAbstractButton>(m_Page, controlId);
        return button != nullptr && button->isChecked();
    });
}

void WidgetPageHost::ResetComboBox(int controlId) {
    OnPageThread([this, controlId] {
        if (auto* box = FindControl<QComboBox>(m_Page, controlId))
            box->clear();
    });
}

void WidgetPageHost::AddComboItem(int controlId, const std::string& text) {
    OnPageThread([this, controlId, &text] {
        if (auto* box = FindControl<QComboBox>(m_Page, controlId))
            box->addItem(FromUtf8(text));
    });
}

void WidgetPageHost::SelectComboItem(int controlId, int position) {
    // A position outside 0 to count - 1 clears the selection: in a box of 3 items, 3 and -2 both
    // become index -1.
    OnPageThread([this, controlId, position] {
        // The page's handler is wired to activated, which only the user's
        // choice emits.
        if (auto* box = FindControl<QComboBox>(m_Page, controlId))
            box->setCurrentIndex(position >= 0 && position < box->count() ? position : -1);
    });
}

int WidgetPageHost::SelectedComboItem(int controlId) {
    return OnPageThread([this, controlId] {
        auto* box = FindControl<QComboBox>(m_Page, controlId);
        return box != nullptr ? box->currentIndex() : -1;
    });
}

void WidgetPageHost::SetListColumns(int controlId, const std::vector<ListColumn>& columns) {
    OnPageThread([this, controlId, &columns] {
        auto* list = FindControl<QTableWidget>(m_Page, controlId);
        if (list == nullptr)
            return;
        // clear() removes the items and header items but keeps the row and column counts, so the
        // rows are dropped separately before the new column count is set.
        list->clear();
        list->setRowCount(0);
        list->setColumnCount(static_cast<int>(columns.size()));
        for (int column = 0; column < static_cast<int>(columns.size()); ++column) {
            const ListColumn& title = columns[static_cast<std::size_t>(column)];
            auto* header = new QTableWidgetItem(FromUtf8(title.title));
            header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            list->setHorizontalHeaderItem(column, header);
            // The page's width is set first; WidenToContents can only enlarge it, for a title
            // longer than that width.
            list->setColumnWidth(column, title.width);
            WidenToContents(*list, column);
        }
    });
}

void WidgetPageHost::DeleteAllRows(int controlId) {
    OnPageThread([this, controlId] {
        if (auto* list = FindControl<QTableWidget>(m_Page, controlId))
            list->setRowCount(0);
    });
}

void WidgetPageHost::InsertRow(int controlId, int row, const std::vector<std::string>& cells) {
    OnPageThread([this, controlId, row, &cells] {
        auto* list = FindControl<QTableWidget>(m_Page, controlId);
        if (list == nullptr)
            return;
        // A row beyond either end is clamped: with 4 rows, -1 inserts at 0 and 9 appends at 4.
        const int at = std::clamp(row, 0, list->rowCount());
        list->insertRow(at);
        // Cells beyond the column count are dropped; a shorter vector leaves the rest of the row
        // without items.
        const int columns = std::min(static_cast<int>(cells.size()), list->columnCount());
        for (int column = 0; column < columns; ++column) {
            list->setItem(at, column, NewCell(cells[static_cast<std::size_t>(column)]));
            // Each filled column is rechecked, so a long cell widens its column at once.
            WidenToContents(*list, column);
        }
    });
}

int WidgetPageHost::RowCount(int controlId) {
    return OnPageThread([this, controlId] {
        auto* list = FindControl<QTableWidget>(m_Page, controlId);
        return list != nullptr ? list->rowCount() : 0;
    });
}

std::string WidgetPageHost::GetCellText(int controlId, int row, int column) {
    return OnPageThread([this, controlId, row, column] {
        auto* list = FindControl<QTableWidget>(m_Page, controlId);
        const QTableWidgetItem* cell = list != nullptr ? list->item(row, column) : nullptr;
        return cell != nullptr ? cell->text().toStdString() : std::string();
    });
}

void WidgetPageHost::SetCellText(int controlId, int row, int column, const std::string& text) {
    OnPageThread([this, controlId, row, column, &text] {
        auto* list = FindControl<QTableWidget>(m_Page, controlId);
        // Positions outside the table are ignored rather than adding rows or columns.
        if (list == nullptr || row < 0 || row >= list->rowCount() || column < 0 || column >= list->columnCount())
            return;
        // An existing cell keeps its flags and only its text changes; a missing one gets a new
        // cell.
        if (QTableWidgetItem* cell = list->item(row, column))
            cell->setText(FromUtf8(text));
        else
            list->setItem(row, column, NewCell(text));
        WidenToContents(*list, column);
    });
}

void WidgetPageHost::CloseDialog() {
    OnPageThread([this] {
        // Only a page that is itself a QDialog closes, through accept; on any other page the call
        // does nothing.
        if (auto* dialog = qobject_cast<QDialog*>(m_Page.data()))
            dialog->accept();
    });
}

void WidgetPageHost::ShowControl(int controlId, bool isVisible) {
    OnPageThread([this, controlId, isVisible] {
        if (QWidget* control = FindControl(m_Page, controlId))
            control->setVisible(isVisible);
    });
}

namespace {

// A picture control is a label showing a pixmap (centred), or an image
// button (whose picture under the pointer stays).
void ShowPixmap(QWidget* page, int controlId, const QPixmap& picture) {
    if (auto* button = FindControl<ImageButton>(page, controlId)) {
        button->SetPicture(picture);
    } else if (auto* label = FindControl<QLabel>(page, controlId)) {
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(picture);
    }
}

}  // namespace

void WidgetPageHost::SetPicture(int controlId, int bitmapId) {
    OnPageThread([this, controlId, bitmapId] {
        ShowPixmap(m_Page, controlId, Resources::Instance().Picture(bitmapId));
    });
}

void WidgetPageHost::SetPictureFile(int controlId, const std::string& fileName) {
    OnPageThread([this, controlId, &fileName] {
        // Only a plain name of the image folder: a name with a folder part
        // reads nothing.
        const QString name = FromUtf8(fileName);
        // For example "card.png" is read from the image folder, while "x/card.png", "a\b.png" or
        // an empty name leave the control as it is.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            return;
        ShowPixmap(m_Page, controlId, QPixmap(ImageFolder() + QLatin1Char('/') + name));
    });
}

void WidgetPageHost::SetButtonImages(int controlId, int normalBitmapId, int hoverBitmapId) {
    OnPageThread([this, controlId, normalBitmapId, hoverBitmapId] {
        if (auto* button = FindControl<ImageButton>(m_Page, controlId))
            button->SetPictures(Resources::Instance().Picture(normalBitmapId),
                                Resources::Instance().Picture(hoverBitmapId));
    });
}

void WidgetPageHost::SetToolTip(int controlId, const std::string& markup) {
    OnPageThread([this, controlId, &markup] {
        QWidget* control = FindControl(m_Page, controlId);
        if (control == nullptr)
            return;
        // The control's own style sheet is replaced by the tips' one; an empty markup clears both
        // the style sheet and the tooltip.
        control->setStyleSheet(markup.empty() ? QString() : RichTipStyleSheet());
        control->setToolTip(markup.empty() ? QString() : RichTipToHtml(markup));
    });
}

void WidgetPageHost::RedrawPage() {
    OnPageThread([this] {
        if (m_Page != nullptr)
            m_Page->update();
    });
}

void WidgetPageHost::RedrawArea(int left, int top, int right, int bottom) {
    OnPageThread([this, left, top, right, bottom] {
        // Right and bottom are exclusive: left 10 and right 20 give pixels 10 to 19, ten wide. An
        // empty or inverted area redraws nothing.
        if (m_Page != nullptr && right > left && bottom > top)
            m_Page->update(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    });
}

void WidgetPageHost::StartTimer(int timerId, int intervalMs) {
    OnPageThread([this, timerId, intervalMs] {
        if (m_Page == nullptr)
            return;
        // The reference into the map creates a null entry on first use, so each id gets one timer
        // and later starts only restart it with the new interval.
        QTimer*& timer = m_Timers[timerId];
        if (timer == nullptr) {
            // Parented to the page, the timer goes with it; the tick reads m_TimerHandler each
            // time, so a handler set after the start still receives ticks.
            timer = new QTimer(m_Page.data());
            QObject::connect(timer, &QTimer::timeout, m_Page.data(), [this, timerId] {
                if (m_TimerHandler)
                    m_TimerHandler(timerId);
            });
        }
        // A negative interval becomes 0, a timer that fires each time the event loop has no
        // pending events.
        timer->start(std::max(intervalMs, 0));
    });
}

void WidgetPageHost::StopTimer(int timerId) {
    OnPageThread([this, timerId] {
        // Stopping an id never started does nothing; a stopped timer stays in the map for the next
        // StartTimer.
        if (const auto timer = m_Timers.find(timerId); timer != m_Timers.end())
            timer->second->stop();
    });
}

void WidgetPageHost::SetDialogTitle(const std::string& title) {
    OnPageThread([this, &title] {
        // The title goes to the top-level window that holds the page, not to the page widget.
        if (m_Page != nullptr)
            m_Page->window()->setWindowTitle(FromUtf8(title));
    });
}

bool WidgetPageHost::IsOperationRunning() {
    // The runner's busy flag is read on the page's thread even when the worker asks.
    return OnPageThread([this] { return m_Operations != nullptr && m_Operations->IsBusy(); });
}

}  // namespace tesso::ui
