// The advanced page (template 133): the traffic priority and the standby
// mode of each adapter of the power-line network, read from every adapter
// when the page opens and written for the selected adapter by the matching
// Save button. Also the About box (template 155).
//
// Like the configuration page, the page holds its state and runs its
// handlers; the widgets call them and show what the page asks of its
// IPageHost.
#pragma once

#include <functional>
#include <string>

#include "device_records.h"
#include "page_host.h"
#include "page_support.h"

class CPageAdvanced {
public:
    // Control ids, with the handler each event calls.
    static constexpr int kAdapterLabel = 1034;
    static constexpr int kAdapterText = 1102;
    static constexpr int kPriorityLabel = 1040;
    static constexpr int kPriorityBox = 1065;        // selection changed: OnCbnSelchangeComboPriority
    static constexpr int kSavePriorityButton = 1057; // click: OnBnClickedButtonSavePriority
    static constexpr int kDeviceList = 1062;         // click: OnClickListDevicePriority
    static constexpr int kStandbyLabel = 1041;
    static constexpr int kStandbyOnRadio = 1059;     // click: OnBnClickedRadioOn
    static constexpr int kStandbyOffRadio = 1060;    // click: OnBnClickedRadioOff
    static constexpr int kSaveStandbyButton = 1058;  // click: OnBnClickedButtonSaveStandby
    static constexpr int kRefreshButton = 1026;      // click: OnBnClickedButtonRefresh

    static constexpr int kSiteColumn = 0;
    static constexpr int kMacColumn = 1;

    // The priority box's entries from the top: High, Medium, Normal, Low.
    // The entry at position p stands for the priority value 3 - p.
    static int PriorityOfEntry(int position);
    static int EntryOfPriority(int priority);

    // The host must outlive the page.
    explicit CPageAdvanced(IPageHost& host);

    // Opening the page, run again by Refresh: captions, the adapter's name,
    // the priority box, a scan, a read of every adapter's settings and the
    // device list.
    void OnInitDialog();
    // row: the row the click hit, or -1 for empty space.
    void OnClickListDevicePriority(int row);
    void OnCbnSelchangeComboPriority();
    void OnBnClickedButtonSavePriority();
    void OnBnClickedButtonSaveStandby();
    void OnBnClickedRadioOn();
    void OnBnClickedRadioOff();
    void OnBnClickedButtonRefresh();

    const std::string& SelectedMac() const { return m_SelectedMac; }
    // The PRIORITY_MODEL value Save sends.
    int Priority() const { return m_Priority; }
    // The STANDBY_MODEL value Save sends.
    STANDBY_MODEL StandbyChoice() const { return m_StandbyChoice; }
    const std::string& Chip() const { return m_Chip; }

private:
    void SaveSetting(const std::function<int(const char* mac)>& write);

    IPageHost& m_Host;
    tesso::TReplacedLists m_ReplacedLists;
    std::string m_SelectedMac;
    int m_Priority = TESSO_PRIORITY_NORMAL;
    int m_Standby = TESSO_STANDBY_ON;
    STANDBY_MODEL m_StandbyChoice = TESSO_STANDBY_ON;
    std::string m_Chip;  // of the selected adapter, at most 7 characters
};

// The About box: the product title, the maker's notice, the utility's
// version and its release date; its close button ends it.
class CPageAbout {
public:
    static constexpr int kTitleLabel = 1008;
    static constexpr int kNoticeLabel = 1009;
    static constexpr int kVersionLabel = 1010;
    static constexpr int kVersionText = 1024;
    static constexpr int kReleasedLabel = 1011;
    static constexpr int kReleasedText = 1025;
    static constexpr int kCloseButton = 1022;  // click: OnBnClickedAboutCancel

    static constexpr const char* kVersion = "7.0.4.15.0921";
    static constexpr const char* kReleaseDate = "Sep 21 2015";

    explicit CPageAbout(IPageHost& host);

    void OnInitDialog();
    void OnBnClickedAboutCancel();

private:
    IPageHost& m_Host;
};
