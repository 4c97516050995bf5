// hpavkey -D PASSWORD | -M PASSWORD
// Prints the device access key (-D, from a device password of 16 to 64
// characters) or the network membership key (-M, from a network password of
// 8 to 64 characters) as 32 upper-case hexadecimal digits and a line end. A
// bad option or a password of the wrong length gives one line on standard
// error, nothing on standard output and exit status 1.
#include <cstdio>
#include <string>

#include "plcmgmt.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "hpavkey: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Fail("usage: hpavkey -D DEVICE-PASSWORD | -M NETWORK-PASSWORD");
    const std::string option = argv[1];
    const char* password = argv[2];
    const std::size_t length = std::string(password).size();
    unsigned char key[16];
    if (option == "-D") {
        if (plcmgmt_GenerateDAK(password, key) != 1)
            return Fail("a device password has 16 to 64 characters, this one " + std::to_string(length));
    } else if (option == "-M") {
        if (plcmgmt_GenerateNMK(password, key) != 1)
            return Fail("a network password has 8 to 64 characters, this one " + std::to_string(length));
    } else {
        return Fail("unknown option '" + option + "': use -D or -M");
    }
    for (unsigned char octet : key)
        std::printf("%02X", static_cast<unsigned>(octet));
    std::printf("\n");
    return 0;
}
