/*
 * Loads the program's strings and pictures by id from Qt resources, either the set compiled in or
 * a Russian .rcc file registered at run time. One singleton holds the current root folder and its
 * parsed string table. UseRussian and UseOwn replace both together, and a picture missing from the
 * Russian set is taken from the compiled-in set. Free helpers find the .rcc file and the image
 * folder next to the program.
 */
#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <iterator>

// The own set is compiled into this library: it needs registering once.
static void RegisterOwnResources() {
    // The macro is used outside any namespace, as Qt requires for Q_INIT_RESOURCE.
    Q_INIT_RESOURCE(tesso_resources);
}

namespace tesso::ui {

namespace {

constexpr int kProgramStringIdList[] = {
    236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
    256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275,
    276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289, 290, 291, 292, 293, 300, 301,
};

// A table line longer than this is not one of ours.
constexpr int kLongestTableLine = 4096;

}  // namespace

// The span refers to an array with static storage, so it never dangles.
std::span<const int> ProgramStringIds() {
    return kProgramStringIdList;
}

Resources& Resources::Instance() {
    // Built on the first call only; C++ makes that first construction happen once, even when
    // threads race.
    static Resources resources;
    return resources;
}

Resources::Resources() {
    // Registration must come first, or the string table under OwnRoot cannot be read.
    RegisterOwnResources();
    Load(OwnRoot());
}

QString Resources::OwnRoot() {
    return QStringLiteral(":/tesso");
}

QString Resources::RussianRoot() {
    return QStringLiteral(":/tesso-rus/tesso");
}

bool Resources::UseRussian(const QString& path) {
    // The file is mapped under /tesso-rus, so its /tesso folder is read at RussianRoot.
    if (!QFile::exists(path) || !QResource::registerResource(path, QStringLiteral("/tesso-rus")))
        return false;
    if (ReadStringTable(RussianRoot() + "/strings.txt").isEmpty()) {
        // A file without a usable table is unregistered again, and the current set stays loaded.
        QResource::unregisterResource(path, QStringLiteral("/tesso-rus"));
        return false;
    }
    Load(RussianRoot());
    m_Russian = true;
    return true;
}

void Resources::UseOwn() {
    Load(OwnRoot());
    m_Russian = false;
}

void Resources::Load(const QString& root) {
    m_Root = root;
    m_Strings = ReadStringTable(root + "/strings.txt");
}

QString Resources::String(int id) const {
    // An unknown id gives an empty QString.
    return m_Strings.value(id);
}

QPixmap Resources::Picture(int id) const {
    // With root ":/tesso-rus/tesso" and id 181, this reads ":/tesso-rus/tesso/images/181.png". If
    // that is null, it falls back to ":/tesso/images/181.png".
    QPixmap picture(QStringLiteral("%1/images/%2.png").arg(m_Root).arg(id));
    if (picture.isNull() && m_Root != OwnRoot())
        picture = QPixmap(QStringLiteral("%1/images/%2.png").arg(OwnRoot()).arg(id));
    return picture;
}

QHash<int, QString> Resources::ReadStringTable(const QString& path) {
    QHash<int, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    while (!file.atEnd()) {
        // A longer line is read in pieces, and each piece goes through the same checks. Trimming
        // also drops spaces at both ends of the text.
        const QString line = QString::fromUtf8(file.readLine(kLongestTableLine)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line with no tab (-1) or beginning with one (0, no id) is skipped.
        if (tab <= 0)
            continue;
        bool isNumber = false;
        // "253\tTitle" gives id 253 and text "Title". A repeated id replaces the earlier text.
        const int id = line.left(tab).toInt(&isNumber);
        if (!isNumber)
            continue;
        QString text = line.mid(tab + 1);
        // Turns the two characters backslash and n into a real line break.
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        table.insert(id, text);
    }
    return table;
}

QString LoadText(int id) {
    return Resources::Instance().String(id);
}

QString DefaultRussianResourcePath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kRussianResourceFile);
}

QString ImageFolderFor(const QString& programFolder) {
    const QString beside = programFolder + QStringLiteral("/image");
    if (QFileInfo(beside).isDir())
        return beside;
    // The installed folder name is joined as a literal, so it is relative to the program folder;
    // cleanPath resolves any ".." in it.
    return QDir::cleanPath(programFolder + QStringLiteral("/" TESSO_INSTALLED_IMAGE_FOLDER));
}

QString ImageFolder() {
    return ImageFolderFor(QCoreApplication::applicationDirPath());
}

}  // namespace tesso::ui
