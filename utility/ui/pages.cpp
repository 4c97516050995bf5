#include "pages.h"

#include <QPalette>

#include "globle_variable.h"

#include <mutex>
#include <vector>

namespace tesso::ui {

void KeepReplacedDeviceList(TESSO_DEVICE* list) {
    // Called from the worker and from the window's thread.
    static std::mutex guard;
    static std::vector<TESSO_DEVICE*>* kept = new std::vector<TESSO_DEVICE*>;
    if (list == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(guard);
    kept->push_back(list);
}

Page::Page(PageId id, QWidget* parent) : QWidget(parent), m_Id(id) {
    setObjectName(QString::number(static_cast<int>(id)));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void Page::ScanIntoDeviceList() {
    KeepReplacedDeviceList(CGlobleVariable::pDevice);
    CGlobleVariable::pDevice = CGlobleVariable::getDevicePtr();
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
    if (IsScanningWork(work))
        ScanIntoDeviceList();
}

void Page::ShowWorkResult(PageWork) {}

}  // namespace tesso::ui
