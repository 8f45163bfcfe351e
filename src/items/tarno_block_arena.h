#ifndef TARNO_ITEMS_TARNO_BLOCK_ARENA_H_
#define TARNO_ITEMS_TARNO_BLOCK_ARENA_H_

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Memory for the nodes of one container, cut from a few large blocks: an
// item's properties are made, walked and dropped together, and one heap
// allocation per property made opening and destroying a case slow alike.
// Freed pieces are kept per size for reuse; the blocks are released with the
// arena. Pieces are aligned to 8 bytes. Not thread safe, like its container.
class tarno_block_arena {
 public:
  // The first block holds first_block bytes (a small default for 0); each
  // later block is twice the last, or the request when that is larger.
  explicit tarno_block_arena(std::size_t first_block);
  tarno_block_arena(const tarno_block_arena&) = delete;
  tarno_block_arena& operator=(const tarno_block_arena&) = delete;
  ~tarno_block_arena() = default;

  void* allocate(std::size_t bytes);
  // bytes: as given to allocate for this piece.
  void deallocate(void* piece, std::size_t bytes) noexcept;

 private:
  struct free_piece {
    free_piece* next;
  };

  static std::size_t rounded(std::size_t bytes);
  void* from_free_list(std::size_t bytes);
  void add_block(std::size_t bytes);

  std::vector<std::unique_ptr<std::byte[]>> blocks;
  std::byte* cursor = nullptr;
  std::byte* limit = nullptr;
  std::size_t next_block;
  // (piece size, first free piece of that size); few sizes occur.
  std::vector<std::pair<std::size_t, free_piece*>> free_lists;
};

// A standard allocator over one shared tarno_block_arena. Copies and
// rebinds share the arena; a container copy gets a fresh one, and a moved
// container takes its arena along. The arena goes with its last allocator.
template <typename T>
class tarno_arena_allocator {
 public:
  static_assert(alignof(T) <= 8, "arena pieces are aligned to 8 bytes");
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  // A fresh arena whose first block holds first_block bytes.
  explicit tarno_arena_allocator(std::size_t first_block = 0)
      : arena(std::make_shared<tarno_block_arena>(first_block)) {}
  // A move leaves the source as it was (it shares the arena), as allocators must.
  tarno_arena_allocator(const tarno_arena_allocator&) noexcept = default;
  template <typename U>
  tarno_arena_allocator(const tarno_arena_allocator<U>& other) noexcept  // NOLINT: rebinding
      : arena(other.arena) {}
  tarno_arena_allocator& operator=(const tarno_arena_allocator&) noexcept = default;
  ~tarno_arena_allocator() = default;

  T* allocate(std::size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T))); }
  void deallocate(T* piece, std::size_t n) noexcept { arena->deallocate(piece, n * sizeof(T)); }
  tarno_arena_allocator select_on_container_copy_construction() const {
    return tarno_arena_allocator();
  }

  template <typename U>
  bool operator==(const tarno_arena_allocator<U>& other) const noexcept {
    return arena == other.arena;
  }

 private:
  template <typename U>
  friend class tarno_arena_allocator;

  std::shared_ptr<tarno_block_arena> arena;
};

#endif  // TARNO_ITEMS_TARNO_BLOCK_ARENA_H_
