/*
 * Decides, before any window opens, which language the utility uses, whether another copy already
 * runs and whether it may capture raw frames. The language comes from the user's environment
 * variables and from the system locale files, and Russian in either picks code page 1251. The
 * single-copy check takes a non-blocking flock on a per-user lock file that stays open while the
 * InstanceLock lives. The capture check reads the effective capabilities with capget.
 */
#include "app_startup.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tesso {

namespace {

// The variables that name the language of messages, strongest first.
constexpr const char* kLanguageVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Blanks are space, tab and carriage return. All-blank text gives an empty view, so "  ru \r"
// gives "ru" and " \t" gives "".
std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The first entry of a LANGUAGE list ("ru:en" gives "ru").
std::string_view FirstListEntry(std::string_view value) {
    return value.substr(0, value.find(':'));
}

std::string ReadWholeFile(const char* path) {
    std::ifstream in(path);
    if (!in)
        return {};
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

// An empty value or a list starting with ':' gives an empty entry and falls through to the next
// variable. So LANGUAGE=":en" with LANG="ru_RU" yields "ru_RU".
std::string UserInterfaceLanguage(const std::function<const char*(const char*)>& environment) {
    for (const char* name : kLanguageVariables) {
        const char* value = environment(name);
        if (value == nullptr)
            continue;
        const std::string_view entry = FirstListEntry(value);
        if (!entry.empty())
            return std::string(entry);
    }
    return {};
}

std::string SystemLanguageFromLocaleFile(std::string_view content) {
    // Slot i keeps the last value the file assigns to kLanguageVariables[i]. Priority therefore
    // follows the variable order, not the line order.
    std::string values[std::size(kLanguageVariables)];
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        std::string_view line = TrimBlanks(content.substr(0, end));
        // The rest of the text is cut before any continue below, so every line is consumed and the
        // loop ends.
        content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, equals));
        std::string_view value = TrimBlanks(line.substr(equals + 1));
        // Only a matching pair of quotes is stripped: 'ru_RU' gives ru_RU, while "ru_RU' stays as
        // written.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        for (std::size_t i = 0; i < std::size(kLanguageVariables); ++i) {
            if (name == kLanguageVariables[i])
                values[i] = std::string(FirstListEntry(value));
        }
    }
    for (const std::string& value : values) {
        if (!value.empty())
            return value;
    }
    return {};
}

bool IsRussianLanguage(std::string_view language) {
    if (language.size() < 2)
        return false;
    // The third character must be a separator, so "rue" fails while "ru@x" and "RU" pass.
    const bool ru = (language[0] == 'r' || language[0] == 'R') && (language[1] == 'u' || language[1] == 'U');
    // "ru" alone or followed by a territory, code set or modifier.
    return ru && (language.size() == 2 || language[2] == '_' || language[2] == '-' || language[2] == '.' ||
                  language[2] == '@');
}

LanguageChoice ChooseLanguage(std::string_view userLanguage, std::string_view systemLanguage) {
    LanguageChoice choice;
    choice.russian = IsRussianLanguage(userLanguage) || IsRussianLanguage(systemLanguage);
    choice.codePage = choice.russian ? kCyrillicCodePage : kWesternCodePage;
    return choice;
}

LanguageChoice ChooseLanguageOfThisSystem() {
    const std::string user = UserInterfaceLanguage([](const char* name) { return std::getenv(name); });
    // A missing file reads as empty text. /etc/locale.conf is consulted only when
    // /etc/default/locale names no language.
    std::string system = SystemLanguageFromLocaleFile(ReadWholeFile("/etc/default/locale"));
    if (system.empty())
        system = SystemLanguageFromLocaleFile(ReadWholeFile("/etc/locale.conf"));
    return ChooseLanguage(user, system);
}

InstanceLock::InstanceLock(const std::string& path) {
    // O_NOFOLLOW: in a shared folder such as /tmp a planted link must not
    // make us open (and create) another file.
    m_Descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_Descriptor < 0) {
        m_Error = "cannot open the lock file " + path + ": " + std::strerror(errno);
        return;
    }
    int result;
    // A signal interrupting flock would otherwise be reported as a lock failure.
    do {
        result = ::flock(m_Descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        m_Holds = true;
        return;
    }
    // EWOULDBLOCK means another copy holds the lock. m_Error then stays empty, so HeldElsewhere()
    // is true.
    if (errno != EWOULDBLOCK)
        m_Error = "cannot lock " + path + ": " + std::strerror(errno);
    ::close(m_Descriptor);
    // Reset so the destructor does not close the descriptor a second time.
    m_Descriptor = -1;
}

InstanceLock::~InstanceLock() {
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);  // drops the lock; the file stays for the next copy
}

std::string InstanceLockPath(const char* runtimeFolder, unsigned uid) {
    // An unset or relative folder falls back to /tmp. The uid in that name keeps users' locks
    // apart.
    if (runtimeFolder != nullptr && runtimeFolder[0] == '/')
        return std::string(runtimeFolder) + "/tesso-utility.lock";
    return "/tmp/tesso-utility-" + std::to_string(uid) + ".lock";
}

std::string DefaultInstanceLockPath() {
    return InstanceLockPath(std::getenv("XDG_RUNTIME_DIR"), ::getuid());
}

bool MayCaptureRawFrames() {
    if (::geteuid() == 0)
        return true;
    // pid 0 asks about the calling process. Version 3 returns the capability sets as
    // _LINUX_CAPABILITY_U32S_3 words.
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    // If the capabilities cannot be read, capture is treated as not allowed.
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    auto effective = [&data](int capability) {
        // CAP_TO_INDEX picks the 32-bit word holding the capability and CAP_TO_MASK its bit within
        // that word.
        return (data[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability)) != 0;
    };
    return effective(CAP_NET_RAW) && effective(CAP_NET_ADMIN);
}

}  // namespace tesso
