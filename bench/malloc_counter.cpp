#include "bench/malloc_counter.h"

#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

// glibc's own allocator under its internal names; the replacements below count and forward.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
std::atomic<long> g_mallocs{0};
std::atomic<long> g_news{0};
std::atomic<long> g_libraryNews{0};
std::atomic<bool> g_tracing{false};
thread_local bool t_inTrace = false;

void Count() { g_mallocs.fetch_add(1, std::memory_order_relaxed); }

void Trace() {
    if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
    // backtrace may allocate the first time it runs; those allocations are not traced.
    t_inTrace = true;
    void* frames[32];
    int n = backtrace(frames, 32);
    static const char kHeader[] = "--- allocation\n";
    (void)!write(2, kHeader, sizeof kHeader - 1);
    backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
}
}  // namespace

// The benchmark's link exports these (see bench/CMakeLists.txt), so libraries loaded later,
// the GL driver among them, call them too.
extern "C" {
void* malloc(size_t size) noexcept {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    Count();
    return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(size_t alignment, size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) noexcept {
    Count();
    return __libc_valloc(size);
}
void* pvalloc(size_t size) noexcept {
    Count();
    return __libc_pvalloc(size);
}
}

// The program's own code, where the game, the engine and the standard library's templates they
// use are.
extern "C" char __executable_start;
extern "C" char etext;

namespace {
// Where the C++ standard library's code is loaded: its compiled parts (std::string's, for one)
// allocate on behalf of whoever called them, so they count with the program.
struct Range {
    uintptr_t begin = 0, end = 0;
};
Range StandardLibrary() {
    static const Range range = [] {
        Range r;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* out) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libstdc++")) return 0;
                Range& found = *static_cast<Range*>(out);
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& h = info->dlpi_phdr[i];
                    if (h.p_type != PT_LOAD || !(h.p_flags & PF_X)) continue;
                    found.begin = info->dlpi_addr + h.p_vaddr;
                    found.end = found.begin + h.p_memsz;
                }
                return 1;
            },
            &r);
        return r;
    }();
    return range;
}

// A call of operator new from `caller`: the program's (and the standard library's), or another
// library's (the GL driver's shader compiler is C++).
void CountNew(const void* caller) {
    const auto at = reinterpret_cast<uintptr_t>(caller);
    const Range library = StandardLibrary();
    const bool program =
        (at >= reinterpret_cast<uintptr_t>(&__executable_start) && at < reinterpret_cast<uintptr_t>(&etext)) ||
        (at >= library.begin && at < library.end);
    (program ? g_news : g_libraryNews).fetch_add(1, std::memory_order_relaxed);
    if (program) Trace();
}
void* New(size_t size) {
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* NewAligned(size_t size, std::align_val_t align) {
    if (void* p = memalign(static_cast<size_t>(align), size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) {
    CountNew(__builtin_return_address(0));
    return New(size);
}
void* operator new[](size_t size) {
    CountNew(__builtin_return_address(0));
    return New(size);
}
void* operator new(size_t size, std::align_val_t align) {
    CountNew(__builtin_return_address(0));
    return NewAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
    CountNew(__builtin_return_address(0));
    return NewAligned(size, align);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    CountNew(__builtin_return_address(0));
    return malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    CountNew(__builtin_return_address(0));
    return malloc(size ? size : 1);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    CountNew(__builtin_return_address(0));
    return memalign(static_cast<size_t>(align), size ? size : 1);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    CountNew(__builtin_return_address(0));
    return memalign(static_cast<size_t>(align), size ? size : 1);
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { free(p); }

namespace bench {

long MallocCount() { return g_mallocs.load(std::memory_order_relaxed); }
long NewCount() { return g_news.load(std::memory_order_relaxed); }
long LibraryNewCount() { return g_libraryNews.load(std::memory_order_relaxed); }

bool MallocCounterWorks() {
    // strdup allocates inside the C library, through the same interposable malloc that a
    // dlopen'ed driver calls.
    long before = MallocCount();
    char* copy = strdup("counted");
    bool counted = MallocCount() > before && copy;
    free(copy);
    return counted;
}

void TraceAllocations(bool on) { g_tracing.store(on, std::memory_order_relaxed); }

}  // namespace bench
