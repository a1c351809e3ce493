// The count of allocations: every form of the global operator new replaced by one that counts.
#include "bench/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts requests to the global allocation operators and hands them to the C allocator. Two
// helpers raise a process-wide total and the calling thread's tally before asking for memory, so a
// failed request counts too. Frees lower neither number: the difference of two readings tells what
// the code between them requested.
std::atomic<std::uint64_t> allocations{0};
thread_local std::uint64_t threadAllocations = 0;

void* allocate(std::size_t size) {
  // Relaxed is enough: the number orders no other memory.
  allocations.fetch_add(1, std::memory_order_relaxed);
  ++threadAllocations;
  // malloc(0) may return null, which would pass for exhaustion here, so zero asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  ++threadAllocations;
  const auto align = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment: 100 bytes at 64 give 163 / 64 * 64 =
  // 128.
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace bench {
std::uint64_t allocationCount() { return allocations.load(std::memory_order_relaxed); }
std::uint64_t threadAllocationCount() { return threadAllocations; }
}  // namespace bench

// Every form of the global operator new and delete, so that no allocation escapes the count.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (...) {
    return nullptr;
  }
}
// Forwards to the scalar form, so the request is counted once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return allocateAligned(size, alignment);
}
// free takes blocks from malloc and aligned_alloc alike, so the forms below ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
