// The utility's windows as templates: every control with its id, kind and
// place in dialog units, as the program's layout fixes them. Plain data, so
// that the artwork generator draws the backgrounds to the same places the
// window puts its buttons.
#pragma once

#include <cmath>
#include <span>

namespace tesso::ui {

enum class ControlKind { ImageButton, PageArea, Label, PushButton };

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

// What the About box shows of this build of the utility.
inline constexpr const char* kUtilityVersion = "7.0.4.15.0921";
inline constexpr const char* kUtilityReleased = "Sep 21 2015";

// Picture ids.
inline constexpr int kApplicationIcon = 128;
inline constexpr int kAboutButtonPicture = 157;  // 27 x 31 pixels
inline constexpr int kAboutBackground = 174;
inline constexpr int kCloseButtonPicture = 175;
inline constexpr int kCloseButtonHotPicture = 176;  // pointer over it, or disabled
inline constexpr int kAboutButtonPictureWidthPx = 27;
inline constexpr int kAboutButtonPictureHeightPx = 31;

// Face colour of the About button, the menu's dark blue.
inline constexpr int kAboutFaceRed = 36;
inline constexpr int kAboutFaceGreen = 40;
inline constexpr int kAboutFaceBlue = 132;

}  // namespace tesso::ui
