#include "n2/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

constexpr size_t kMessageBufferSize = 1028;

std::atomic<TraceSink> g_traceSink{nullptr};

// Ends the process at once: other threads of the library may hold locks that
// static destructors would wait for.
[[noreturn]] void EndProcess() {
    std::fflush(nullptr);
    _exit(1);
}

void AppendLocation(const char* logFile, const char* file, long line) {
    char location[kMessageBufferSize];
    std::snprintf(location, sizeof location, "file: '%s' line: '%d'\n", file, static_cast<int>(line));
    trace_to_file(logFile, location);
}

// Opens path for appending, as the logs may be opened: the current directory
// can be shared, so a symbolic link in place of the log is not followed (it
// could point at any file the process may write), a named pipe or device is
// not written to (opening a pipe without reader would block), and a new log
// is readable by its owner only. Null when the log cannot be used.
FILE* OpenLogForAppending(const char* path) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* log = fdopen(fd, "a");
    if (log == nullptr)
        close(fd);
    return log;
}

}  // namespace

uint32_t timestamp() {
    timeval now{};
    gettimeofday(&now, nullptr);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_usec) / 1000;
    return static_cast<uint32_t>(ms);
}

void trace_to_file(const char* path, const char* text) {
    FILE* log = OpenLogForAppending(path);
    if (log == nullptr)
        return;
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char clock[16];
    std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::fprintf(log, "[%s] ", clock);
    std::fprintf(log, "[%d] ", static_cast<int>(timestamp()));
    std::fprintf(log, "%s\n", text);
    std::fclose(log);
}

void error_fatal(const char* file, long line, const char* fmt, ...) {
    AppendLocation(kErrorLogFile, file, line);
    char message[kMessageBufferSize];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    trace_to_file(kErrorLogFile, message);
    EndProcess();
}

void check_assertion(const char* file, long line, bool condition) {
    if (condition)
        return;
    AppendLocation(kAssertLogFile, file, line);
    EndProcess();
}

void check_error(int result, const char* file, long line, const char* operation) {
    if (result != 0)
        error_fatal(file, line, "<%s::%s> ret: %d", file, operation, result);
}

void plcmgmt_trace(const char* fmt, ...) {
    const TraceSink sink = g_traceSink.load(std::memory_order_relaxed);
    if (sink == nullptr)
        return;
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    sink(text);
}

void SetTraceSink(TraceSink sink) {
    g_traceSink.store(sink, std::memory_order_relaxed);
}
