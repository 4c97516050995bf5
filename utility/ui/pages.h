// The four pages of the main window's page area. A page does its device
// work on the worker thread (RunWork) and shows the outcome on the window's
// thread (ShowWorkResult); the main window runs both, in that order, before
// it shows the page.
//
// Until the pages' own controls exist, each page is an empty white page with
// its template id whose work is the scan it makes: the pages' opening and
// refresh all begin with one (CGlobleVariable::getDevicePtr); filling the
// list view's device box works on the current list only.
#pragma once

#include <QWidget>

#include "device_records.h"
#include "navigation.h"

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

}  // namespace tesso::ui
