#include "node_name.h"

#include "code_page.h"
#include "page_support.h"

namespace tesso {

namespace {

// Length of the UTF-8 character that starts rest: its lead byte and the
// continuation bytes after it (a malformed sequence counts as one).
std::size_t CharacterLength(std::string_view rest) {
    std::size_t length = 1;
    while (length < rest.size() && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

}  // namespace

std::string StoredNodeName(std::string_view typed, int codePage) {
    if (typed.empty())
        return std::string(kUnsetText);
    std::string narrow;
    // Converted one character at a time, so that the cut falls between two.
    while (!typed.empty()) {
        const std::size_t length = CharacterLength(typed);
        const std::string_view character = typed.substr(0, length);
        const std::string converted = character == " " ? "_" : ConvertUtf8ToCodePage(character, codePage);
        if (narrow.size() + converted.size() > kNodeNameBytes)
            break;
        narrow += converted;
        typed.remove_prefix(length);
    }
    return narrow;
}

std::string DisplayName(IPageHost& host, const TESSO_DEVICE& record) {
    if (IsUnsetText(record.szName))
        return SiteText(host, record);
    return WindowText(FieldText(record.szName));
}

}  // namespace tesso
