#pragma once
// Counts heap allocations of the whole process, every thread. Linking AllocationCounter.cpp
// replaces the global operator new/delete and the C allocation functions with counting ones
// that forward to the C library's allocator, so allocations made inside Qt (text, lists,
// events) and the imaging library count as well.

#include <cstdint>

namespace bench {

// Snapshot of the counters since the process started.
struct AllocationCount {
    uint64_t heap = 0;  // every allocation: malloc family and operator new alike
    uint64_t news = 0;  // the operator new calls among them
};

AllocationCount CountAllocations();

}  // namespace bench
