// setpib FILE OFFSET byte VALUE [-v]
// Writes the decimal VALUE (0 to 255) as one byte at the hexadecimal OFFSET
// of FILE. With -v it says what it wrote on standard output; on any error it
// prints one line on standard error, nothing on standard output, leaves the
// file as it was and exits with 1.
#include <cstdio>
#include <string>

#include "pib_byte.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "setpib: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool verbose = argc == 6 && std::string(argv[5]) == "-v";
    if ((argc != 5 && !verbose) || std::string(argv[3]) != "byte")
        return Fail("usage: setpib FILE OFFSET byte VALUE [-v]");
    const std::string path = argv[1];
    const auto offset = standin::ParseHexOffset(argv[2]);
    if (!offset)
        return Fail("offset '" + std::string(argv[2]) + "' is not 1 to 8 hexadecimal digits");
    const auto value = standin::ParseByteValue(argv[4]);
    if (!value)
        return Fail("value '" + std::string(argv[4]) + "' is not a decimal number from 0 to 255");
    std::string error;
    if (!standin::WriteFileByte(path, *offset, *value, error))
        return Fail(error);
    if (verbose)
        std::printf("%s %X byte %u\n", path.c_str(), static_cast<unsigned>(*offset), static_cast<unsigned>(*value));
    return 0;
}
