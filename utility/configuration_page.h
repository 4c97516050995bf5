// The configuration page (template 132): the adapters of the power-line
// network found through the selected Ethernet adapter, the device (DAK)
// password the user stores for each remote adapter, and the network name
// (NMK) written to one adapter or to the whole network.
//
// The page holds its state and runs its handlers; the widgets call a handler
// for each event (see the table at the ids) and show what the page asks of
// its IPageHost. The page reaches the adapters only through the device
// operations and keeps the device list in CGlobleVariable.
#pragma once

#include <array>
#include <string>

#include "page_host.h"
#include "page_support.h"

class CPageConfiguration {
public:
    // Control ids, with the handler each event calls.
    static constexpr int kTitleLabel = 1036;
    static constexpr int kAdapterBox = 1066;       // always disabled
    static constexpr int kDeviceList = 1061;       // click: OnClickListDevice
    static constexpr int kScanButton = 1046;       // click: OnBnClickedButtonScan
    static constexpr int kDakLabel = 1037;
    static constexpr int kDak1Field = 1068;        // text changed: OnChangeEditDak1
    static constexpr int kDak2Field = 1069;        // text changed: OnChangeEditDak2
    static constexpr int kDak3Field = 1071;        // text changed: OnChangeEditDak3
    static constexpr int kDak4Field = 1074;        // text changed: OnEnChangeEditDak4
    static constexpr int kSaveButton = 1051;       // click: OnBnClickedButtonSaveDak
    static constexpr int kHintLabel = 1038;
    static constexpr int kNmkLabel = 1039;
    static constexpr int kNmkField = 1076;
    static constexpr int kWriteButton = 1052;      // click: OnBnClickedButtonWriteNmk
    static constexpr int kThisDeviceRadio = 1055;  // click: OnBnClickedRadioThisDevice
    static constexpr int kAllDevicesRadio = 1056;  // click: OnBnClickedRadioAllDevice
    static constexpr int kBulletPicture = 1120;

    // Device list columns.
    static constexpr int kSiteColumn = 0;
    static constexpr int kMacColumn = 1;
    static constexpr int kFirmwareColumn = 2;
    static constexpr int kDakColumn = 3;

    static constexpr int kDakGroupCharacters = 4;
    // Four groups of four letters joined by "-".
    static constexpr std::size_t kDakCharacters = 19;
    static constexpr int kNmkFieldCharacters = 20;
    static constexpr std::size_t kShortestNmk = 8;
    static constexpr std::size_t kLongestNmk = 64;

    // The host must outlive the page.
    explicit CPageConfiguration(IPageHost& host);

    // Opening the page: captions, limits, the adapter box, the columns, a
    // scan and the device list.
    void OnInitDialog();
    // Fills the adapter box comboId with the computer's Ethernet adapters
    // (at most 9) and selects CGlobleVariable::nComboNicPos.
    void InitCombo(int comboId);

    void OnBnClickedButtonScan();
    // row: the row the click hit, or -1 for empty space.
    void OnClickListDevice(int row);
    void OnChangeEditDak1();
    void OnChangeEditDak2();
    void OnChangeEditDak3();
    void OnEnChangeEditDak4();
    void OnBnClickedButtonSaveDak();
    void OnBnClickedButtonWriteNmk();
    void OnBnClickedRadioThisDevice();
    void OnBnClickedRadioAllDevice();

    const std::string& SelectedMac() const { return m_SelectedMac; }
    const std::string& SelectedDak() const { return m_SelectedDak; }
    bool IsLocalSelected() const { return m_IsLocalSelected; }
    // 0: this device, 1: all devices (the radio handlers set it; Write reads
    // the radio buttons themselves).
    int RadioChoice() const { return m_RadioChoice; }

private:
    static constexpr std::array<int, 4> kDakFields{kDak1Field, kDak2Field, kDak3Field, kDak4Field};

    void ScanNetwork();
    void FillDeviceList();
    void ClearDakFields(bool isEnabled);
    void ApplyDakRule(std::size_t field);
    void SaveDakOfSelectedDevice(const std::string& dak);
    void WriteNmkToThisDevice(const std::string& nmk);
    void WriteNmkToAllDevices(const std::string& nmk);

    IPageHost& m_Host;
    tesso::TReplacedLists m_ReplacedLists;
    std::string m_SelectedMac;
    std::string m_SelectedDak;
    bool m_IsLocalSelected = false;
    std::string m_Nmk;
    int m_RadioChoice = 0;
};
