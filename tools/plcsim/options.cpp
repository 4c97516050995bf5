#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace plcsim {

namespace {

bool ParseProbability(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1)
        return false;
    out = value;
    return true;
}

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > max)
        return false;
    out = value;
    return true;
}

}  // namespace

const char* UsageText() {
    return "usage: plcsim --iface IF --scenario FILE [--pcap FILE] [--log FILE] [--upgrade-dir DIR]\n"
           "              [--drop P] [--dup P] [--delay MS] [--bad-id P] [--bad-crc P] [--garbage P] [--seed N]\n"
           "Simulates a power-line network behind the Ethernet interface IF until SIGINT or SIGTERM.\n"
           "P is a probability from 0 to 1; MS milliseconds; N an unsigned seed for the faults.\n";
}

bool ParseOptions(int argc, const char* const* argv, TOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            options.showHelp = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) {
            error = "unexpected argument \"" + name + "\"";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        uint64_t number = 0;
        double probability = 0;
        auto needProbability = [&](double& target) {
            if (!ParseProbability(value, probability)) {
                error = "option " + name + " needs a probability from 0 to 1, got \"" + value + "\"";
                return false;
            }
            target = probability;
            return true;
        };
        if (name == "--iface") {
            options.interfaceName = value;
        } else if (name == "--scenario") {
            options.scenarioPath = value;
        } else if (name == "--pcap") {
            options.pcapPath = value;
        } else if (name == "--log") {
            options.logPath = value;
        } else if (name == "--upgrade-dir") {
            options.upgradeDir = value;
        } else if (name == "--drop") {
            if (!needProbability(options.faults.dropProbability))
                return false;
        } else if (name == "--dup") {
            if (!needProbability(options.faults.duplicateProbability))
                return false;
        } else if (name == "--bad-id") {
            if (!needProbability(options.faults.badIdProbability))
                return false;
        } else if (name == "--bad-crc") {
            if (!needProbability(options.faults.badCrcProbability))
                return false;
        } else if (name == "--garbage") {
            if (!needProbability(options.faults.garbageProbability))
                return false;
        } else if (name == "--delay") {
            // An hour is far beyond any time-out of the host; more is a typo.
            if (!ParseUnsigned(value, 3600000, number)) {
                error = "option --delay needs milliseconds from 0 to 3600000, got \"" + value + "\"";
                return false;
            }
            options.faults.delayMs = static_cast<uint32_t>(number);
        } else if (name == "--seed") {
            if (!ParseUnsigned(value, UINT64_MAX, number)) {
                error = "option --seed needs an unsigned number, got \"" + value + "\"";
                return false;
            }
            options.faults.seed = number;
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    if (options.showHelp)
        return true;
    if (options.interfaceName.empty()) {
        error = "option --iface is required";
        return false;
    }
    if (options.scenarioPath.empty()) {
        error = "option --scenario is required";
        return false;
    }
    return true;
}

}  // namespace plcsim
