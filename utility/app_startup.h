// What the utility decides before it opens a window: which language its
// resources are in, whether another copy already runs for this user, and
// whether it may capture raw frames at all. No window system here, so all of
// it is tested headless.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tesso {

// Code pages of the node names in the records (see code_page.h).
inline constexpr int kWesternCodePage = 1252;
inline constexpr int kCyrillicCodePage = 1251;

// The user's interface language: the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; of a LANGUAGE list
// ("ru:en") its first entry. Empty when none is set.
std::string UserInterfaceLanguage(const std::function<const char*(const char*)>& environment);

// The system's language from the text of /etc/default/locale or
// /etc/locale.conf ("LANG=ru_RU.UTF-8", quoted or not, comments allowed):
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that order. Empty when none.
std::string SystemLanguageFromLocaleFile(std::string_view content);

// True for "ru", "ru_RU.UTF-8", "ru_UA", "RU"...; false for "rue" or "C".
bool IsRussianLanguage(std::string_view language);

// The outcome of the language choice.
struct LanguageChoice {
    bool russian = false;        // the Russian resources are wanted
    int codePage = kWesternCodePage;
};

// Russian when either language is; code page 1251 then, 1252 otherwise.
LanguageChoice ChooseLanguage(std::string_view userLanguage, std::string_view systemLanguage);

// ChooseLanguage from this process's environment and the system files
// (/etc/default/locale, else /etc/locale.conf).
LanguageChoice ChooseLanguageOfThisSystem();

// One running copy per user. The lock is an advisory lock (flock) on a file
// in the user's runtime folder; the kernel drops it when the holder ends,
// however it ends, so a lock left by a crashed copy is simply taken over.
class InstanceLock {
public:
    // Tries to take the lock on the file at path. Holds() tells the outcome.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this object holds the lock: no other copy runs.
    bool Holds() const { return m_Holds; }
    // Why the lock could not be taken when another copy does not hold it
    // (the file could not be opened); empty otherwise.
    const std::string& Error() const { return m_Error; }
    // True when another copy holds the lock.
    bool HeldElsewhere() const { return !m_Holds && m_Error.empty(); }

private:
    int m_Descriptor = -1;
    bool m_Holds = false;
    std::string m_Error;
};

// "$XDG_RUNTIME_DIR/tesso-utility.lock" when that is an absolute path, else
// "/tmp/tesso-utility-<uid>.lock".
std::string InstanceLockPath(const char* runtimeFolder, unsigned uid);
std::string DefaultInstanceLockPath();

// True when this process may open raw capture sockets: it runs as root or
// holds both CAP_NET_RAW and CAP_NET_ADMIN in its effective set.
bool MayCaptureRawFrames();

}  // namespace tesso
