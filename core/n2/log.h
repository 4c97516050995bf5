#pragma once

#include <cstdint>

// The library's two log files, appended to in the current directory.
inline constexpr const char* kErrorLogFile = "pmgmt_err.log";
inline constexpr const char* kAssertLogFile = "pmgmt_assert.log";

// Milliseconds since the epoch, truncated to 32 bits (it wraps).
uint32_t timestamp();

// Appends "[HH:MM:SS] [<timestamp>] <text>\n" to path. Only a regular file
// is written, never through a symbolic link; a new file is created for its
// owner only (0600). Otherwise the line is dropped.
void trace_to_file(const char* path, const char* text);

// Records the source location and the formatted message in the error log and
// ends the process with exit status 1. Used for resource failures and states
// that cannot happen.
[[noreturn]] void error_fatal(const char* file, long line, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Contract check for the library's own callers: when condition is false the
// source location goes to the assertion log and the process ends with status 1.
// Never fed by received bytes.
void check_assertion(const char* file, long line, bool condition);

// A nonzero result of a semaphore operation is a fatal error naming the
// calling file and operation.
void check_error(int result, const char* file = __builtin_FILE(), long line = __builtin_LINE(),
                 const char* operation = __builtin_FUNCTION());

// Debug trace. Discarded unless a sink has been installed.
void plcmgmt_trace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs a receiver for trace texts (null discards them again).
using TraceSink = void (*)(const char* text);
void SetTraceSink(TraceSink sink);

#define PLCMGMT_ASSERT(condition) check_assertion(__FILE__, __LINE__, static_cast<bool>(condition))
#define PLCMGMT_FATAL(...) error_fatal(__FILE__, __LINE__, __VA_ARGS__)
#define PLCMGMT_TRACE(...) plcmgmt_trace(__VA_ARGS__)
