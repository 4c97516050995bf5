/*
 * Starts the utility while the lock file is already held, and expects exit code 0, exactly one
 * message captioned with the application title, and no top-level window left behind.
 */
#include "tesso_application.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "app_startup.h"
#include "ui_test_support.h"

namespace {

// A second start while a copy runs says so and ends without a window.
TEST(TessoApplication, SecondCopyRefused) {
    plctest::TempDir folder;
    const std::string lockPath = folder.File("tesso-utility.lock");
    // The lock is taken here first, so the program's own attempt on the same path finds it held.
    const tesso::InstanceLock running(lockPath);
    ASSERT_TRUE(running.Holds());
    // The log is created before the run so that it captures the message box instead of letting it
    // show.
    tesso::ui::test::MessageLog messages;
    tesso::ui::StartOptions options;
    options.lockPath = QString::fromStdString(lockPath);
    options.russianResourcePath = TESSO_RUSSIAN_RESOURCES;
    EXPECT_EQ(tesso::ui::RunTessoUtility(options), 0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "The program has been opened");
    EXPECT_TRUE(messages.AllCaptionsAre("Tesso Utility"));
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

}  // namespace
