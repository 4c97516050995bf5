// Exit codes of plcmgmt and the failure that carries one up to main. They are
// part of the tool's interface: scripts test them, --help and the manual
// page list them.
#pragma once

#include <stdexcept>
#include <string>

namespace plccli {

enum class ExitCode : int {
    kSuccess = 0,
    kFailure = 1,           // anything not listed below (the library could not start)
    kUsage = 2,             // bad command line: unknown option, bad MAC text, bad number, password length
    kNoPermission = 3,      // raw frames cannot be captured or sent by this user
    kUnknownInterface = 4,  // no host adapter by that name or MAC, or none could be chosen
    kNoAdapter = 5,         // no power-line adapter answered discovery
    kTimeout = 6,           // the adapter did not confirm within all attempts
    kDeviceError = 7,       // the adapter answered with its error confirmation, or with something unreadable
    kRefused = 8,           // the adapter refused (result code), or the device password does not match
    kAmbiguousLocal = 9,    // several adapters claim to be "local": name the adapter by its MAC address
};

// Thrown by the commands; main prints the message on standard error and
// exits with the code. Nothing of it crosses the library's C interface.
class CliFailure : public std::runtime_error {
public:
    CliFailure(ExitCode code, const std::string& message) : std::runtime_error(message), m_Code(code) {}
    ExitCode Code() const { return m_Code; }

private:
    ExitCode m_Code;
};

}  // namespace plccli
