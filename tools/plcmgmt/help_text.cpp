/*
 * Builds the help texts from the command table. The tool's help lists each row's name and usage
 * beside its summary through PrintTable, then adds the fixed paragraphs on DEVICE, the options and
 * the exit codes. A command's help shows that row's synopsis and details, followed by the same
 * fixed paragraphs.
 */
#include "help_text.h"

#include "table_printer.h"

namespace plccli {

namespace {

constexpr const char* kOptionsText =
    "Options (anywhere on the line):\n"
    "  --iface IF     host Ethernet adapter, by name or MAC address; default: the only one on which a\n"
    "                 power-line adapter answers discovery\n"
    "  --dpw DPW      device password to address the adapter with (16 to 64 characters); default: the\n"
    "                 password every adapter accepts for reading\n"
    "  --legacy       derive the message keys of --dpw as older adapters do\n"
    "  --mmv N        message version of the requests; default: the one the local adapter reported\n"
    "  --timeout MS   how long discovery listens for answers (default 500)\n"
    "  --kind KIND    upgrade only: FILE is one image of that kind (default: a package)\n"
    "  --coredump     monitor only: also ask the adapter for its core dump\n"
    "  --json         print the result as one JSON value\n"
    "  --help, -h     this help, or a command's help after the command\n"
    "  --version      the tool's and the libraries' versions\n";

constexpr const char* kDeviceText =
    "DEVICE is an adapter's MAC address (00:1F:84:10:00:01) or 'local' for the adapter on this host's\n"
    "Ethernet; 'local' is refused when several adapters claim to be it.\n";

// The numbers listed here must agree with the values of ExitCode, since scripts test them and both
// helps print this text.
constexpr const char* kExitCodesText =
    "Exit codes:\n"
    "  0  success\n"
    "  1  any other failure (the library could not start)\n"
    "  2  bad command line: unknown command or option, bad MAC address, number or password length,\n"
    "     or more values than one request can carry (param set)\n"
    "  3  no permission to capture: run as root, or 'sudo setcap cap_net_raw,cap_net_admin+ep plcmgmt'\n"
    "  4  unknown host interface, or several with adapters and no --iface\n"
    "  5  no power-line adapter answered discovery\n"
    "  6  time-out: the adapter did not answer\n"
    "  7  the adapter answered with an error confirmation or an unreadable message\n"
    "  8  the adapter refused, or the device password does not match\n"
    "  9  'local' is ambiguous: several adapters claim to be it; name one by its MAC address\n";

}  // namespace

// usage is read at index 0, so it must not be null. An empty usage means the command takes no
// arguments and adds no blank; for example name "info" with usage "DEVICE" gives "plcmgmt
// [OPTIONS] info DEVICE".
std::string CommandSynopsis(const CommandRow& row) {
    std::string synopsis = std::string("plcmgmt [OPTIONS] ") + row.name;
    if (row.usage[0] != '\0')
        synopsis += std::string(" ") + row.usage;
    return synopsis;
}

void PrintToolHelp(std::ostream& out) {
    out << "Usage: plcmgmt [OPTIONS] COMMAND [ARGUMENTS]\n"
           "Manages HomePlug AV power-line adapters of the KRLN family over raw Ethernet.\n\n"
           "Commands:\n";
    std::vector<TableRow> rows;
    for (const CommandRow& row : CommandTable()) {
        std::string call = row.name;
        if (row.usage[0] != '\0')
            call += std::string(" ") + row.usage;
        // The two-blank indent is part of the first cell, so PrintTable still lines the summaries
        // up in one column after the longest call.
        rows.push_back({"  " + call, row.summary});
    }
    // All-empty headings make PrintTable skip the heading line, so the list starts with its first
    // command.
    PrintTable(out, {"", ""}, rows);
    out << '\n' << kDeviceText << '\n' << kOptionsText << '\n' << kExitCodesText << '\n'
        << "'plcmgmt COMMAND --help' describes one command; 'man plcmgmt' all of them.\n";
}

void PrintCommandHelp(const CommandRow& row, std::ostream& out) {
    out << "Usage: " << CommandSynopsis(row) << "\n\n" << row.details << "\n\n";
    // A plain substring test on the usage text decides whether the DEVICE paragraph is shown, so
    // any usage mentioning DEVICE gets it.
    if (std::string(row.usage).find("DEVICE") != std::string::npos)
        out << kDeviceText << '\n';
    out << kOptionsText << '\n' << kExitCodesText;
}

}  // namespace plccli
