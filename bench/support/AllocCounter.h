// Counts heap allocations made through the global operator new, for benchmarks that must show a
// warm path allocates nothing. Include in exactly one .cpp of a benchmark executable.
#pragma once
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::atomic<long long> g_allocations{0};

// Where a warm path still allocates: with FERNLOCK_ALLOC_TRACE set in the environment, every
// allocation made while tracing is on writes its call stack to standard error (symbolise the
// addresses with addr2line, or run under a debugger). backtrace_symbols_fd does not allocate.
inline std::atomic<bool> g_tracing{false};
inline thread_local bool t_inTrace = false;
inline void TraceAllocations(bool on) {
  static const bool wanted = std::getenv("FERNLOCK_ALLOC_TRACE") != nullptr;
  if (!wanted) return;
  if (on) {
    void* warm[2];
    backtrace(warm, 2);  // the first call loads the unwinder, which allocates: not while tracing
  }
  g_tracing.store(on);
}
inline void CountAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (!g_tracing.load(std::memory_order_relaxed) || t_inTrace) return;
  t_inTrace = true;
  void* frames[24];
  int n = backtrace(frames, 24);
  static const char kMark[] = "--- allocation\n";
  (void)!write(2, kMark, sizeof kMark - 1);
  backtrace_symbols_fd(frames, n, 2);
  t_inTrace = false;
}
}  // namespace bench_support

// Every form of new and delete is replaced together (plain, sized, nothrow and aligned), so each
// allocation and its release go through the same malloc and free: a form left to the library
// would pair a library allocation with our free, which sanitizer builds report. GCC cannot see
// that the pairs match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  bench_support::CountAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  bench_support::CountAllocation();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  bench_support::CountAllocation();
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  bench_support::CountAllocation();
  return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace bench_support {
inline void* AlignedAlloc(std::size_t n, std::align_val_t a) {
  CountAllocation();
  std::size_t align = static_cast<std::size_t>(a);
  std::size_t size = (n + align - 1) / align * align;  // aligned_alloc wants a multiple
  return std::aligned_alloc(align, size ? size : align);
}
}  // namespace bench_support

void* operator new(std::size_t n, std::align_val_t a) {
  if (void* p = bench_support::AlignedAlloc(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
  if (void* p = bench_support::AlignedAlloc(n, a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench_support::AlignedAlloc(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return bench_support::AlignedAlloc(n, a);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
