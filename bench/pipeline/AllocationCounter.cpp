/*
 * Replaces the process's C allocation functions and global operator new and delete with versions
 * that forward to the C library's internal entry points and bump two atomic counters, which
 * CountAllocations reads as one snapshot. Each successful allocation from any thread, realloc and
 * posix_memalign included, adds one to the heap count through Counted. Each operator new call also
 * adds one to the new count before it allocates, so a failed new is still counted there. Frees and
 * deletes forward without counting, so both counts only grow.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// The C library's own allocator entry points, which the replacements forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* pointer);
}

namespace {

// Relaxed increments keep only the totals exact; a reader on another thread may see a value a few
// allocations behind.
std::atomic<uint64_t> heapCount{0};
std::atomic<uint64_t> newCount{0};

// Counts an allocation that succeeded.
void* Counted(void* pointer) {
    // A null result is a failed or empty allocation and is not counted.
    if (pointer != nullptr) heapCount.fetch_add(1, std::memory_order_relaxed);
    return pointer;
}

void* NewOrThrow(size_t size) {
    newCount.fetch_add(1, std::memory_order_relaxed);
    // Size 0 is raised to 1 so that new(0) still gets a usable non-null pointer instead of
    // whatever malloc(0) returns, which could be null and make it throw.
    if (void* pointer = Counted(__libc_malloc(size != 0 ? size : 1))) return pointer;
    throw std::bad_alloc();
}

void* AlignedNewOrThrow(size_t size, std::align_val_t alignment) {
    newCount.fetch_add(1, std::memory_order_relaxed);
    // The alignment enum is passed to memalign as a plain number; a zero size gets the same raise
    // to 1.
    if (void* pointer = Counted(__libc_memalign(static_cast<size_t>(alignment), size != 0 ? size : 1))) return pointer;
    throw std::bad_alloc();
}

}  // namespace

namespace bench {

AllocationCount CountAllocations() {
    return {heapCount.load(std::memory_order_relaxed), newCount.load(std::memory_order_relaxed)};
}

}  // namespace bench

// ---- C allocation functions ---------------------------------------------------------------

extern "C" {

void* malloc(size_t size) noexcept { return Counted(__libc_malloc(size)); }
void* calloc(size_t count, size_t size) noexcept { return Counted(__libc_calloc(count, size)); }
// A successful realloc counts as one allocation whether the block moved or was resized in place.
void* realloc(void* pointer, size_t size) noexcept { return Counted(__libc_realloc(pointer, size)); }
void* memalign(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(size_t alignment, size_t size) noexcept { return Counted(__libc_memalign(alignment, size)); }
void* valloc(size_t size) noexcept { return Counted(__libc_valloc(size)); }
void* pvalloc(size_t size) noexcept { return Counted(__libc_pvalloc(size)); }
// Frees are not counted; the counter measures allocation calls, not live blocks.
void free(void* pointer) noexcept { __libc_free(pointer); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    // Rejects an alignment below the pointer size or not a power of two: on a 64-bit build, 4
    // fails the first test and 24 fails the second (24 & 23 is 16). In that case, as when memory
    // runs out, *out is left untouched and nothing is counted.
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) return ENOMEM;
    *out = Counted(pointer);
    return 0;
}

}  // extern "C"

// ---- operator new and delete ----------------------------------------------------------------

void* operator new(size_t size) { return NewOrThrow(size); }
void* operator new[](size_t size) { return NewOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    // The nothrow forms reuse the throwing path and turn bad_alloc into nullptr.
    try {
        return NewOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AlignedNewOrThrow(size, alignment); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    try {
        return AlignedNewOrThrow(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}

// Every delete form ignores its size and alignment hints and hands the block to the C library's
// free, because plain and aligned blocks alike came from the C library allocator.
void operator delete(void* pointer) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { __libc_free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free(pointer); }
