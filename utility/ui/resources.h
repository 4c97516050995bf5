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
