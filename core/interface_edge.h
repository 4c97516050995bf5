#pragma once

#include <exception>
#include <new>

#include "n2/log.h"
#include "plcmgmt/types.h"

// No exception may cross into a C caller: every exported function runs its
// body through one of these.

enum class TOutOfMemory {
    kFailure,  // the caller gets the failure value (building the driver object)
    kFatal,    // the library's rule everywhere else: "bad_alloc" in the error log, exit
};

// Runs body; an exception that escapes it is traced and failureValue
// returned (or, by default, running out of memory is fatal).
template <typename Result, typename Body>
Result CallFromCInterface(const char* function, Result failureValue, Body body,
                          TOutOfMemory outOfMemory = TOutOfMemory::kFatal) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc& failure) {
        if (outOfMemory == TOutOfMemory::kFatal)
            PLCMGMT_FATAL("bad_alloc");
        PLCMGMT_TRACE("%s(): %s", function, failure.what());
    } catch (const std::exception& failure) {
        PLCMGMT_TRACE("%s(): %s", function, failure.what());
    } catch (...) {
        PLCMGMT_TRACE("%s(): unknown exception", function);
    }
    return failureValue;
}

// The same for exported functions without a result.
template <typename Body>
void CallFromCInterface(const char* function, Body body,
                        TOutOfMemory outOfMemory = TOutOfMemory::kFatal) noexcept {
    CallFromCInterface(
        function, 0,
        [&body] {
            body();
            return 0;
        },
        outOfMemory);
}

// Runs a command for a result record. A null record is a contract violation;
// running out of memory is fatal; any other failure below the command (the
// driver object failing to start its threads) leaves status 0, as if nothing
// had answered.
template <typename Record, typename Command>
void RunCommandFromCInterface(const char* function, Record* result, Command command) noexcept {
    PLCMGMT_ASSERT(result != nullptr);
    const bool completed = CallFromCInterface(
        function, false,
        [&] {
            command();
            return true;
        },
        TOutOfMemory::kFatal);
    if (!completed)
        result->status = PLCMGMT_STATUS_NO_CONFIRMATION;
}

// The same into a zeroed result record: for commands whose record holds
// nothing of the caller's before the call.
template <typename Result, typename Command>
void RunCommandBehindCInterface(const char* name, Result* result, Command command) noexcept {
    PLCMGMT_ASSERT(result != nullptr);
    *result = Result{};
    RunCommandFromCInterface(name, result, command);
}
