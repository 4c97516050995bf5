// The utility's windows as templates: every control with its id, kind and
// place in dialog units, as the program's layout fixes them. Plain data, so
// that the artwork generator draws the backgrounds to the same places the
// window puts its buttons.
#pragma once

#include <cmath>
#include <span>

namespace tesso::ui {

enum class ControlKind {
    ImageButton,
    PageArea,
    Label,
    PushButton,
    Edit,         // one line of text
    RadioButton,  // the radio buttons of one template form one group
    DropDownList,
    ReportList,   // rows and columns, grid lines, one whole row selected
    Bullet,       // the bullet picture (194)
    Dash,         // a "-" between two fields; no id of its own
    Picture,      // a bitmap, centred; the mouse goes through it to the page
};

// The id of controls that are never looked up (the framework's "static").
inline constexpr int kStaticId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    int x, y, width, height;  // dialog units
    int captionId;            // string id of the caption; 0 for none
    const char* accessibleName;  // for controls without a caption; nullptr otherwise
};

struct DialogTemplate {
    int id;
    int width, height;  // dialog units
    int titleId;        // string id of the title; 0 for none
    std::span<const ControlTemplate> controls;
};

// The main window is 374 x 232 dialog units over a 750 x 460 pixel
// background: one conversion for every template, so that the controls sit
// on the places the pictures draw for them.
inline constexpr int kMainWidthUnits = 374;
inline constexpr int kMainHeightUnits = 232;
inline constexpr int kBackgroundWidthPx = 750;
inline constexpr int kBackgroundHeightPx = 460;

inline int HorizontalUnitsToPixels(int units) {
    return static_cast<int>(std::lround(units * static_cast<double>(kBackgroundWidthPx) / kMainWidthUnits));
}
inline int VerticalUnitsToPixels(int units) {
    return static_cast<int>(std::lround(units * static_cast<double>(kBackgroundHeightPx) / kMainHeightUnits));
}

// Control ids of the main window.
inline constexpr int kPageAreaId = 1005;
inline constexpr int kAboutButtonId = 1015;
inline constexpr int kNetworkButtonId = 1018;
inline constexpr int kConfigurationButtonId = 1019;
inline constexpr int kAdvancedButtonId = 1020;
inline constexpr int kListButtonId = 1022;
inline constexpr int kIconButtonId = 1023;

inline constexpr ControlTemplate kMainControls[] = {
    {kPageAreaId, ControlKind::PageArea, 89, 79, 275, 130, 0, "Page area"},
    {kAboutButtonId, ControlKind::ImageButton, 355, 5, 16, 17, 0, "About"},
    {kNetworkButtonId, ControlKind::ImageButton, 113, 26, 53, 31, 0, "Network"},
    {kConfigurationButtonId, ControlKind::ImageButton, 166, 26, 52, 31, 0, "Configuration"},
    {kAdvancedButtonId, ControlKind::ImageButton, 218, 25, 53, 32, 0, "Advanced"},
    {kListButtonId, ControlKind::ImageButton, 338, 66, 28, 14, 0, "List"},
    {kIconButtonId, ControlKind::ImageButton, 314, 66, 26, 14, 0, "Icon"},
};
inline constexpr DialogTemplate kMainTemplate{102, kMainWidthUnits, kMainHeightUnits, 253, kMainControls};

// The About box.
inline constexpr int kAboutTitleId = 1008;
inline constexpr int kAboutNoticeId = 1009;
inline constexpr int kAboutVersionLabelId = 1010;
inline constexpr int kAboutVersionId = 1024;
inline constexpr int kAboutReleasedLabelId = 1011;
inline constexpr int kAboutReleasedId = 1025;
inline constexpr int kAboutCloseId = 1022;

inline constexpr ControlTemplate kAboutControls[] = {
    {kAboutTitleId, ControlKind::Label, 14, 38, 202, 12, 253, nullptr},
    {kAboutNoticeId, ControlKind::Label, 14, 52, 202, 30, 0, nullptr},
    {kAboutVersionLabelId, ControlKind::Label, 14, 86, 78, 9, 256, nullptr},
    {kAboutVersionId, ControlKind::Label, 96, 86, 80, 9, 0, nullptr},
    {kAboutReleasedLabelId, ControlKind::Label, 14, 98, 78, 9, 257, nullptr},
    {kAboutReleasedId, ControlKind::Label, 96, 98, 80, 9, 0, nullptr},
    {kAboutCloseId, ControlKind::ImageButton, 186, 112, 32, 12, 0, "Close"},
};
inline constexpr DialogTemplate kAboutTemplate{155, 230, 130, 252, kAboutControls};

// The pages of the page area (275 x 130 units, the page area's size).
inline constexpr int kPageWidthUnits = 275;
inline constexpr int kPageHeightUnits = 130;

// The configuration page: the device list across the page, the DAK
// password of the selected remote adapter under it, the network name at
// the bottom.
inline constexpr ControlTemplate kConfigurationControls[] = {
    {1120, ControlKind::Bullet, 4, 5, 5, 5, 0, "Bullet"},
    {1036, ControlKind::Label, 12, 3, 80, 10, 274, nullptr},
    {1066, ControlKind::DropDownList, 94, 2, 134, 13, 0, "Ethernet adapter"},
    {1046, ControlKind::PushButton, 232, 1, 39, 14, 277, nullptr},
    {1061, ControlKind::ReportList, 4, 17, 267, 58, 0, "Devices"},
    {1037, ControlKind::Label, 4, 79, 70, 10, 275, nullptr},
    {1068, ControlKind::Edit, 76, 78, 27, 12, 0, "DAK Password group 1"},
    {kStaticId, ControlKind::Dash, 103, 79, 6, 10, 0, "-"},
    {1069, ControlKind::Edit, 109, 78, 27, 12, 0, "DAK Password group 2"},
    {kStaticId, ControlKind::Dash, 136, 79, 6, 10, 0, "-"},
    {1071, ControlKind::Edit, 142, 78, 27, 12, 0, "DAK Password group 3"},
    {kStaticId, ControlKind::Dash, 169, 79, 6, 10, 0, "-"},
    {1074, ControlKind::Edit, 175, 78, 27, 12, 0, "DAK Password group 4"},
    {1051, ControlKind::PushButton, 209, 77, 50, 14, 273, nullptr},
    {1038, ControlKind::Label, 4, 92, 267, 15, 276, nullptr},
    {1039, ControlKind::Label, 4, 109, 70, 10, 279, nullptr},
    {1076, ControlKind::Edit, 76, 108, 126, 12, 0, "Network name(NMK)"},
    {1052, ControlKind::PushButton, 209, 107, 50, 14, 278, nullptr},
    {1055, ControlKind::RadioButton, 4, 121, 130, 9, 280, nullptr},
    {1056, ControlKind::RadioButton, 136, 121, 135, 9, 281, nullptr},
};
inline constexpr DialogTemplate kConfigurationTemplate{132, kPageWidthUnits, kPageHeightUnits, 0,
                                                       kConfigurationControls};

// The advanced page: the device list on the left, the priority and the
// standby mode of the selected adapter on the right.
inline constexpr ControlTemplate kAdvancedControls[] = {
    {1120, ControlKind::Bullet, 4, 5, 5, 5, 0, "Bullet"},
    {1034, ControlKind::Label, 12, 3, 44, 10, 260, nullptr},
    {1102, ControlKind::Label, 58, 3, 213, 10, 0, "Ethernet adapter in use"},
    {1062, ControlKind::ReportList, 4, 17, 134, 108, 0, "Devices"},
    {1121, ControlKind::Bullet, 146, 21, 5, 5, 0, "Bullet"},
    {1040, ControlKind::Label, 154, 19, 117, 10, 282, nullptr},
    {1065, ControlKind::DropDownList, 154, 32, 66, 13, 0, "Priority"},
    {1057, ControlKind::PushButton, 225, 31, 46, 14, 273, nullptr},
    {1122, ControlKind::Bullet, 146, 59, 5, 5, 0, "Bullet"},
    {1041, ControlKind::Label, 154, 57, 117, 10, 287, nullptr},
    {1059, ControlKind::RadioButton, 154, 71, 32, 10, 288, nullptr},
    {1060, ControlKind::RadioButton, 188, 71, 32, 10, 289, nullptr},
    {1058, ControlKind::PushButton, 225, 69, 46, 14, 273, nullptr},
    {1026, ControlKind::PushButton, 225, 111, 46, 14, 262, nullptr},
};
inline constexpr DialogTemplate kAdvancedTemplate{133, kPageWidthUnits, kPageHeightUnits, 0, kAdvancedControls};

// The icon view: the adapter box and Refresh at the top; at the left the
// selector, a column of the previous adapter's row, the selected adapter,
// the next two adapters' rows, between the up and down arrows (the rows
// cover the page pixels the view's hover test uses); at the right the bus
// line with up to four remote slots above it and four below, each a name
// over its picture (under it below the line) and Info on its line piece.
inline constexpr ControlTemplate kIconViewControls[] = {
    {1138, ControlKind::DropDownList, 5, 2, 150, 13, 0, "Ethernet adapter"},
    {1026, ControlKind::PushButton, 232, 1, 39, 14, 262, nullptr},
    {1101, ControlKind::ImageButton, 26, 19, 16, 8, 0, "Up"},
    {1088, ControlKind::Picture, 5, 28, 58, 15, 0, "Previous adapter row"},
    {1130, ControlKind::Label, 7, 30, 45, 11, 0, "Previous adapter"},
    {1133, ControlKind::ImageButton, 54, 31, 7, 7, 0, "Previous adapter marker"},
    {1100, ControlKind::Picture, 6, 43, 32, 22, 0, "Selected adapter picture"},
    {1039, ControlKind::ImageButton, 41, 50, 20, 8, 0, "Selected adapter information"},
    {1129, ControlKind::Label, 5, 64, 58, 7, 0, "Selected adapter"},
    {1089, ControlKind::Picture, 5, 71, 58, 20, 0, "Next adapter row"},
    {1131, ControlKind::Label, 7, 75, 45, 11, 0, "Next adapter"},
    {1134, ControlKind::ImageButton, 54, 77, 7, 7, 0, "Next adapter marker"},
    {1090, ControlKind::Picture, 5, 92, 58, 16, 0, "Next but one adapter row"},
    {1132, ControlKind::Label, 7, 94, 45, 11, 0, "Next but one adapter"},
    {1135, ControlKind::ImageButton, 54, 96, 7, 7, 0, "Next but one adapter marker"},
    {1102, ControlKind::ImageButton, 26, 109, 16, 8, 0, "Down"},
    {1081, ControlKind::Picture, 65, 70, 25, 8, 0, "Bus line 1"},
    {1082, ControlKind::Picture, 98, 70, 22, 8, 0, "Bus line 2"},
    {1083, ControlKind::Picture, 120, 70, 22, 8, 0, "Bus line 3"},
    {1084, ControlKind::Picture, 150, 70, 22, 8, 0, "Bus line 4"},
    {1085, ControlKind::Picture, 172, 70, 22, 8, 0, "Bus line 5"},
    {1086, ControlKind::Picture, 202, 70, 22, 8, 0, "Bus line 6"},
    {1087, ControlKind::Picture, 224, 70, 22, 8, 0, "Bus line 7"},
    {1104, ControlKind::Picture, 90, 70, 8, 8, 0, "Bus junction 1"},
    {1105, ControlKind::Picture, 142, 70, 8, 8, 0, "Bus junction 2"},
    {1106, ControlKind::Picture, 194, 70, 8, 8, 0, "Bus junction 3"},
    {1107, ControlKind::Picture, 246, 70, 8, 8, 0, "Bus junction 4"},
    {1121, ControlKind::Label, 72, 16, 44, 14, 0, "Remote adapter 1 name"},
    {1070, ControlKind::Picture, 78, 30, 32, 22, 0, "Remote adapter 1"},
    {1092, ControlKind::Picture, 90, 52, 8, 18, 0, "Remote line 1"},
    {1038, ControlKind::PushButton, 74, 56, 40, 9, 290, nullptr},
    {1122, ControlKind::Label, 124, 16, 44, 14, 0, "Remote adapter 2 name"},
    {1072, ControlKind::Picture, 130, 30, 32, 22, 0, "Remote adapter 2"},
    {1093, ControlKind::Picture, 142, 52, 8, 18, 0, "Remote line 2"},
    {1031, ControlKind::PushButton, 126, 56, 40, 9, 290, nullptr},
    {1123, ControlKind::Label, 176, 16, 44, 14, 0, "Remote adapter 3 name"},
    {1073, ControlKind::Picture, 182, 30, 32, 22, 0, "Remote adapter 3"},
    {1094, ControlKind::Picture, 194, 52, 8, 18, 0, "Remote line 3"},
    {1032, ControlKind::PushButton, 178, 56, 40, 9, 290, nullptr},
    {1124, ControlKind::Label, 228, 16, 44, 14, 0, "Remote adapter 4 name"},
    {1075, ControlKind::Picture, 234, 30, 32, 22, 0, "Remote adapter 4"},
    {1095, ControlKind::Picture, 246, 52, 8, 18, 0, "Remote line 4"},
    {1033, ControlKind::PushButton, 230, 56, 40, 9, 290, nullptr},
    {1125, ControlKind::Label, 72, 117, 44, 13, 0, "Remote adapter 5 name"},
    {1077, ControlKind::Picture, 78, 95, 32, 22, 0, "Remote adapter 5"},
    {1096, ControlKind::Picture, 90, 78, 8, 17, 0, "Remote line 5"},
    {1034, ControlKind::PushButton, 74, 83, 40, 9, 290, nullptr},
    {1126, ControlKind::Label, 124, 117, 44, 13, 0, "Remote adapter 6 name"},
    {1078, ControlKind::Picture, 130, 95, 32, 22, 0, "Remote adapter 6"},
    {1097, ControlKind::Picture, 142, 78, 8, 17, 0, "Remote line 6"},
    {1035, ControlKind::PushButton, 126, 83, 40, 9, 290, nullptr},
    {1127, ControlKind::Label, 176, 117, 44, 13, 0, "Remote adapter 7 name"},
    {1079, ControlKind::Picture, 182, 95, 32, 22, 0, "Remote adapter 7"},
    {1098, ControlKind::Picture, 194, 78, 8, 17, 0, "Remote line 7"},
    {1036, ControlKind::PushButton, 178, 83, 40, 9, 290, nullptr},
    {1128, ControlKind::Label, 228, 117, 44, 13, 0, "Remote adapter 8 name"},
    {1080, ControlKind::Picture, 234, 95, 32, 22, 0, "Remote adapter 8"},
    {1099, ControlKind::Picture, 246, 78, 8, 17, 0, "Remote line 8"},
    {1037, ControlKind::PushButton, 230, 83, 40, 9, 290, nullptr},
};
inline constexpr DialogTemplate kIconViewTemplate{130, kPageWidthUnits, kPageHeightUnits, 0, kIconViewControls};

// The list view: the Ethernet adapter and the central coordinator, the
// device box and Refresh, the rates of every other adapter.
inline constexpr ControlTemplate kListViewControls[] = {
    {1034, ControlKind::Label, 5, 4, 80, 10, 260, nullptr},
    {1103, ControlKind::Label, 88, 4, 183, 10, 0, "Ethernet adapter in use"},
    {1035, ControlKind::Label, 5, 16, 80, 10, 261, nullptr},
    {1104, ControlKind::Label, 88, 16, 183, 10, 0, "Central coordinator MAC"},
    {1067, ControlKind::DropDownList, 5, 29, 150, 13, 0, "Device"},
    {1026, ControlKind::PushButton, 232, 28, 39, 14, 262, nullptr},
    {1063, ControlKind::ReportList, 5, 46, 266, 80, 0, "Rates"},
};
inline constexpr DialogTemplate kListViewTemplate{131, kPageWidthUnits, kPageHeightUnits, 0, kListViewControls};

// Picture ids.
inline constexpr int kApplicationIcon = 128;
inline constexpr int kAboutButtonPicture = 157;  // 27 x 31 pixels
inline constexpr int kAboutBackground = 174;
inline constexpr int kBulletPicture = 194;
inline constexpr int kBulletSizePx = 10;
inline constexpr int kCloseButtonPicture = 175;
inline constexpr int kCloseButtonHotPicture = 176;  // pointer over it, or disabled
inline constexpr int kAboutButtonPictureWidthPx = 27;
inline constexpr int kAboutButtonPictureHeightPx = 31;

// Face colour of the About button, the menu's dark blue.
inline constexpr int kAboutFaceRed = 36;
inline constexpr int kAboutFaceGreen = 40;
inline constexpr int kAboutFaceBlue = 132;

}  // namespace tesso::ui
