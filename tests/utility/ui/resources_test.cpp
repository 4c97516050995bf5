/*
 * Checks the two resource sets the program reads its strings and pictures from. The tests switch
 * the shared Resources instance between the own set and the Russian resource file, and each ends
 * by switching back to the own set for the tests after it. Strings must exist in both sets and
 * differ between them, and pictures must have the same sizes in both. Language loading must return
 * the code page of the requested language even when the Russian file cannot be used, with the
 * texts falling back to the own set.
 */
#include "resources.h"

#include <gtest/gtest.h>

#include "app_startup.h"
#include "tesso_application.h"

namespace {

using tesso::ui::Resources;

// Both sets carry every string the program loads, and the Russian one is a
// translation, not a copy of the English texts (ids whose text is the same
// in both languages are listed).
TEST(Resources, EveryStringIdInBothSets) {
    // UseRussian returns false when the file cannot be loaded, and the test stops there.
    ASSERT_TRUE(Resources::Instance().UseRussian(TESSO_RUSSIAN_RESOURCES));
    // Both tables are read straight from their files, not through LoadText, so a missing id shows
    // as the empty string QHash::value returns.
    const QHash<int, QString> own = Resources::ReadStringTable(Resources::OwnRoot() + "/strings.txt");
    const QHash<int, QString> russian = Resources::ReadStringTable(Resources::RussianRoot() + "/strings.txt");
    // Only these two ids may keep the same text in both languages.
    const QList<int> sameInBoth = {236, 251};
    for (const int id : tesso::ui::ProgramStringIds()) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(own.value(id).isEmpty());
        EXPECT_FALSE(russian.value(id).isEmpty());
        if (!sameInBoth.contains(id)) {
            EXPECT_NE(own.value(id), russian.value(id));
        }
    }
    // The placeholders a text is filled in through survive translation.
    EXPECT_TRUE(russian.value(tesso::ui::kMayNotCaptureString).contains("%1"));
    // Restores the own set for the tests that run after this one in the same process.
    Resources::Instance().UseOwn();
}

TEST(Resources, TextsAsTheWindowsShowThem) {
    Resources::Instance().UseOwn();
    // Texts are compared exactly as the windows show them, spelling and embedded line break
    // included.
    EXPECT_EQ(tesso::ui::LoadText(253), "Orvane Tesso Series Configuration");
    EXPECT_EQ(tesso::ui::LoadText(237), "Waring");
    EXPECT_EQ(tesso::ui::LoadText(293),
              "Invalid NMK format \nThe length of a NMK shall be between 8 and 20 characters inclusive");
    EXPECT_EQ(tesso::ui::LoadText(300), "The program has been opened");
}

TEST(Resources, PicturesInBothSetsAtTheirSizes) {
    struct Row {
        int id;
        QSize size;
    };
    const Row rows[] = {
        {172, {750, 460}}, {173, {750, 460}}, {150, {750, 460}}, {152, {750, 460}},
        {157, {27, 31}},   {174, {461, 258}}, {175, {64, 24}},   {176, {64, 24}}, {128, {64, 64}},
        {194, {10, 10}},
        // The network icon view: line pieces, arrows, junctions, chart grid,
        // row markers, Info button, empty slot, row and selection panels.
        {179, {40, 16}},   {180, {16, 32}},   {181, {32, 16}},   {182, {32, 16}}, {187, {16, 16}},
        {188, {16, 16}},   {189, {16, 16}},   {190, {16, 16}},   {191, {214, 143}}, {205, {14, 14}},
        {212, {14, 14}},   {214, {32, 16}},   {215, {32, 16}},   {223, {40, 16}}, {224, {40, 16}},
        {227, {64, 44}},   {232, {116, 30}},  {235, {116, 56}},
    };
    // The same rows run over the own set first, then over the Russian set, which is loaded once
    // before its pass.
    for (const bool russian : {false, true}) {
        if (russian) {
            ASSERT_TRUE(Resources::Instance().UseRussian(TESSO_RUSSIAN_RESOURCES));
        }
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << (russian ? "ru " : "en ") << row.id);
            const QString root = russian ? Resources::RussianRoot() : Resources::OwnRoot();
            // A missing file gives a null QImage, whose size matches no expected size, so it fails
            // here.
            const QImage picture(QStringLiteral("%1/images/%2.png").arg(root).arg(row.id));
            EXPECT_EQ(picture.size(), row.size);
        }
    }
    // The menu pictures carry translated labels, so they differ.
    for (const char* translated : {"150", "224", "223"}) {
        SCOPED_TRACE(translated);
        EXPECT_NE(QImage(QStringLiteral("%1/images/%2.png").arg(Resources::OwnRoot(), translated)),
                  QImage(QStringLiteral("%1/images/%2.png").arg(Resources::RussianRoot(), translated)));
    }
    Resources::Instance().UseOwn();
}

TEST(Resources, LanguageLoading) {
    struct Row {
        const char* name;
        bool russian;
        const char* file;
        int codePage;
        const char* title;  // string 253 afterwards
    };
    const Row rows[] = {
        {"English", false, TESSO_RUSSIAN_RESOURCES, 1252, "Orvane Tesso Series Configuration"},
        {"Russian", true, TESSO_RUSSIAN_RESOURCES, 1251, "Настройка устройств Orvane Tesso"},
        {"Russian file missing", true, "/nonexistent/Tesso_Utility_RUS.rcc", 1251,
         "Orvane Tesso Series Configuration"},
        {"Russian file not a resource file", true, "/etc/hostname", 1251, "Orvane Tesso Series Configuration"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the own set, so a failed Russian load leaves the own title in
        // place.
        Resources::Instance().UseOwn();
        // The code page follows the requested language even when the Russian file is missing or
        // not a resource file; only the texts fall back.
        EXPECT_EQ(tesso::ui::LoadLanguageResources(row.russian, row.file), row.codePage);
        EXPECT_EQ(tesso::ui::LoadText(253), QString::fromUtf8(row.title));
    }
    Resources::Instance().UseOwn();
}

}  // namespace
