/*
 * Gives the main window's pages their shared behaviour: a white background, a device scan as the
 * default opening and scanning work, and template pages that route button clicks and report-list
 * clicks to handlers. A scan swaps CGlobleVariable::pDevice for a fresh list and hands the old one
 * to KeepReplacedDeviceList, so records older pages still point at remain valid. TemplatePage
 * builds its widgets from a template, then gives its host the OperationRunner, which takes
 * handlers that must run on the worker thread. CreatePage picks the concrete page for an id.
 */
#include "pages.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>
#include <QPalette>

#include "advanced_page_widget.h"
#include "configuration_page_widget.h"
#include "dialog_builder.h"
#include "globle_variable.h"
#include "network_view_widgets.h"
#include "operation_runner.h"

#include <mutex>
#include <vector>

namespace tesso::ui {

void KeepReplacedDeviceList(TESSO_DEVICE* list) {
    // Called from the worker and from the window's thread.
    static std::mutex guard;
    // Allocated once and never freed, so the lists it holds stay reachable until the program ends.
    static std::vector<TESSO_DEVICE*>* kept = new std::vector<TESSO_DEVICE*>;
    if (list == nullptr)
        return;
    // The lock is taken only for the push, because the worker and the window's thread can both
    // append.
    const std::lock_guard<std::mutex> lock(guard);
    kept->push_back(list);
}

Page::Page(PageId id, QWidget* parent) : QWidget(parent), m_Id(id) {
    // The object name is the numeric page id.
    setObjectName(QString::number(static_cast<int>(id)));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void Page::ScanIntoDeviceList() {
    // The old list must be kept before the pointer is overwritten, or the last reference to it is
    // lost.
    KeepReplacedDeviceList(CGlobleVariable::pDevice);
    CGlobleVariable::pDevice = CGlobleVariable::getDevicePtr();
    // Counts the records by following pNext. Three linked records give nTotalDevice 3, and a null
    // list gives 0.
    int count = 0;
    for (const TESSO_DEVICE* record = CGlobleVariable::pDevice; record != nullptr; record = record->pNext)
        ++count;
    CGlobleVariable::nTotalDevice = count;
}

void Page::RunOpening() {
    ScanIntoDeviceList();
}

void Page::ShowOpening() {}

void Page::RunWork(PageWork work) {
    // Only work that IsScanningWork accepts rescans; the other kinds of work do nothing on a bare
    // Page.
    if (IsScanningWork(work))
        ScanIntoDeviceList();
}

void Page::ShowWorkResult(PageWork) {}

TemplatePage::TemplatePage(PageId id, const DialogTemplate& pageTemplate, OperationRunner& operations,
                           QWidget* parent)
    : Page(id, parent), m_Host(this), m_Operations(operations) {
    // The widgets must exist before the host gets the runner.
    BuildFromTemplate(this, pageTemplate);
    m_Host.SetOperationRunner(&operations);
}

void TemplatePage::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // An accepted key is not passed on to the parent widget.
        event->accept();
        return;
    default:
        Page::keyPressEvent(event);
    }
}

void TemplatePage::WireListClicks(int listId, std::function<void(int row)> handler) {
    auto* list = FindControl<QTableWidget>(this, listId);
    list->installEventFilter(this);
    list->viewport()->installEventFilter(this);
    // The handler is copied for the table and then moved for its viewport; reversing the order
    // would leave the table's handler empty.
    m_ListClickHandlers[list] = handler;
    m_ListClickHandlers[list->viewport()] = std::move(handler);
}

bool TemplatePage::eventFilter(QObject* watched, QEvent* event) {
    const auto handler = m_ListClickHandlers.find(watched);
    if (handler == m_ListClickHandlers.end())
        return Page::eventFilter(watched, event);
    // Mouse releases come through the viewport, whose parent is the table. The same event watched
    // on the table itself finds no parent table and is ignored. A click on empty space gives an
    // invalid index, so the row is -1.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* click = static_cast<QMouseEvent*>(event);
        auto* list = qobject_cast<QTableWidget*>(watched->parent());
        if (list != nullptr && click->button() == Qt::LeftButton)
            handler->second(list->indexAt(click->position().toPoint()).row());
    } else if (event->type() == QEvent::KeyRelease) {
        // Keys that move to a row or pick it, as a click would.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            // Key releases reach the table itself, not its viewport. No row is reported while
            // nothing is current.
            if (auto* list = qobject_cast<QTableWidget*>(watched); list != nullptr && list->currentRow() >= 0)
                handler->second(list->currentRow());
            break;
        default:
            break;
        }
    }
    // The event always goes on, so the table still moves its selection normally.
    return false;
}

void TemplatePage::OnClick(int buttonId, std::function<void()> handler) {
    // Because the page is the context object, the connection ends when the page is destroyed.
    connect(FindControl<QAbstractButton>(this, buttonId), &QAbstractButton::clicked, this,
            [handler = std::move(handler)] { handler(); });
}

void TemplatePage::OnClickOnWorker(int buttonId, std::function<void()> handler) {
    // The handler stays in the click lambda and is copied into each run, so every click can run it
    // again.
    OnClick(buttonId, [this, handler = std::move(handler)] { RunOnWorker(handler); });
}

void TemplatePage::RunOnWorker(std::function<void()> handler) {
    m_Operations.Run(std::move(handler));
}

Page* CreatePage(PageId id, OperationRunner& operations, QWidget* parent) {
    switch (id) {
    case PageId::Configuration:
        return new ConfigurationPage(operations, parent);
    case PageId::Advanced:
        return new AdvancedPage(operations, parent);
    case PageId::IconView:
        return new IconViewPage(operations, parent);
    case PageId::ListView:
        return new ListViewPage(operations, parent);
    }
    // Any id that none of the cases above handles gets a bare Page.
    return new Page(id, parent);
}

}  // namespace tesso::ui
