// The icon view (template 130): the selected adapter at the left with a
// selector of its neighbours, and up to eight remote adapters on a bus line,
// each coloured by the rate of its link to the selected one and carrying a
// tip with its MAC and rates. The selected device (nComboMACPos) is the list
// view's too.
#pragma once

#include <array>

#include "page_host.h"
#include "page_support.h"

class CPageNetworkIconUI {
public:
    static constexpr int kTemplate = 130;
    static constexpr int kAdapterBox = 1138;      // selection changed: OnCbnSelchangeComboNic2
    static constexpr int kRefreshButton = 1026;   // click: OnClickedButtonRefresh
    static constexpr int kSelectedPicture = 1100;
    static constexpr int kSelectedInfo = 1039;    // click: OnBnClickedButtonInfoL1
    static constexpr int kUpArrow = 1101;         // click: OnBnClickedButtonUp
    static constexpr int kDownArrow = 1102;       // click: OnBnClickedButtonDown
    static constexpr int kPreviousLabel = 1130;   // click: OnStnClickedNodeNameL1
    static constexpr int kSelectedLabel = 1129;
    static constexpr int kNextLabel = 1131;       // click: OnStnClickedNodeNameL2
    static constexpr int kNextButOneLabel = 1132; // click: OnStnClickedNodeNameL3
    static constexpr int kPreviousMarker = 1133;  // click: OnBnClickedButtonR1
    static constexpr int kNextMarker = 1134;      // click: OnBnClickedButtonR2
    static constexpr int kNextButOneMarker = 1135; // click: OnBnClickedButtonR3
    static constexpr std::array<int, 3> kRowBackgrounds{1088, 1089, 1090};

    // Remote slots 1 to 8 (1 to 4 in the upper row): picture, Info button
    // (click: OnBnClickedButtonInfoR1 to R8), vertical line piece, label.
    static constexpr std::array<int, 8> kSlotPictures{1070, 1072, 1073, 1075, 1077, 1078, 1079, 1080};
    static constexpr std::array<int, 8> kSlotInfoButtons{1038, 1031, 1032, 1033, 1034, 1035, 1036, 1037};
    static constexpr std::array<int, 8> kSlotPieces{1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099};
    static constexpr std::array<int, 8> kSlotLabels{1121, 1122, 1123, 1124, 1125, 1126, 1127, 1128};
    static constexpr std::array<int, 7> kBusPieces{1081, 1082, 1083, 1084, 1085, 1086, 1087};
    static constexpr std::array<int, 4> kJunctions{1104, 1105, 1106, 1107};

    // Bitmaps of the buttons: normal, and under the pointer or disabled.
    static constexpr int kMarkerBitmap = 205;
    static constexpr int kMarkerHoverBitmap = 212;
    static constexpr int kUpBitmap = 181;
    static constexpr int kUpHoverBitmap = 215;
    static constexpr int kDownBitmap = 182;
    static constexpr int kDownHoverBitmap = 214;
    static constexpr int kInfoBitmap = 224;
    static constexpr int kInfoHoverBitmap = 223;

    // The host must outlive the page.
    explicit CPageNetworkIconUI(IPageHost& host);

    void OnInitDialog();
    // Fills the adapter box comboId with the computer's Ethernet adapters (at
    // most 9) and selects the first with a local power-line adapter.
    void InitCombo(int comboId);
    // scan 1: scan the network first; 0: redraw from pDevice.
    void OnBnClickedButtonRefresh(int scan);
    void OnClickedButtonRefresh();
    void OnBnClickedButtonUp();
    void OnBnClickedButtonDown();
    void OnBnClickedButtonR1();
    void OnBnClickedButtonR2();
    void OnBnClickedButtonR3();
    void OnStnClickedNodeNameL1();
    void OnStnClickedNodeNameL2();
    void OnStnClickedNodeNameL3();
    // slot: 1 to 8.
    void OnBnClickedButtonInfoR(int slot);
    void OnBnClickedButtonInfoL1();
    void OnCbnSelchangeComboNic2();
    // The pointer at (x, y) in page pixels.
    void OnMouseMove(int x, int y);

private:
    void HideAll();
    void ShowLayout();
    void AddInfoTip();
    void ShowSelector();
    void ShowSelectedPicture();
    void ShowSlots();
    // Moves the selection by step when the new position is an adapter's;
    // false (and nothing done) otherwise.
    bool MoveSelection(int step);
    void MoveByArrow(int step, int arrowId);
    void MoveByMarker(int step, int focusId);

    IPageHost& m_Host;
    tesso::TReplacedLists m_ReplacedLists;
    int m_HoveredRow = -1;  // selector row under the pointer, -1 for none
};
