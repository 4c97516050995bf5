// What a page of the utility asks of the window it sits in. The page logic
// (CPageConfiguration, CPageAdvanced, CPageAbout) holds the page's state and
// runs its handlers; the window's widgets implement this interface, so the
// logic never sees a toolkit type and is tested with a recording host.
//
// Controls are named by their template ids (1046 is the configuration page's
// Scan button). Texts are UTF-8 in both directions. A page calls its host
// only from the thread that runs the handler, one call at a time, and each
// call has taken effect when it returns: a host that runs handlers on a
// worker thread forwards every call to the window's thread and waits for it
// (ShowMessage until the user closed the box).
#pragma once

#include <string>
#include <vector>

class IPageHost {
public:
    virtual ~IPageHost() = default;

    // The text of a string-table id in the resources in use; empty for an id
    // the table does not hold.
    virtual std::string LoadString(int stringId) = 0;

    // A modal message box with the application's title as caption, text
    // (lines separated by "\n") and one OK button; returns once it is closed.
    virtual void ShowMessage(const std::string& text) = 0;

    // The busy cursor over the window, on or off.
    virtual void ShowBusyCursor(bool isBusy) = 0;

    // Drops the mouse input that reached the window while a handler ran, so
    // that clicks made during a scan do nothing.
    virtual void DiscardQueuedMouseInput() = 0;

    // Any control: enabled state, caption or content, keyboard focus, and the
    // bold "Tahoma" font of height 13 (weight 700) of the page's buttons.
    virtual void EnableControl(int controlId, bool isEnabled) = 0;
    // Sets the caption of a button or label, or the content of an edit field.
    // It never runs the page's change handlers: those are for the user's
    // edits only (typing, pasting, deleting).
    virtual void SetControlText(int controlId, const std::string& text) = 0;
    virtual std::string GetControlText(int controlId) = 0;
    virtual void SetFocus(int controlId) = 0;
    virtual void SetBoldFont(int controlId) = 0;

    // Edit fields: the most characters the user may enter, and the caret put
    // after the last character (scrolled into view).
    virtual void SetTextLimit(int controlId, int maxCharacters) = 0;
    virtual void MoveCaretToEnd(int controlId) = 0;

    // Radio buttons. SetCheck never runs the page's click handlers.
    virtual void SetCheck(int controlId, bool isChecked) = 0;
    virtual bool IsChecked(int controlId) = 0;

    // Drop-down lists. Positions count from 0; -1 is no selection. Selecting
    // never runs the page's selection handler.
    virtual void ResetComboBox(int controlId) = 0;
    virtual void AddComboItem(int controlId, const std::string& text) = 0;
    virtual void SelectComboItem(int controlId, int position) = 0;
    virtual int SelectedComboItem(int controlId) = 0;

    // Report lists: single selection kept visible, grid lines, full-row
    // selection, left-aligned columns. SetListColumns removes every row and
    // column and inserts the columns given (width in dialog units). Rows and
    // columns count from 0; a cell outside the list reads as empty text and
    // is not written.
    struct ListColumn {
        std::string title;
        int width;
    };
    virtual void SetListColumns(int controlId, const std::vector<ListColumn>& columns) = 0;
    virtual void DeleteAllRows(int controlId) = 0;
    // Inserts a row before position row (0 puts it at the top), its cells
    // from the first column on.
    virtual void InsertRow(int controlId, int row, const std::vector<std::string>& cells) = 0;
    virtual int RowCount(int controlId) = 0;
    virtual std::string GetCellText(int controlId, int row, int column) = 0;
    virtual void SetCellText(int controlId, int row, int column, const std::string& text) = 0;

    // Dialogs: closes the modal dialog the page is (the About box).
    virtual void CloseDialog() = 0;
};
