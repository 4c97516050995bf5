#pragma once

#include <new>
#include <utility>

#include "n2/log.h"

// The process-wide objects of the stack keep their instance in a static
// m_Instance and build it on first use. Creation is not synchronised: the
// library is opened, used and closed from one thread. A singleton class
// keeps its constructor and destructor private and befriends
// TSingletonAccess.
class TSingletonAccess {
public:
    // For the layers and the stack: running out of memory here is fatal.
    template <typename T, typename... Args>
    static T* GetOrCreate(T*& instance, Args&&... args) {
        if (instance == nullptr) {
            instance = new (std::nothrow) T(std::forward<Args>(args)...);
            if (instance == nullptr)
                PLCMGMT_FATAL("bad_alloc");
        }
        return instance;
    }

    // For the raw device and the driver object: an allocation failure
    // reaches the caller as std::bad_alloc.
    template <typename T, typename... Args>
    static T* GetOrCreateThrowing(T*& instance, Args&&... args) {
        if (instance == nullptr)
            instance = new T(std::forward<Args>(args)...);
        return instance;
    }

    // Deletes the instance, if any; safe to call twice. The pointer stays
    // valid while the destructor runs, so threads that the destructor joins
    // still find the object they belong to.
    template <typename T>
    static void Destroy(T*& instance) {
        delete instance;
        instance = nullptr;
    }
};
