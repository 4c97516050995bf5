#include "device_file.h"

#include "device_list.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace {

constexpr std::size_t kWordsPerRecord = 10;
// The reader keeps this many characters of a word; the rest of a longer word
// is dropped, so that it still counts as one word.
constexpr std::size_t kMaxWordLength = 99;

// The word written for an empty text (the firmware of an adapter whose
// version could not be read, for instance). An empty line would vanish
// between the words and shift every later word into the wrong field. The
// word is longer than any text field can hold, so no stored text can equal
// it, and short enough to be kept whole by the reader.
constexpr std::string_view kEmptyTextWord =
    "(empty-text:this-word-is-longer-than-any-text-field-holds,so-no-stored-text-can-equal-it)";
constexpr std::size_t kLongestTextField =
    std::max({sizeof(TESSO_DEVICE::szType), sizeof(TESSO_DEVICE::szName), sizeof(TESSO_DEVICE::szMAC),
              sizeof(TESSO_DEVICE::szHostMAC), sizeof(TESSO_DEVICE::szChip), sizeof(TESSO_DEVICE::szFirmware),
              sizeof(TESSO_DEVICE::szDevicePassword), sizeof(TESSO_DEVICE::szNetworkPassword)});
static_assert(kEmptyTextWord.size() >= kLongestTextField,
              "the empty-text word must be longer than every text a field holds");
static_assert(kEmptyTextWord.size() <= kMaxWordLength, "the reader must keep the empty-text word whole");

// The text fields of a record in the order of the file; the two numbers,
// standby then priority, follow them.
template <class Record>
auto TextFieldsInFileOrder(Record& record) {
    using Field = std::span<std::conditional_t<std::is_const_v<Record>, const char, char>>;
    return std::array<Field, 8>{Field(record.szType),           Field(record.szName),
                                Field(record.szMAC),            Field(record.szHostMAC),
                                Field(record.szChip),           Field(record.szFirmware),
                                Field(record.szDevicePassword), Field(record.szNetworkPassword)};
}

std::string_view TextOf(std::span<const char> field) {
    return {field.data(), static_cast<std::size_t>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

bool IsWordSeparator(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One text as one word on its line: an empty text becomes the empty-text
// word, and whitespace inside a text (a network password may hold blanks)
// becomes "_", as the pages already do for node names; either would
// otherwise split or drop a word and shift the rest of the file.
void AppendTextLine(std::string& out, std::string_view text) {
    if (text.empty())
        out += kEmptyTextWord;
    for (char c : text)
        out += IsWordSeparator(static_cast<unsigned char>(c)) ? '_' : c;
    out += '\n';
}

// Numbers are written by us in decimal; anything else in their place keeps
// the value of a fresh record.
int ParseNumber(std::string_view word, int fallback) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size() ? value : fallback;
}

std::unique_ptr<TESSO_DEVICE> ParseRecord(const std::array<std::string, kWordsPerRecord>& words) {
    std::unique_ptr<TESSO_DEVICE> record(NewDeviceRecord());
    std::size_t next = 0;
    for (auto field : TextFieldsInFileOrder(*record)) {
        const std::string& word = words[next++];
        CopyToField(field.data(), field.size(), word == kEmptyTextWord ? std::string_view() : word);
    }
    record->nStandby = ParseNumber(words[next++], record->nStandby);
    record->nPriority = ParseNumber(words[next++], record->nPriority);
    return record;
}

// The next whitespace-separated word, cut to its first 99 characters; false
// at the end of the file.
bool ReadWord(std::FILE* file, std::string& word) {
    word.clear();
    int c = 0;
    while ((c = std::getc(file)) != EOF && IsWordSeparator(c)) {
    }
    for (; c != EOF && !IsWordSeparator(c); c = std::getc(file)) {
        if (word.size() < kMaxWordLength)
            word.push_back(static_cast<char>(c));
    }
    return !word.empty();
}

// Takes the stored names, passwords, priority and standby into the scanned
// records whose firmware was read.
void CompleteFromStored(TESSO_DEVICE* current, const TESSO_DEVICE* stored) {
    for (TESSO_DEVICE* scanned = current; scanned != nullptr; scanned = scanned->pNext) {
        if (IsUnsetText(scanned->szFirmware))
            continue;
        for (const TESSO_DEVICE* kept = stored; kept != nullptr; kept = kept->pNext) {
            if (!IsSameMac(kept->szMAC, scanned->szMAC))
                continue;
            if (!IsUnsetText(kept->szName))
                CopyToField(scanned->szName, FieldText(kept->szName));
            if (!IsUnsetText(kept->szDevicePassword))
                CopyToField(scanned->szDevicePassword, FieldText(kept->szDevicePassword));
            if (!IsUnsetText(kept->szNetworkPassword))
                CopyToField(scanned->szNetworkPassword, FieldText(kept->szNetworkPassword));
            scanned->nPriority = kept->nPriority;
            scanned->nStandby = kept->nStandby;
        }
    }
}

// Merges current into stored and returns the head of the list to write.
// Records for MAC texts stored lacks are put in front of it and kept in
// added, which owns them.
TESSO_DEVICE* MergeIntoStored(TESSO_DEVICE* stored, const TESSO_DEVICE* current,
                              std::vector<std::unique_ptr<TESSO_DEVICE>>& added) {
    TESSO_DEVICE* head = stored;
    for (const TESSO_DEVICE* scanned = current; scanned != nullptr; scanned = scanned->pNext) {
        TESSO_DEVICE* kept = FindDevice(head, scanned->szMAC);
        if (kept == nullptr) {
            added.emplace_back(NewDeviceRecord());
            kept = added.back().get();
            CopyToField(kept->szMAC, FieldText(scanned->szMAC));
            kept->pNext = head;
            head = kept;
        }
        CopyToField(kept->szDevicePassword, FieldText(scanned->szDevicePassword));
        CopyToField(kept->szName, FieldText(scanned->szName));
        kept->nPriority = scanned->nPriority;
        kept->nStandby = scanned->nStandby;
    }
    return head;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the missing folders of a path, readable only by the user. Failures
// are left to the file's own creation to report.
void CreateFolders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Replaces the file at path by content: written into a new file beside it
// and renamed over it once it is on the disk, so the old file stays whole
// until the new one is. The file holds passwords: owner only.
bool ReplaceFile(const std::string& path, std::string_view content) {
    const std::string folder = FolderOf(path);
    CreateFolders(folder);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

}  // namespace

std::string FormatDeviceFile(const TESSO_DEVICE* list) {
    std::string out;
    for (const TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        for (auto field : TextFieldsInFileOrder(*record))
            AppendTextLine(out, TextOf(field));
        out += std::to_string(record->nStandby) + '\n';
        out += std::to_string(record->nPriority) + '\n';
        out += '\n';
    }
    return out;
}

int WriteFileDeviceInfoAll(TESSO_DEVICE* stored, TESSO_DEVICE* current, const char* path) {
    if (path == nullptr || (stored == nullptr && current == nullptr))
        return 0;
    std::vector<std::unique_ptr<TESSO_DEVICE>> added;
    const TESSO_DEVICE* list = stored == nullptr ? current : MergeIntoStored(stored, current, added);
    return ReplaceFile(path, FormatDeviceFile(list)) ? 1 : 0;
}

int ReadFileDeviceInfoAll(const char* path, TESSO_DEVICE* current, TESSO_DEVICE** stored) {
    if (path == nullptr)
        return 0;
    std::vector<std::unique_ptr<TESSO_DEVICE>> records;
    {
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "re"));
        if (file == nullptr)
            return 0;
        std::array<std::string, kWordsPerRecord> words;
        std::size_t count = 0;
        while (ReadWord(file.get(), words[count])) {
            if (++count < kWordsPerRecord)
                continue;
            records.push_back(ParseRecord(words));
            count = 0;
        }
    }
    // Each record read goes in front of the ones before it.
    TESSO_DEVICE* list = nullptr;
    for (auto& record : records) {
        record->pNext = list;
        list = record.release();
    }
    CompleteFromStored(current, list);
    if (list == nullptr)
        return 0;
    if (stored != nullptr)
        *stored = list;
    else
        DeleteList(list);
    return 1;
}

int KaplcWriteFileDeviceInfoAll(TESSO_DEVICE* stored, TESSO_DEVICE* current, const char* path) {
    try {
        return WriteFileDeviceInfoAll(stored, current, path);
    } catch (...) {
        return 0;
    }
}

int KaplcReadFileDeviceInfoAll(const char* path, TESSO_DEVICE* current, TESSO_DEVICE** stored) {
    try {
        return ReadFileDeviceInfoAll(path, current, stored);
    } catch (...) {
        return 0;
    }
}

std::string DeviceFilePath(const char* xdgDataHome, const char* home) {
    constexpr std::string_view kInDataFolder = "/tesso-utility/plc.data";
    // Relative folders are ignored: they would put the file wherever the
    // program happens to be started.
    if (xdgDataHome != nullptr && xdgDataHome[0] == '/')
        return std::string(xdgDataHome) + std::string(kInDataFolder);
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share" + std::string(kInDataFolder);
    return {};
}

std::string DefaultDeviceFilePath() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return DeviceFilePath(std::getenv("XDG_DATA_HOME"), home);
}
