#pragma once
// Creating the module's parts: a part that cannot be made (out of memory, or its constructor
// threw) is left null and reported through the diagnostic sink; nothing is thrown.

#include "platform/DebugOutput.h"

#include <utility>

template <typename T, typename... Args>
T* NewOrNull(const char* what, Args&&... args) {
    try {
        return new T(std::forward<Args>(args)...);
    } catch (...) {
        platform::OutputCaughtException(what);
        return nullptr;
    }
}
