// The process's operator new and delete, counting allocations.
#include "counted_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Relaxed ordering is enough because only the running total is read, never an order relative to
// other memory.
std::atomic<long long> count{0};

void* counted(std::size_t size) {
  count.fetch_add(1, std::memory_order_relaxed);
  // A zero-size request asks malloc for 1 byte so that new still returns a distinct non-null
  // pointer; the count was already raised, so failed attempts count as well.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

// The nothrow forms reuse counted and turn its bad_alloc into nullptr.
void* counted_or_null(std::size_t size) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

long long counted_new::allocations() {
  return count.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
  return counted(size);
}
void* operator new[](std::size_t size) {
  return counted(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_or_null(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_or_null(size);
}
// Every delete form, sized and nothrow included, ignores its extra argument and frees, matching
// the malloc in counted.
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
