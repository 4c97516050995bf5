/*
 * Implements the pages' shared helpers: text conversion between the window's UTF-8 and the
 * records' code page nCodePage, captions and message boxes from the string table, site tests on a
 * record's type, and the keeping of replaced device lists. ScanDevices puts a fresh scan into
 * CGlobleVariable::pDevice through TReplacedLists, which holds the old list until the
 * TReplacedLists object is destroyed.
 */
#include "page_support.h"

#include <cstring>

#include "code_page.h"
#include "globle_variable.h"

namespace tesso {

std::string WindowText(std::string_view recordText) {
    return ConvertCodePageToUtf8(recordText, CGlobleVariable::nCodePage);
}

std::string RecordText(std::string_view windowText) {
    return ConvertUtf8ToCodePage(windowText, CGlobleVariable::nCodePage);
}

void SetCaptions(IPageHost& host, std::initializer_list<TCaption> captions) {
    for (const TCaption& caption : captions)
        host.SetControlText(caption.controlId, host.LoadString(caption.stringId) + (caption.isFieldLabel ? ":" : ""));
}

void ShowMessageLines(IPageHost& host, std::initializer_list<int> stringIds) {
    std::string text;
    for (const int id : stringIds) {
        // A line break goes only between strings, so two ids give "first\nsecond" with no trailing
        // break.
        if (!text.empty())
            text += "\n";
        text += host.LoadString(id);
    }
    host.ShowMessage(text);
}

bool IsLocalDevice(const TESSO_DEVICE& record) {
    // Only the first three characters are compared, so any site beginning with LOC counts as
    // local.
    return std::strncmp(record.szType, "LOC", 3) == 0;
}

bool IsRemoteDevice(const TESSO_DEVICE& record) {
    return std::strncmp(record.szType, "REM", 3) == 0;
}

std::string SiteText(IPageHost& host, const TESSO_DEVICE& record) {
    if (IsLocalDevice(record))
        return host.LoadString(strings::kLocal);
    if (IsRemoteDevice(record))
        return host.LoadString(strings::kRemote);
    return {};
}

TReplacedLists::~TReplacedLists() {
    for (TESSO_DEVICE* list : m_Lists)
        DeleteList(list);
}

void TReplacedLists::Replace(TESSO_DEVICE*& slot, TESSO_DEVICE* fresh) {
    TESSO_DEVICE* old = slot;
    slot = fresh;
    KeepIfReplaced(old, slot);
}

void TReplacedLists::KeepIfReplaced(TESSO_DEVICE* old, const TESSO_DEVICE* slot) {
    // A null list, or the list the slot still holds, is not kept, so the destructor never frees
    // the list in use.
    if (old != nullptr && old != slot)
        m_Lists.push_back(old);
}

void ScanDevices(TReplacedLists& replaced) {
    replaced.Replace(CGlobleVariable::pDevice, CGlobleVariable::getDevicePtr());
}

std::string AdapterName(std::string description) {
    // For example, "XAdapterYZ" becomes " Adapter Z"; a one-character description becomes a single
    // blank.
    if (!description.empty())
        description[0] = ' ';
    if (description.size() >= 2)
        description[description.size() - 2] = ' ';
    return description;
}

}  // namespace tesso
