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

#include <string>
#include <vector>

#include "page_host.h"

namespace tesso::ui {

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

private:
    // Runs call on the page's thread and returns its result.
    template <typename Call>
    auto OnPageThread(Call call) -> decltype(call());

    QPointer<QWidget> m_Page;
};

// The bold "Tahoma" of height 13 pixels (weight 700) of the pages' buttons.
QFont PageButtonFont();

}  // namespace tesso::ui
