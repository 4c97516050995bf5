#pragma once

#include <cstddef>
#include <string>

#include "n2/sniff_session.h"

// Captures that sessions no longer need, kept open for the next session on
// the same interface. Activating a capture costs the kernel a grace period
// (the receive ring) and closing one two more: some 30 ms per interface on a
// small machine, paid each time the library is opened and closed, which the
// utility does twice per scan. A kept capture takes no frames (its filter
// refuses all of them), is emptied before it is kept, and is handed out
// again only for the same interface name in the same network namespace,
// while that interface still has the index the capture is bound to and the
// capture has seen no error. So the next session starts as on a fresh
// capture, without the frames of the time between.
//
// Kept captures stay open until a session takes them, until more than
// MAX_KEPT are kept (the oldest is closed), or until the process ends: then
// the kernel closes them, and no exit waits for it.
class TCapturePool {
public:
    static constexpr size_t MAX_KEPT = 16;

    // A kept capture of the interface called name in the calling thread's
    // network namespace, as a fresh one is (no filter, blocking); null when
    // there is none.
    static TCaptureHandle Take(const std::string& name);
    // Keeps handle, a working capture on the interface called name whose
    // capture loop has ended. A capture that cannot be emptied, or whose
    // namespace and interface index cannot be read, is closed instead.
    static void Keep(const std::string& name, TCaptureHandle handle);
    // How many captures are kept.
    static size_t KeptCount();
};
