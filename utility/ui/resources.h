// The utility's resources: strings by id and pictures by id, from the
// program's own compiled-in set or from the Russian resource file
// Tesso_Utility_RUS.rcc installed beside the program. Every visible text of
// the windows comes from here, so one file translates all of them.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>

#include <span>

namespace tesso::ui {

// Our own string ids beyond the pages' table.
inline constexpr int kAlreadyRunningString = 300;   // "The program has been opened"
inline constexpr int kMayNotCaptureString = 301;    // the capture notice; %1 is the setcap command
inline constexpr int kApplicationTitleString = 251;
inline constexpr int kWindowTitleString = 253;
inline constexpr int kMakerNoticeFirstString = 254;
inline constexpr int kMakerNoticeSecondString = 255;

// Every string id the program and its pages load; both resource sets carry
// all of them.
std::span<const int> ProgramStringIds();

// Pictures of the network icon view and the information panes, and the
// sizes they are drawn at, in pixels of the window's background. The view's
// template fixes no size for them; these fit its controls: the selector
// column is 116 pixels wide, a remote slot about 100.
struct ViewPicture {
    int id;
    int width;
    int height;
};
inline constexpr int kHorizontalLinePicture = 179;
inline constexpr int kVerticalLinePicture = 180;
inline constexpr int kUpArrowPicture = 181;
inline constexpr int kDownArrowPicture = 182;
inline constexpr int kCrossJunctionPicture = 187;     // bus goes on, slots above and below
inline constexpr int kEndBothJunctionPicture = 188;   // bus ends, slots above and below
inline constexpr int kEndUpperJunctionPicture = 189;  // bus ends, slot above
inline constexpr int kTeeJunctionPicture = 190;       // bus goes on, slot above
inline constexpr int kChartGridPicture = 191;
inline constexpr int kRowMarkerPicture = 205;
inline constexpr int kRowMarkerHotPicture = 212;  // pointer over its row, or disabled
inline constexpr int kDownArrowHotPicture = 214;  // pointer over it, or disabled
inline constexpr int kUpArrowHotPicture = 215;    // pointer over it, or disabled
inline constexpr int kInfoButtonHotPicture = 223;  // pointer over it, or disabled
inline constexpr int kInfoButtonPicture = 224;     // carries the word "Info"
inline constexpr int kEmptyRemotePicture = 227;
inline constexpr int kSelectorRowBackground = 232;
inline constexpr int kSelectedAdapterBackground = 235;
inline constexpr ViewPicture kViewPictures[] = {
    {kHorizontalLinePicture, 40, 16},  {kVerticalLinePicture, 16, 32},    {kUpArrowPicture, 32, 16},
    {kDownArrowPicture, 32, 16},       {kCrossJunctionPicture, 16, 16},   {kEndBothJunctionPicture, 16, 16},
    {kEndUpperJunctionPicture, 16, 16}, {kTeeJunctionPicture, 16, 16},    {kChartGridPicture, 214, 143},
    {kRowMarkerPicture, 14, 14},       {kRowMarkerHotPicture, 14, 14},    {kDownArrowHotPicture, 32, 16},
    {kUpArrowHotPicture, 32, 16},      {kInfoButtonHotPicture, 40, 16},   {kInfoButtonPicture, 40, 16},
    {kEmptyRemotePicture, 64, 44},     {kSelectorRowBackground, 116, 30}, {kSelectedAdapterBackground, 116, 56},
};

// The icon view's adapter pictures, files of the "image" folder: the
// remote slots by rate class, and the selected adapter (grey when there is
// none). All are kAdapterImageWidthPx x kAdapterImageHeightPx.
inline constexpr const char* kRemoteGreenImage = "remote_bg_green.bmp";
inline constexpr const char* kRemoteYellowImage = "remote_bg_yellow.bmp";
inline constexpr const char* kRemoteRedImage = "remote_bg_red.bmp";
inline constexpr const char* kSelectedGreyImage = "menu_select_gary.bmp";
inline constexpr const char* kSelectedGreenImage = "menu_select_green.bmp";
inline constexpr const char* kSelectedYellowImage = "menu_select_yellow.bmp";
inline constexpr const char* kSelectedRedImage = "menu_select_red.bmp";
inline constexpr int kAdapterImageWidthPx = 64;
inline constexpr int kAdapterImageHeightPx = 44;

// The "image" folder of a program in programFolder: beside it in the build
// tree, share/tesso-utility/image once installed.
QString ImageFolderFor(const QString& programFolder);
// The image folder of this program.
QString ImageFolder();

// Name of the Russian resource file, beside the program.
inline constexpr const char* kRussianResourceFile = "Tesso_Utility_RUS.rcc";

class Resources {
public:
    // The set in use; the own set until UseRussian succeeds.
    static Resources& Instance();

    // Loads the Russian set from the binary resource file at path; false
    // (and the own set stays in use) when it cannot be loaded or holds no
    // string table.
    bool UseRussian(const QString& path);
    // Back to the own set (the Russian file stays registered).
    void UseOwn();
    bool IsRussian() const { return m_Russian; }

    // The string with that id; empty when the set has none.
    QString String(int id) const;
    // The picture with that id; a null pixmap when there is none.
    QPixmap Picture(int id) const;

    // The string table in the resource file path (":/tesso/strings.txt"...):
    // lines of a decimal id, a tab and the text, "\n" standing for a line
    // break; '#' lines, blank lines and malformed lines are skipped.
    static QHash<int, QString> ReadStringTable(const QString& path);

    // Resource folders of the two sets.
    static QString OwnRoot();
    static QString RussianRoot();

private:
    Resources();
    void Load(const QString& root);

    QString m_Root;
    bool m_Russian = false;
    QHash<int, QString> m_Strings;
};

// Short for Resources::Instance().String(id).
QString LoadText(int id);

// Tesso_Utility_RUS.rcc in the program's folder.
QString DefaultRussianResourcePath();

}  // namespace tesso::ui
