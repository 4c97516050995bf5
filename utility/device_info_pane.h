// The two information dialogs the icon view opens: the left one (template
// 140) shows the selected adapter, the right one (template 141) the adapter
// of one remote slot with its current rates and their charts, refreshed
// every 5 seconds. Both store the node name the user types in the adapter's
// record and in the device file; it is never sent to the adapter.
//
// Enter does nothing; Escape and the close button call OnCancel, which
// closes without saving.
#pragma once

#include <string>

#include "page_host.h"
#include "rate_chart.h"

class CPageNetworkInfoLeft {
public:
    static constexpr int kTemplate = 140;
    static constexpr int kNameLabel = 1029;
    static constexpr int kNameEdit = 1109;
    static constexpr int kSaveButton = 1119;  // click: OnBnClickedButtonSaveNameL
    static constexpr int kMacLabel = 1027;
    static constexpr int kMacText = 1108;
    static constexpr int kFirmwareLabel = 1028;
    static constexpr int kFirmwareText = 1107;

    // The host must outlive the dialog.
    explicit CPageNetworkInfoLeft(IPageHost& host);

    void OnInitDialog();
    // Fills the dialog for ItemMAC[nComboMACPos].
    void FlashInfo();
    void OnBnClickedButtonSaveNameL();
    void OnOK() {}
    void OnCancel();

    const std::string& Mac() const { return m_Mac; }

private:
    IPageHost& m_Host;
    std::string m_Mac;
};

class CPageNetworkInfoRight {
public:
    static constexpr int kTemplate = 141;
    static constexpr int kNameLabel = 1029;
    static constexpr int kNameEdit = 1117;
    static constexpr int kSaveButton = 1118;  // click: OnBnClickedButtonSaveNameR
    static constexpr int kMacLabel = 1027;
    static constexpr int kMacText = 1116;
    static constexpr int kFirmwareLabel = 1028;
    static constexpr int kFirmwareText = 1115;
    static constexpr int kTransmitLabel = 1031;
    static constexpr int kTransmitField = 1042;
    static constexpr int kTransmitUnit = 1033;
    static constexpr int kReceiveLabel = 1032;
    static constexpr int kReceiveField = 1043;
    static constexpr int kReceiveUnit = 1034;
    static constexpr int kTransmitChart = 1134;
    static constexpr int kReceiveChart = 1135;
    static constexpr int kScaleLabels[5] = {1136, 1137, 1138, 1139, 1140};  // top to bottom

    // Timer 0 fires once, 500 ms after opening; timer 1 every 5 s.
    static constexpr int kFirstTimer = 0;
    static constexpr int kFirstTimerMs = 500;
    static constexpr int kRepeatTimer = 1;
    static constexpr int kRepeatTimerMs = 5000;
    // The chart's grid (214 x 143 pixels) and its pen.
    static constexpr int kChartBitmap = 191;
    static constexpr unsigned kChartColour = 0x00FF00;
    static constexpr int kChartPenPixels = 3;

    // The host must outlive the dialog.
    explicit CPageNetworkInfoRight(IPageHost& host);

    void OnInitDialog();
    // Fills the dialog for remote slot slot (1 to 8) as the icon view numbers
    // its slots; a slot without a record leaves the MAC text empty.
    void FlashInfo(int slot);
    void OnTimer(int timerId);
    void DrawRateStatus();
    void DrawRateChart();
    void OnBnClickedButtonSaveNameR();
    void OnOK() {}
    void OnCancel();

    const std::string& Mac() const { return m_Mac; }
    const std::string& Chip() const { return m_Chip; }
    int FullScale() const { return m_FullScale; }
    const tesso::TRateHistory& History() const { return m_History; }

private:
    IPageHost& m_Host;
    std::string m_Mac;
    std::string m_Chip;
    int m_FullScale = 400;
    int m_TxRate = 0;
    int m_RxRate = 0;
    tesso::TRateHistory m_History;
    bool m_IsTickRunning = false;
};
