// Memory kept for the one operation of a kind that is ever on its way, so that the wake-up of
// the I/O thread and a page's write, once for each frame, allocate nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace tolvek_sim::server {

/// The room of one operation: Asio keeps no memory of its own for one as large as a WebSocket
/// write. Whoever holds it outlives every operation allocated in it.
struct HandlerMemory {
  alignas(std::max_align_t) unsigned char bytes[2048];  ///< the operation, while `used`
  std::atomic<bool> used{false};                        ///< an operation is in `bytes`
};

/// Allocates an operation in its HandlerMemory, and anything larger or a second one on the
/// heap. A handler that returns it from get_allocator() is allocated through it.
template <typename T>
struct HandlerAllocator {
  using value_type = T;
  HandlerMemory* memory;  ///< where the operation goes

  explicit HandlerAllocator(HandlerMemory* m) : memory(m) {}
  template <typename U>
  HandlerAllocator(const HandlerAllocator<U>& other) : memory(other.memory) {}

  T* allocate(std::size_t n) {
    const std::size_t size = n * sizeof(T);
    if (size <= sizeof memory->bytes && !memory->used.exchange(true, std::memory_order_acquire)) {
      return reinterpret_cast<T*>(memory->bytes);
    }
    return static_cast<T*>(::operator new(size));
  }
  void deallocate(T* p, std::size_t) {
    if (reinterpret_cast<unsigned char*>(p) == memory->bytes) {
      memory->used.store(false, std::memory_order_release);
    } else {
      ::operator delete(p);
    }
  }
  template <typename U>
  bool operator==(const HandlerAllocator<U>& other) const {
    return memory == other.memory;
  }
  template <typename U>
  bool operator!=(const HandlerAllocator<U>& other) const {
    return memory != other.memory;
  }
};

}  // namespace tolvek_sim::server
