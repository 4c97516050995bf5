#include "code_page.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace {

const char* CodePageName(int codePage) {
    return codePage == 1251 ? "CP1251" : "CP1252";
}

// Length of the character that starts rest, for skipping one that cannot be
// converted: a UTF-8 lead byte with the continuation bytes that follow it (a
// cut or malformed sequence counts as one character), or a single byte.
std::size_t Utf8CharacterLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t length = 1;
    while (length < expected && length < rest.size() && (static_cast<unsigned char>(rest[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::size_t SingleByteLength(std::string_view) {
    return 1;
}

struct IconvCloser {
    void operator()(iconv_t descriptor) const { ::iconv_close(descriptor); }
};
using IconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Converts text from one character set to another, putting "?" for every
// character (as characterLength delimits it) that cannot be converted.
std::string Convert(std::string_view text, const char* from, const char* to,
                    std::size_t (*characterLength)(std::string_view)) {
    const IconvHandle converter(::iconv_open(to, from));
    std::string out;
    while (!text.empty()) {
        if (converter.get() == reinterpret_cast<iconv_t>(-1)) {
            // Without the converter only ASCII, common to all three, passes.
            const std::size_t length = characterLength(text);
            const auto c = static_cast<unsigned char>(text.front());
            out += length == 1 && c < 0x80 ? static_cast<char>(c) : '?';
            text.remove_prefix(length);
            continue;
        }
        char buffer[256];
        char* input = const_cast<char*>(text.data());
        std::size_t inputLeft = text.size();
        char* output = buffer;
        std::size_t outputLeft = sizeof buffer;
        const std::size_t result = ::iconv(converter.get(), &input, &inputLeft, &output, &outputLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(output - buffer));
        text.remove_prefix(text.size() - inputLeft);
        if (result == static_cast<std::size_t>(-1) && error != E2BIG && !text.empty()) {
            // EILSEQ (cannot be converted) or EINVAL (cut at the end).
            out += '?';
            text.remove_prefix(characterLength(text));
        }
    }
    return out;
}

}  // namespace

std::string ConvertUtf8ToCodePage(std::string_view utf8, int codePage) {
    return Convert(utf8, "UTF-8", CodePageName(codePage), Utf8CharacterLength);
}

std::string ConvertCodePageToUtf8(std::string_view narrow, int codePage) {
    return Convert(narrow, CodePageName(codePage), "UTF-8", SingleByteLength);
}
