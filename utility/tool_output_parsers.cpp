/*
 * Turns the text that the adapter tools print into fields and linked records, by splitting it into
 * words or non-blank lines and picking words at fixed positions. The split helpers return views
 * into the caller's text, so each result is read or copied before that text goes away. Device and
 * rate records come from NewDeviceRecord and NewRateRecord and are pushed at the head of the list
 * passed in. The key-write readers change records only after IsKeySetConfirmed accepts the tool's
 * standard error.
 */
#include "tool_output_parsers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "device_list.h"

namespace tesso {

namespace {

constexpr std::string_view kWordSeparators = " \t\r\n";
// Blanks within one line; used to step past the gap between a pcapdevs device name and its
// description.
constexpr std::string_view kBlanks = " \t";

// pcapdevs: the description is cut to this many characters.
constexpr std::size_t kDescriptionLimit = 65;
// int6k -ri: the chip identifier, at most 9 characters.
constexpr std::size_t kLocalChipWord = 2;
// The size of the caller's chipset buffer, one more than the nine characters the identifier may
// have.
constexpr std::size_t kChipsetOctets = 10;
// plctool -ri all: words of one line.
constexpr std::size_t kInfoMacWord = 1;
// Word positions count from 0, so the chip is the third blank-separated word of the line.
constexpr std::size_t kInfoChipWord = 2;
constexpr std::size_t kInfoFirmwareWord = 3;
// Rate tables: twelve counted words per adapter.
constexpr std::size_t kRateWordsPerAdapter = 12;
// Positions count only the words that are not skipped, so a skipped "Pri…" word does not shift the
// MAC or the rates.
constexpr std::size_t kRateMacWord = 2;
constexpr std::size_t kRateTxWord = 4;
constexpr std::size_t kRateRxWord = 10;
constexpr std::string_view kSkippedRateWord = "Pri";  // "Primary"
// Device-to-device rates: the value starts this far after the MAC, and is at
// most this long.
constexpr std::size_t kRateGapOctets = 4;
// Three characters, for example "123" or " 45"; DecimalValue stops at the first character that is
// not a digit.
constexpr std::size_t kRateDigits = 3;
// Key tools: the words that tell whether the key was taken.
constexpr std::size_t kSettingWord = 9;
// Word 9 is the tenth word and word 13 the fourteenth of the tool's standard error.
constexpr std::size_t kErrorWord = 13;
constexpr std::string_view kSettingText = "Setting";
constexpr std::string_view kErrorText = "error";
constexpr std::string_view kLocalSite = "LOC";

// Runs of separators count as one and no empty word is produced; each word is a view into text, so
// text must outlive the result.
std::vector<std::string_view> SplitWords(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(separators, position);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

// Splits only at '\n', so a '\r' stays at the end of a line. Lines made only of separators are
// dropped, so every line returned has at least one word.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(position, end - position);
        if (line.find_first_not_of(kWordSeparators) != std::string_view::npos)
            lines.push_back(line);
        // Steps past the '\n'; when the last line has none, end + 1 goes past the size and ends
        // the loop.
        position = end + 1;
    }
    return lines;
}

bool BeginsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Turns a null C string into an empty view, so callers can pass pointers straight through.
std::string_view TextOf(const char* text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

// The description of a pcapdevs line: what follows the device name, without
// leading apostrophes, up to the next one.
std::string_view DescriptionAfter(std::string_view line, std::string_view deviceName) {
    // The offset is taken from the two pointers, so deviceName must be a view into line itself, as
    // the words from SplitWords are. Example: "1 00:11:22:33:44:55 eth0 'Intel NIC'\r" gives "
    // 'Intel NIC'\r" after the name, "'Intel NIC'\r" without blanks, "Intel NIC'\r" without the
    // apostrophe and "Intel NIC" up to the next one.
    const std::size_t nameEnd = static_cast<std::size_t>(deviceName.data() - line.data()) + deviceName.size();
    std::string_view rest = line.substr(nameEnd);
    const std::size_t start = rest.find_first_not_of(kBlanks);
    rest = start == std::string_view::npos ? std::string_view() : rest.substr(start);
    // The min keeps remove_prefix within range when the text is empty or holds only apostrophes
    // (find then gives npos).
    rest.remove_prefix(std::min(rest.find_first_not_of('\''), rest.size()));
    rest = rest.substr(0, rest.find('\''));
    // Without a closing apostrophe the cut keeps the whole rest, including the '\r' that
    // SplitLines leaves.
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return rest.substr(0, kDescriptionLimit);
}

}  // namespace

// Works like atoi on a view that has no terminating zero. Example: "  -42abc" gives -42, "abc"
// gives 0 and "99999999999" gives INT_MAX. The check runs after every digit, so value stays well
// inside long long.
int DecimalValue(std::string_view text) {
    // The same six characters isspace accepts in the C locale.
    std::size_t position = text.find_first_not_of(" \t\r\n\v\f");
    if (position == std::string_view::npos)
        return 0;
    bool isNegative = false;
    if (text[position] == '+' || text[position] == '-') {
        isNegative = text[position] == '-';
        ++position;
    }
    long long value = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        value = value * 10 + (text[position] - '0');
        if (value > INT_MAX)
            return isNegative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(isNegative ? -value : value);
}

// Lines are counted after blank ones are dropped, so nicNumber 2 is the second non-blank line.
// Each such line has at least one word, so words[0] always exists.
int GetNIC(std::string_view text, int nicNumber, TESSO_NICPROFILE* profile, int* nicCount) {
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty())
        return 0;
    const int count = static_cast<int>(lines.size());
    // The count is stored even when nicNumber is out of range, so a caller can ask with 0 just to
    // learn how many adapters there are.
    if (nicCount != nullptr)
        *nicCount = count;
    if (nicNumber < 1 || nicNumber > count)
        return 0;
    const std::string_view line = lines[static_cast<std::size_t>(nicNumber - 1)];
    const std::vector<std::string_view> words = SplitWords(line, kWordSeparators);
    if (profile != nullptr) {
        profile->nIndex = DecimalValue(words[0]);
        // The MAC word is cut to kMacTextLength characters before it is copied.
        CopyToField(profile->szMAC, words.size() > 1 ? words[1].substr(0, kMacTextLength) : std::string_view());
        CopyToField(profile->szDescription, words.size() > 2 ? DescriptionAfter(line, words[2]) : std::string_view());
    }
    return 1;
}

// Returns 1 for any non-empty text, even when there is no third word and chipset is left alone.
int GetLocalChipset(std::string_view text, char* chipset) {
    if (text.empty())
        return 0;
    const std::vector<std::string_view> words = SplitWords(text, kWordSeparators);
    if (words.size() > kLocalChipWord && chipset != nullptr)
        CopyToField(chipset, kChipsetOctets, words[kLocalChipWord]);
    return 1;
}

TESSO_DEVICE* GetDeviceInfoA(std::string_view line) {
    TESSO_DEVICE* record = NewDeviceRecord();
    CopyToField(record->szType, "REM");
    // Splits only at spaces, so a tab or a '\r' stays part of a word.
    const std::vector<std::string_view> words = SplitWords(line, " ");
    if (words.size() > kInfoMacWord)
        CopyToField(record->szMAC, words[kInfoMacWord]);
    if (words.size() > kInfoChipWord)
        CopyToField(record->szChip, words[kInfoChipWord]);
    if (words.size() > kInfoFirmwareWord)
        CopyToField(record->szFirmware, words[kInfoFirmwareWord]);
    return record;
}

// The first line's record goes in first and so ends up deepest. Example: lines A, B and C on an
// existing list L give C, B, A (as "LOC"), then L.
TESSO_DEVICE* GetDeviceInfoAllA(std::string_view text, TESSO_DEVICE* list) {
    bool isFirst = true;
    for (const std::string_view line : SplitLines(text)) {
        TESSO_DEVICE* record = GetDeviceInfoA(line);
        if (isFirst)
            CopyToField(record->szType, kLocalSite);
        isFirst = false;
        record->pNext = list;
        list = record;
    }
    return list;
}

int GetDeviceToAllAvgRate(std::string_view text, TESSO_DEVICE_AVGRATE** list) {
    // New records go in front of the list the caller already has, not in place of it.
    TESSO_DEVICE_AVGRATE* head = list != nullptr ? *list : nullptr;
    TESSO_DEVICE_AVGRATE* current = nullptr;
    std::size_t counted = 0;
    for (const std::string_view word : SplitWords(text, kWordSeparators)) {
        if (BeginsWith(word, kSkippedRateWord))
            continue;
        // counted increases only for words that are not skipped, and record creation comes at
        // position 0 of each group of twelve, so current is set before positions 2, 4 and 10 use
        // it. A last group shorter than twelve still makes a record, with only the fields it
        // reached.
        switch (counted++ % kRateWordsPerAdapter) {
        case 0:
            current = NewRateRecord();
            current->pNext = head;
            head = current;
            break;
        case kRateMacWord:
            CopyToField(current->szMAC, word);
            break;
        case kRateTxWord:
            current->nTxRate = DecimalValue(word);
            break;
        case kRateRxWord:
            current->nRxRate = DecimalValue(word);
            break;
        default:
            break;
        }
    }
    // No record made: *list is left as it was.
    if (current == nullptr)
        return 0;
    if (list != nullptr)
        *list = head;
    else
        DeleteList(head);
    return 1;
}

int GetDeviceToDeviceAvgRate(std::string_view text, const char* toMAC, int* txRate, int* rxRate) {
    const std::string_view mac = TextOf(toMAC);
    if (mac.empty())
        return 0;
    // Example: a 17-character MAC found at offset 10 puts the transmit rate at 10 + 17 + 4 = 31.
    const std::size_t first = text.find(mac);
    if (first == std::string_view::npos)
        return 0;
    // The min keeps both substr calls from starting past the end, where they would throw.
    const std::size_t txStart = std::min(first + mac.size() + kRateGapOctets, text.size());
    // The second search starts after the first match, so that match cannot be found again; a MAC
    // printed only once gives 0.
    const std::size_t second = text.find(mac, txStart);
    if (second == std::string_view::npos)
        return 0;
    const std::size_t rxStart = std::min(second + mac.size() + kRateGapOctets, text.size());
    if (txRate != nullptr)
        *txRate = DecimalValue(text.substr(txStart, kRateDigits));
    if (rxRate != nullptr)
        *rxRate = DecimalValue(text.substr(rxStart, kRateDigits));
    return 1;
}

bool IsKeySetConfirmed(std::string_view errorText) {
    const std::vector<std::string_view> words = SplitWords(errorText, kWordSeparators);
    if (words.size() <= kSettingWord || !BeginsWith(words[kSettingWord], kSettingText))
        return false;
    // Text that stops after word 9 (13 or fewer words) counts as confirmed, because no error word
    // can be present.
    return words.size() <= kErrorWord || !BeginsWith(words[kErrorWord], kErrorText);
}

int SetRemoteDeviceNMK(std::string_view errorText, const char* deviceMAC, const char* devicePassword,
                       const char* networkPassword, TESSO_DEVICE* list) {
    // The result depends only on the tool's confirmation: it is 1 even when no record matches, or
    // when deviceMAC is null and nothing is changed.
    if (!IsKeySetConfirmed(errorText))
        return 0;
    for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        if (deviceMAC != nullptr && IsSameMac(record->szMAC, deviceMAC)) {
            CopyToField(record->szDevicePassword, TextOf(devicePassword));
            CopyToField(record->szNetworkPassword, TextOf(networkPassword));
        }
    }
    return 1;
}

int SetLocalDeviceNMK(std::string_view errorText, const char* networkPassword, TESSO_DEVICE* list) {
    if (!IsKeySetConfirmed(errorText))
        return 0;
    for (TESSO_DEVICE* record = list; record != nullptr; record = record->pNext) {
        // Only the first three characters of the site are compared, so any site beginning "LOC"
        // takes the password.
        if (BeginsWith(FieldText(record->szType), kLocalSite))
            CopyToField(record->szNetworkPassword, TextOf(networkPassword));
    }
    return 1;
}

}  // namespace tesso
