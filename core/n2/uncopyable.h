#pragma once

#include "n2/export.h"

// Base of classes that own a unique resource (a layer, a thread, a handle).
class PLCMGMT_API Uncopyable {
protected:
    Uncopyable() = default;
    ~Uncopyable() = default;

public:
    Uncopyable(const Uncopyable&) = delete;
    Uncopyable& operator=(const Uncopyable&) = delete;
};
