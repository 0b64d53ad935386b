#pragma once

// Counts every heap allocation of the benchmark process, on every thread and from every
// library (the GL driver's included): the benchmark program replaces malloc and its kin, and
// the global operator new. Linked into the benchmark program only.

namespace bench {

// Calls of malloc, calloc, realloc and the aligned forms since the process started.
long MallocCount();
// Calls of the global operator new from the program's own code (the game, the engine, the
// standard library's templates they use) and from the C++ standard library; each is also one
// of MallocCount.
long NewCount();
// Calls of operator new from the other libraries (the GL driver's shader compiler).
long LibraryNewCount();
// Whether the replacement is the one the C library and the loaded libraries call.
bool MallocCounterWorks();
// While on, every call of operator new from the program's code (what NewCount counts) writes
// a backtrace to standard error (decode the addresses with addr2line -f -C -e <program>),
// which is how the source of a steady frame's allocations is found.
void TraceAllocations(bool on);

}  // namespace bench
