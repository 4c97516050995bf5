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

    // The network views and the information panes. Each has an empty default,
    // so a host that shows none of these pages need not provide it.

    // Shows or hides any control.
    virtual void ShowControl(int /*controlId*/, bool /*isVisible*/) {}
    // A picture control (or the image of a button): a bitmap of the program's
    // resources by its id, or an image file of the installation's "image"
    // folder by its name ("remote_bg_green.bmp"). A junction piece shows its
    // bitmap centred.
    virtual void SetPicture(int /*controlId*/, int /*bitmapId*/) {}
    virtual void SetPictureFile(int /*controlId*/, const std::string& /*fileName*/) {}
    // The images of a button: normal, and when the pointer is over it or it
    // is disabled.
    virtual void SetButtonImages(int /*controlId*/, int /*normalBitmapId*/, int /*hoverBitmapId*/) {}
    // The rich tooltip of a control, in the tips' markup (see rich_tooltip.h);
    // an empty text removes it.
    virtual void SetToolTip(int /*controlId*/, const std::string& /*markup*/) {}
    // Redraws the whole page, or erases and redraws one area of it (page
    // pixels, right and bottom exclusive).
    virtual void RedrawPage() {}
    virtual void RedrawArea(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {}
    // Timers of a dialog: timerId fires every intervalMs until stopped, each
    // time calling the dialog's OnTimer(timerId) on the window's thread.
    virtual void StartTimer(int /*timerId*/, int /*intervalMs*/) {}
    virtual void StopTimer(int /*timerId*/) {}
    // A chart picture: a copy of the bitmap backgroundId with a solid line of
    // widthPixels in colour (0xRRGGBB) through the points (pixels of the
    // bitmap, clipped to it), drawn at the picture's top-left corner.
    struct ChartPoint {
        int x;
        int y;
        bool operator==(const ChartPoint&) const = default;
    };
    virtual void DrawChart(int /*controlId*/, int /*backgroundId*/, unsigned /*colour*/, int /*widthPixels*/,
                           const std::vector<ChartPoint>& /*points*/) {}
    // The title of the dialog the page is.
    virtual void SetDialogTitle(const std::string& /*title*/) {}
    // True while a device operation the host started for another handler is
    // still running; a timer tick that falls then is skipped, so that no two
    // operations reach the adapters at once.
    virtual bool IsOperationRunning() { return false; }
    // Opens the information dialog of template templateId (140: the selected
    // adapter, 141: remote slot slot) modally; returns once it is closed.
    virtual void RunInformationDialog(int /*templateId*/, int /*slot*/) {}
};
