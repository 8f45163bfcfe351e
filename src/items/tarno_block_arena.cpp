#include "items/tarno_block_arena.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t piece_alignment = 8;
constexpr std::size_t default_block = 1024;

}  // namespace

tarno_block_arena::tarno_block_arena(std::size_t first_block)
    : next_block(first_block == 0 ? default_block : rounded(first_block)) {}

std::size_t tarno_block_arena::rounded(std::size_t bytes) {
  // Every piece can hold a free-list link once it is given back.
  const std::size_t at_least = std::max(bytes, sizeof(free_piece));
  return (at_least + piece_alignment - 1) & ~(piece_alignment - 1);
}

void* tarno_block_arena::allocate(std::size_t bytes) {
  const std::size_t size = rounded(bytes);
  if (void* reused = from_free_list(size)) {
    return reused;
  }
  if (static_cast<std::size_t>(limit - cursor) < size) {
    add_block(size);
  }
  void* piece = cursor;
  cursor += size;
  return piece;
}

void tarno_block_arena::deallocate(void* piece, std::size_t bytes) noexcept {
  if (piece == nullptr) {
    return;
  }
  const std::size_t size = rounded(bytes);
  // The latest piece goes back to the block, so a growing container's old
  // bucket array is not left behind when nothing came after it.
  if (static_cast<std::byte*>(piece) + size == cursor) {
    cursor = static_cast<std::byte*>(piece);
    return;
  }
  auto* freed = static_cast<free_piece*>(piece);
  for (auto& [piece_size, first] : free_lists) {
    if (piece_size == size) {
      freed->next = first;
      first = freed;
      return;
    }
  }
  try {
    freed->next = nullptr;
    free_lists.emplace_back(size, freed);
  } catch (const std::bad_alloc&) {
    // Without room for a new list the piece stays unused until the arena goes.
  }
}

void* tarno_block_arena::from_free_list(std::size_t size) {
  for (auto& [piece_size, first] : free_lists) {
    if (piece_size == size && first != nullptr) {
      free_piece* piece = first;
      first = piece->next;
      return piece;
    }
  }
  return nullptr;
}

void tarno_block_arena::add_block(std::size_t bytes) {
  const std::size_t size = std::max(bytes, next_block);
  blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
  cursor = blocks.back().get();
  limit = cursor + size;
  next_block = size * 2;
}
