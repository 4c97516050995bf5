#pragma once

#include "options.h"

namespace plcsim {

// Exit statuses of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBadInput = 2;

// Loads the scenario, opens the interface and the records, prints "ready" on
// standard output and answers frames until SIGINT or SIGTERM. Returns the
// exit status; the reason of a failure goes to standard error.
int RunSimulator(const TOptions& options);

}  // namespace plcsim
