// Runs the device operations of one window on a worker thread, one at a
// time in the order they were asked for. Meanwhile the window shows the busy
// cursor, keeps painting, and the mouse and key input meant for it is
// discarded (so a click made during a scan does not act afterwards); the
// completion of each operation runs back on the window's thread.
//
// The device operations and CGlobleVariable are used by one thread at a
// time: the worker while an operation runs, the window's thread between
// operations (it takes no input then).
#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <deque>
#include <functional>

class QWidget;

namespace tesso::ui {

class OperationRunner : public QObject {
    Q_OBJECT

public:
    // window: the window whose input is discarded while an operation runs.
    explicit OperationRunner(QWidget* window, QObject* parent = nullptr);
    ~OperationRunner() override;

    // Queues work for the worker thread, then done for this thread.
    void Run(std::function<void()> work, std::function<void()> done = {});
    bool IsBusy() const { return m_Busy; }
    // Processes events until every queued operation has finished.
    void WaitUntilIdle();
    // Input events discarded so far.
    int DiscardedInputEvents() const { return m_DiscardedInput; }

signals:
    // The last queued operation has finished; the window takes input again.
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Operation {
        std::function<void()> work;
        std::function<void()> done;
    };
    void StartNext();
    void Finish();
    void SetBusy(bool busy);

    QPointer<QWidget> m_Window;
    QThread m_Thread;
    QObject* m_WorkerContext = nullptr;  // lives on m_Thread
    std::deque<Operation> m_Queue;
    bool m_Busy = false;
    bool m_Running = false;
    int m_DiscardedInput = 0;
};

}  // namespace tesso::ui
