// Node names: what the information panes store for the name the user typed,
// and what the pages show for a record's name.
#pragma once

#include <string>
#include <string_view>

#include "device_records.h"
#include "page_host.h"

namespace tesso {

// Bytes a node name may take in szName (without its terminator).
inline constexpr std::size_t kNodeNameBytes = sizeof(TESSO_DEVICE::szName) - 1;

// The narrow text stored for a typed name (UTF-8): "null" for an empty name,
// otherwise the name with every blank made "_" (the device file keeps a name
// as one word), converted to codePage. A name whose narrow form needs more
// than 10 bytes is cut after the last whole character that fits, never
// inside one.
std::string StoredNodeName(std::string_view typed, int codePage);

// The name shown for a record: its szName in CGlobleVariable::nCodePage, or
// "Local" or "Remote" by its site when no name is set.
std::string DisplayName(IPageHost& host, const TESSO_DEVICE& record);

}  // namespace tesso
