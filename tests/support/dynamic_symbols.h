#pragma once

#include <string>
#include <vector>

namespace plctest {

// The names of the defined dynamic symbols of a shared library, as the
// binary utilities list them (mangled). Throws when they cannot be read.
std::vector<std::string> ReadDynamicSymbols(const std::string& library);

}  // namespace plctest
