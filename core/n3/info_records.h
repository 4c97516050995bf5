#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>

#include "interface_edge.h"
#include "n2/log.h"
#include "plcmgmt/types.h"

// The lists and tables that the information commands hand to their callers
// are C records (c_records.h): zeroed, from calloc, returned through the
// Free_ functions.
#include "c_records.h"
