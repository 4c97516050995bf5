// The four pages of the main window's page area. A page does its device
// work on the worker thread (RunWork) and shows the outcome on the window's
// thread (ShowWorkResult); the main window runs both, in that order, before
// it shows the page.
//
// Each page is built from its template and runs its page logic
// (network_view_widgets.h, configuration_page_widget.h,
// advanced_page_widget.h). A bare Page is an empty white page whose work is
// the scan it makes (CGlobleVariable::getDevicePtr).
#pragma once

#include <QWidget>

#include <functional>
#include <map>

#include "device_records.h"
#include "dialog_templates.h"
#include "navigation.h"
#include "page_host_widgets.h"

namespace tesso::ui {

// Keeps a device list that CGlobleVariable no longer points to. Lists are
// never freed while the program runs (a page may still hold a record of an
// older one); kept here they stay reachable, so a leak checker reports only
// real leaks. Null is ignored.
void KeepReplacedDeviceList(TESSO_DEVICE* list);

class Page : public QWidget {
    Q_OBJECT

public:
    Page(PageId id, QWidget* parent);

    PageId Id() const { return m_Id; }

    // The work of opening the page (run once, when the window opens).
    virtual void RunOpening();
    virtual void ShowOpening();
    // A page work of the navigation table.
    virtual void RunWork(PageWork work);
    virtual void ShowWorkResult(PageWork work);

protected:
    // A new scan into CGlobleVariable::pDevice (the previous list is kept,
    // as every holder of a list may still point into it).
    static void ScanIntoDeviceList();

private:
    PageId m_Id;
};

class OperationRunner;

// A page built from its template whose logic talks to its widgets through a
// WidgetPageHost. Enter and Escape do nothing on it: they never reach the
// main window, which would close on Escape.
class TemplatePage : public Page {
    Q_OBJECT

public:
    TemplatePage(PageId id, const DialogTemplate& pageTemplate, OperationRunner& operations, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Calls handler with the row a click on the report list listId hit (-1
    // for empty space), and with the current row when the user moves to a
    // row with the keyboard.
    void WireListClicks(int listId, std::function<void(int row)> handler);

    // A click on the button buttonId calls handler on the window's thread.
    void OnClick(int buttonId, std::function<void()> handler);
    // A click on the button buttonId runs handler, which reaches the
    // adapters, on the worker thread; the window ignores input meanwhile.
    void OnClickOnWorker(int buttonId, std::function<void()> handler);
    // Runs handler, which reaches the adapters, on the worker thread.
    void RunOnWorker(std::function<void()> handler);

    WidgetPageHost m_Host;

private:
    OperationRunner& m_Operations;
    std::map<QObject*, std::function<void(int row)>> m_ListClickHandlers;  // by list and by its viewport
};

// The page of that id, as the main window holds it.
Page* CreatePage(PageId id, OperationRunner& operations, QWidget* parent);

}  // namespace tesso::ui
