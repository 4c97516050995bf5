// The page logic's host over the widgets of a page built from a template:
// controls found by their ids, texts in UTF-8, list column widths in pixels
// of the window's background (the widths the logic gives were chosen for
// it).
//
// Handlers run on two threads: those that reach the adapters run on the
// window's worker (OperationRunner), the others on the window's thread.
// Every call made from another thread than the page's is carried out on the
// page's thread while the caller waits, so each call has taken effect when
// it returns, and a message box is modal on the window's thread (it still
// takes its OK while the window ignores input).
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "page_host.h"

class QTimer;

namespace tesso::ui {

class OperationRunner;

class WidgetPageHost : public IPageHost {
public:
    // page: the widget holding the controls; it must outlive the host's use.
    explicit WidgetPageHost(QWidget* page);

    std::string LoadString(int stringId) override;
    void ShowMessage(const std::string& text) override;
    void ShowBusyCursor(bool isBusy) override;
    void DiscardQueuedMouseInput() override;

    void EnableControl(int controlId, bool isEnabled) override;
    void SetControlText(int controlId, const std::string& text) override;
    std::string GetControlText(int controlId) override;
    void SetFocus(int controlId) override;
    void SetBoldFont(int controlId) override;

    void SetTextLimit(int controlId, int maxCharacters) override;
    void MoveCaretToEnd(int controlId) override;

    void SetCheck(int controlId, bool isChecked) override;
    bool IsChecked(int controlId) override;

    void ResetComboBox(int controlId) override;
    void AddComboItem(int controlId, const std::string& text) override;
    void SelectComboItem(int controlId, int position) override;
    int SelectedComboItem(int controlId) override;

    void SetListColumns(int controlId, const std::vector<ListColumn>& columns) override;
    void DeleteAllRows(int controlId) override;
    void InsertRow(int controlId, int row, const std::vector<std::string>& cells) override;
    int RowCount(int controlId) override;
    std::string GetCellText(int controlId, int row, int column) override;
    void SetCellText(int controlId, int row, int column, const std::string& text) override;

    void CloseDialog() override;

    void ShowControl(int controlId, bool isVisible) override;
    void SetPicture(int controlId, int bitmapId) override;
    void SetPictureFile(int controlId, const std::string& fileName) override;
    void SetButtonImages(int controlId, int normalBitmapId, int hoverBitmapId) override;
    void SetToolTip(int controlId, const std::string& markup) override;
    void RedrawPage() override;
    void RedrawArea(int left, int top, int right, int bottom) override;
    void StartTimer(int timerId, int intervalMs) override;
    void StopTimer(int timerId) override;
    bool IsOperationRunning() override;
    void SetDialogTitle(const std::string& title) override;

    // Who is called on each tick of a timer (the page's OnTimer).
    void SetTimerHandler(std::function<void(int timerId)> handler) { m_TimerHandler = std::move(handler); }
    // The runner whose busy state IsOperationRunning reports; none: false.
    void SetOperationRunner(const OperationRunner* operations) { m_Operations = operations; }

private:
    // Runs call on the page's thread and returns its result.
    template <typename Call>
    auto OnPageThread(Call call) -> decltype(call());

    QPointer<QWidget> m_Page;
    std::function<void(int timerId)> m_TimerHandler;
    const OperationRunner* m_Operations = nullptr;
    std::map<int, QTimer*> m_Timers;  // children of the page
};

// A rich tooltip's markup as the Qt rich text a tooltip shows: the tip's
// text pieces in their colour, size and weight, its line breaks and rules,
// every text escaped.
QString RichTipToHtml(const std::string& markup);
// The style sheet that gives a control's tooltip the tips' background and
// border.
QString RichTipStyleSheet();

// The bold "Tahoma" of height 13 pixels (weight 700) of the pages' buttons.
QFont PageButtonFont();

}  // namespace tesso::ui
