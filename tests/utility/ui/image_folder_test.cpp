#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include "resources.h"
#include "support/temp_dir.h"

namespace {

// The build tree's program folder: the Russian resource file lies beside
// the program.
QString ProgramFolder() {
    return QFileInfo(QString::fromUtf8(TESSO_RUSSIAN_RESOURCES)).absolutePath();
}

// The icon view's adapter pictures are real 24-bit Windows BMP files in the
// image folder beside the program, at their size.
TEST(ImageFolder, AdapterPicturesAreBmpFilesBesideTheProgram) {
    const QString folder = tesso::ui::ImageFolderFor(ProgramFolder());
    EXPECT_EQ(folder, ProgramFolder() + "/image");
    const char* const names[] = {"remote_bg_green.bmp",   "remote_bg_yellow.bmp",  "remote_bg_red.bmp",
                                 "menu_select_gary.bmp",  "menu_select_green.bmp", "menu_select_yellow.bmp",
                                 "menu_select_red.bmp"};
    QList<QImage> seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray header = file.read(30);
        ASSERT_EQ(header.size(), 30);
        EXPECT_EQ(header.left(2), "BM");           // file header: signature
        EXPECT_EQ(static_cast<quint8>(header[14]), 40);  // info header: BITMAPINFOHEADER size
        EXPECT_EQ(static_cast<quint8>(header[28]), 24);  // info header: bits per pixel
        QImageReader reader(folder + "/" + name);
        EXPECT_EQ(reader.format(), "bmp");
        const QImage image = reader.read();
        EXPECT_EQ(image.size(), QSize(64, 44));
        // Each class has a picture of its own.
        EXPECT_FALSE(seen.contains(image));
        seen.append(image);
    }
}

// Installed, the program in bin finds the folder under share.
TEST(ImageFolder, InstalledUnderShare) {
    plctest::TempDir prefix;
    const QString bin = QString::fromStdString(prefix.Path()) + "/bin";
    EXPECT_EQ(tesso::ui::ImageFolderFor(bin), QString::fromStdString(prefix.Path()) + "/share/tesso-utility/image");
}

}  // namespace
