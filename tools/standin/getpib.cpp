// getpib FILE OFFSET byte
// Prints the byte at the hexadecimal OFFSET of FILE as a decimal number. On
// any error it prints one line on standard error, nothing on standard output,
// and exits with 1.
#include <cstdio>
#include <string>

#include "pib_byte.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "getpib: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[3]) != "byte")
        return Fail("usage: getpib FILE OFFSET byte");
    const auto offset = standin::ParseHexOffset(argv[2]);
    if (!offset)
        return Fail("offset '" + std::string(argv[2]) + "' is not 1 to 8 hexadecimal digits");
    std::string error;
    const auto value = standin::ReadFileByte(argv[1], *offset, error);
    if (!value)
        return Fail(error);
    std::printf("%u\n", static_cast<unsigned>(*value));
    return 0;
}
