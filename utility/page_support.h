// What the pages of the utility share: the string-table ids they show, the
// conversion between the records' narrow text and the window's text, the
// rows of a device list, and the keeping of the device lists a page
// replaced.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "device_records.h"
#include "page_host.h"

namespace tesso {

// String-table ids the pages load (the program's string table holds them in
// every language).
namespace strings {
inline constexpr int kSetSuccessful = 238;
inline constexpr int kSetFailed = 239;
inline constexpr int kSelectOneDevice = 240;
inline constexpr int kInvalidDakFormat = 241;
inline constexpr int kEnterNmk = 242;
inline constexpr int kPressScan = 244;
inline constexpr int kNmkTimeOut = 245;
inline constexpr int kAccessAsLocal = 246;
inline constexpr int kKeyInAllDaks = 247;
inline constexpr int kNmkFailedOn = 248;
inline constexpr int kProductTitle = 253;
inline constexpr int kMakerNoticeFirstLine = 254;
inline constexpr int kMakerNoticeSecondLine = 255;
inline constexpr int kUtilityVersion = 256;
inline constexpr int kReleased = 257;
inline constexpr int kLocal = 258;
inline constexpr int kRemote = 259;
inline constexpr int kAdapter = 260;
inline constexpr int kRefresh = 262;
inline constexpr int kSite = 263;
inline constexpr int kMacAddress = 264;
inline constexpr int kFirmwareVersion = 269;
inline constexpr int kSave = 273;
inline constexpr int kNetworkTopology = 274;
inline constexpr int kDakPassword = 275;
inline constexpr int kBackLabelNote = 276;
inline constexpr int kScan = 277;
inline constexpr int kWrite = 278;
inline constexpr int kNetworkName = 279;
inline constexpr int kSetNmkToThisDevice = 280;
inline constexpr int kSetNmkToAllDevices = 281;
inline constexpr int kPriority = 282;
inline constexpr int kLow = 283;
inline constexpr int kNormal = 284;
inline constexpr int kMedium = 285;
inline constexpr int kHigh = 286;
inline constexpr int kStandbyModeEnable = 287;
inline constexpr int kOn = 288;
inline constexpr int kOff = 289;
inline constexpr int kInvalidNmkFormat = 293;
}  // namespace strings

// A record's text (narrow, in CGlobleVariable::nCodePage) as the window shows
// it, and the window's text as the device operations take it.
std::string WindowText(std::string_view recordText);
std::string RecordText(std::string_view windowText);

// A control's caption: a string of the table, and ":" after it for the
// labels in front of a field.
struct TCaption {
    int controlId;
    int stringId;
    bool isFieldLabel = false;
};

// Gives every control its caption.
void SetCaptions(IPageHost& host, std::initializer_list<TCaption> captions);

// Shows the strings of ids in one message box, one to a line.
void ShowMessageLines(IPageHost& host, std::initializer_list<int> stringIds);

// True when the record's site begins with "LOC" or "REM".
bool IsLocalDevice(const TESSO_DEVICE& record);
bool IsRemoteDevice(const TESSO_DEVICE& record);

// "Local", "Remote" or, for a record of neither site, empty text.
std::string SiteText(IPageHost& host, const TESSO_DEVICE& record);

// Lists the records of list whose firmware is set in the report list
// listId, each inserted at the top: the list shows them in reverse order.
// cellsOf gives a record's cells after the site.
template <class CellsOf>
void InsertDeviceRows(IPageHost& host, int listId, const TESSO_DEVICE* list, CellsOf cellsOf) {
    for (const TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        if (IsUnsetText(record->szFirmware))
            continue;
        std::vector<std::string> cells{SiteText(host, *record)};
        for (std::string& cell : cellsOf(*record))
            cells.push_back(std::move(cell));
        host.InsertRow(listId, 0, cells);
    }
}

// The device lists a page took out of CGlobleVariable when it put a new one
// there. Another page may still walk a list it read earlier, so none is freed
// while the program runs; they go with the page, at the end of the run.
class TReplacedLists {
public:
    TReplacedLists() = default;
    ~TReplacedLists();
    TReplacedLists(const TReplacedLists&) = delete;
    TReplacedLists& operator=(const TReplacedLists&) = delete;

    // Puts fresh into slot and keeps the list it held (unless it is fresh).
    void Replace(TESSO_DEVICE*& slot, TESSO_DEVICE* fresh);
    // Keeps old, which slot held before a call that may have replaced it.
    void KeepIfReplaced(TESSO_DEVICE* old, const TESSO_DEVICE* slot);

private:
    std::vector<TESSO_DEVICE*> m_Lists;
};

// A busy cursor for the life of the object.
class TBusyCursor {
public:
    explicit TBusyCursor(IPageHost& host) : m_Host(host) { m_Host.ShowBusyCursor(true); }
    ~TBusyCursor() { m_Host.ShowBusyCursor(false); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    IPageHost& m_Host;
};

// The adapter name shown in the pages' adapter boxes: the description with
// its first and next-to-last characters blanked (those that exist).
std::string AdapterName(std::string description);

// The scan every page runs: CGlobleVariable::pDevice becomes the result of
// CGlobleVariable::getDevicePtr.
void ScanDevices(TReplacedLists& replaced);

}  // namespace tesso
