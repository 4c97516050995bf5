// The scratch file the parameter-block tools share: an adapter's block is
// read into it, changed and written back from it.
#pragma once

#include <string>

namespace tesso {

// Makes the scratch file empty and returns its path, for the tools to use as
// one argument. The file is private to the user: "temp.pib" in
// $XDG_RUNTIME_DIR when that is the user's own folder, otherwise in
// ~/.cache/tesso-utility (made 0700); it is created 0600 and never opened
// through a symbolic link, and a file there that is not the user's own
// regular file is refused. Emptying it keeps one adapter's block from being
// written to another when a read fails. Empty on any failure.
std::string PrepareScratchBlockFile();

}  // namespace tesso
