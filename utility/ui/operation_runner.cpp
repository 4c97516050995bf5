#include "operation_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

namespace tesso::ui {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

}  // namespace

OperationRunner::OperationRunner(QWidget* window, QObject* parent) : QObject(parent), m_Window(window) {
    m_Thread.setObjectName(QStringLiteral("device operations"));
    m_WorkerContext = new QObject;
    m_WorkerContext->moveToThread(&m_Thread);
    connect(&m_Thread, &QThread::finished, m_WorkerContext, &QObject::deleteLater);
    m_Thread.start();
}

OperationRunner::~OperationRunner() {
    // The operation running now ends on its own (every device operation has
    // a time-out); those still queued are dropped.
    m_Queue.clear();
    m_Thread.quit();
    m_Thread.wait();
    SetBusy(false);
}

void OperationRunner::Run(std::function<void()> work, std::function<void()> done) {
    m_Queue.push_back({std::move(work), std::move(done)});
    SetBusy(true);
    if (!m_Running)
        StartNext();
}

void OperationRunner::StartNext() {
    if (m_Queue.empty()) {
        SetBusy(false);
        emit idle();
        return;
    }
    m_Running = true;
    std::function<void()> work = m_Queue.front().work;
    // The completion is posted back to this object; the destructor waits for
    // the worker before the object goes, and a posted event of a destroyed
    // object is dropped with it.
    QMetaObject::invokeMethod(
        m_WorkerContext,
        [work, this] {
            if (work)
                work();
            QMetaObject::invokeMethod(this, [this] { Finish(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void OperationRunner::Finish() {
    Operation finished = std::move(m_Queue.front());
    m_Queue.pop_front();
    m_Running = false;
    if (finished.done)
        finished.done();
    StartNext();
}

void OperationRunner::WaitUntilIdle() {
    while (m_Busy)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void OperationRunner::SetBusy(bool busy) {
    if (busy == m_Busy)
        return;
    m_Busy = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
}

bool OperationRunner::eventFilter(QObject* watched, QEvent* event) {
    if (!m_Busy || m_Window == nullptr || !IsUserInput(event->type()) || !watched->isWidgetType())
        return false;
    // Only the window's own input: a message box opened meanwhile still
    // takes its OK.
    const QWidget* widget = static_cast<QWidget*>(watched);
    if (widget->window() != m_Window)
        return false;
    ++m_DiscardedInput;
    return true;
}

}  // namespace tesso::ui
