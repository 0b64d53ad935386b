#pragma once

// Counts the heap allocations of a test program, so that a steady frame can be shown to
// allocate nothing. Including this header replaces the program's global operator new and
// delete: include it in exactly one source file of a test program.
//
// An AllocationWatch counts what its own thread allocates from its construction on (other
// threads, such as the HTTP worker, are not the frame's business). With the environment variable
// CRAYON_TRACE_ALLOCATIONS set, every allocation a watch counts also writes a backtrace to
// standard error (decode the addresses with addr2line -f -C -e <test binary>), which is how a
// stray allocation is found.

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace testing_support {

namespace allocation_detail {
inline std::atomic<long> g_total{0};
inline thread_local long t_count = 0;
inline thread_local int t_tracing = 0;
inline thread_local bool t_inTrace = false;

inline void Note(std::size_t size) {
    ++g_total;
    ++t_count;
    if (t_tracing > 0 && !t_inTrace) {
        t_inTrace = true;
        void* frames[48];
        int n = backtrace(frames, 48);
        char header[64];
        int len = std::snprintf(header, sizeof header, "--- allocation of %zu bytes\n", size);
        if (len > 0) (void)!write(2, header, static_cast<size_t>(len));
        backtrace_symbols_fd(frames, n, 2);
        t_inTrace = false;
    }
}
inline void* Allocate(std::size_t size) {
    Note(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
inline void* AllocateAligned(std::size_t size, std::align_val_t align) {
    Note(size);
    std::size_t a = static_cast<std::size_t>(align);
    std::size_t rounded = (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded ? rounded : a)) return p;
    throw std::bad_alloc();
}
}  // namespace allocation_detail

// Allocations by every thread since the program started.
inline long TotalAllocations() { return allocation_detail::g_total.load(); }

// Allocations by the constructing thread while the watch lives.
class AllocationWatch {
public:
    AllocationWatch()
        : _start(allocation_detail::t_count), _tracing(std::getenv("CRAYON_TRACE_ALLOCATIONS") != nullptr) {
        if (_tracing) ++allocation_detail::t_tracing;
    }
    ~AllocationWatch() {
        if (_tracing) --allocation_detail::t_tracing;
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    long Count() const { return allocation_detail::t_count - _start; }
    // Starts counting again from now.
    void Restart() { _start = allocation_detail::t_count; }

private:
    long _start;
    bool _tracing;
};

}  // namespace testing_support

void* operator new(std::size_t size) { return testing_support::allocation_detail::Allocate(size); }
void* operator new[](std::size_t size) { return testing_support::allocation_detail::Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    return testing_support::allocation_detail::AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return testing_support::allocation_detail::AllocateAligned(size, align);
}
// The nothrow forms too: every allocation the program frees through these must come from here.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testing_support::allocation_detail::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    try {
        return testing_support::allocation_detail::AllocateAligned(size, align);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
    return operator new(size, align, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
