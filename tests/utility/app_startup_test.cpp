/*
 * Tests the startup helpers: choosing the interface language and code page from the user's
 * environment and the system locale file, holding a lock file so only one copy runs, deciding
 * whether raw frames may be captured, and building the lock path. The lock tests use real files in
 * a temporary directory and a forked child to show the lock is bound to the process that holds it.
 */
#include "app_startup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/temp_dir.h"

namespace {

// One case: the user's environment, the text of the system locale file, and the expected result.
struct LanguageRow {
    const char* name;
    std::map<std::string, std::string> environment;
    const char* localeFile;  // the system's /etc/default/locale
    bool russian;
    int codePage;
};

TEST(AppStartup, LanguageChoice) {
    const LanguageRow rows[] = {
        {"nothing set", {}, "", false, 1252},
        {"user English, system Russian", {{"LANG", "en_US.UTF-8"}}, "LANG=ru_RU.UTF-8\n", true, 1251},
        {"user Russian, system English", {{"LANG", "ru_RU.UTF-8"}}, "LANG=en_GB.UTF-8\n", true, 1251},
        {"LANGUAGE before LC_ALL", {{"LANGUAGE", "ru:en"}, {"LC_ALL", "de_DE.UTF-8"}}, "", true, 1251},
        {"empty LANGUAGE is skipped", {{"LANGUAGE", ""}, {"LC_ALL", "ru_UA.UTF-8"}}, "", true, 1251},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "en_US.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, "", false, 1252},
        {"LC_ALL wins over LANG", {{"LC_ALL", "C"}, {"LANG", "ru_RU"}}, "", false, 1252},
        {"quoted system value", {{"LANG", "C.UTF-8"}}, "# comment\nLANG=\"ru_RU.UTF-8\"\n", true, 1251},
        {"system LANGUAGE before LANG", {}, "LANG=en_US.UTF-8\nLANGUAGE=ru_RU:en\n", true, 1251},
        {"a language merely beginning with ru", {{"LANG", "rue_UA"}}, "", false, 1252},
        {"plain ru", {{"LANGUAGE", "ru"}}, "", true, 1251},
    };
    for (const LanguageRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The lookup returns nullptr for names absent from the row, so only the row's environment
        // is seen, never the process's own.
        const std::string user = tesso::UserInterfaceLanguage([&row](const char* name) -> const char* {
            const auto found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        });
        const tesso::LanguageChoice choice =
            tesso::ChooseLanguage(user, tesso::SystemLanguageFromLocaleFile(row.localeFile));
        // The rows show Russian chosen when either the user or the system language is Russian,
        // with code page 1251, and 1252 otherwise. The language must be exactly "ru": "rue_UA"
        // does not count.
        EXPECT_EQ(choice.russian, row.russian);
        EXPECT_EQ(choice.codePage, row.codePage);
    }
}

TEST(AppStartup, SecondLockRefusedWhileTheFirstIsHeld) {
    plctest::TempDir directory;
    const std::string path = directory.File("tesso-utility.lock");
    {
        tesso::InstanceLock first(path);
        ASSERT_TRUE(first.Holds()) << first.Error();
        tesso::InstanceLock second(path);
        EXPECT_FALSE(second.Holds());
        // Refused because another holder has it, not because of an error.
        EXPECT_TRUE(second.HeldElsewhere());
    }
    // Released with its holder: the next copy starts.
    tesso::InstanceLock third(path);
    EXPECT_TRUE(third.Holds());
}

// A copy that crashed leaves its lock file behind; the lock itself went
// with the process, so the next copy starts.
TEST(AppStartup, LockOfACrashedCopyIsTakenOver) {
    plctest::TempDir directory;
    const std::string path = directory.File("tesso-utility.lock");
    // The pipe lets the parent wait until the child has tried the lock before testing it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        tesso::InstanceLock held(path);
        // The child reports through the pipe, then waits in pause until killed, so the lock stays
        // held meanwhile.
        const char answer = held.Holds() ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'y');
    // A fresh lock in the parent finds the lock held by the child.
    EXPECT_TRUE(tesso::InstanceLock(path).HeldElsewhere());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // SIGKILL leaves the file in place; taking the lock anyway shows it rests on the process, not
    // on whether the file exists.
    ASSERT_EQ(::access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(tesso::InstanceLock(path).Holds());
}

TEST(AppStartup, LockFileThatCannotBeOpenedIsAnErrorNotAnotherCopy) {
    plctest::TempDir directory;
    const std::string link = directory.File("tesso-utility.lock");
    // The lock path is a symlink to a file that does not exist.
    ASSERT_EQ(::symlink(directory.File("elsewhere").c_str(), link.c_str()), 0);
    tesso::InstanceLock lock(link);
    EXPECT_FALSE(lock.Holds());
    // An open failure is reported as an error naming the path, not as another running copy.
    EXPECT_FALSE(lock.HeldElsewhere());
    EXPECT_NE(lock.Error().find(link), std::string::npos);
    // The link was not followed: its target was never created.
    EXPECT_NE(::access(directory.File("elsewhere").c_str(), F_OK), 0);
}

// Root may capture; a user without the two capabilities may not. (The
// tests run as root; the child drops to an ordinary user, which clears its
// capabilities.)
TEST(AppStartup, CapturePermission) {
    ASSERT_EQ(::geteuid(), 0u) << "the tests run as root";
    EXPECT_TRUE(tesso::MayCaptureRawFrames());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because once root is given up the process could no longer
        // change it. Exit 2 means the drop failed, 1 that capture was still allowed, 0 the
        // expected refusal.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        ::_exit(tesso::MayCaptureRawFrames() ? 1 : 0);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(AppStartup, LockPath) {
    // The runtime directory is used only when it is absolute; otherwise, or when it is null, the
    // path goes under /tmp with the user id in its name.
    EXPECT_EQ(tesso::InstanceLockPath("/run/user/1000", 1000), "/run/user/1000/tesso-utility.lock");
    EXPECT_EQ(tesso::InstanceLockPath(nullptr, 1000), "/tmp/tesso-utility-1000.lock");
    EXPECT_EQ(tesso::InstanceLockPath("relative", 7), "/tmp/tesso-utility-7.lock");
}

}  // namespace
