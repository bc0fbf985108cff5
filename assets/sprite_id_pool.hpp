#pragma once
// Storage of the sprite ids of many thing types: each type points at its run of ids in a pool
// instead of owning a list of its own, so a table of ten thousand types makes a handful of
// allocations rather than one per type. Adding to a pool (or to any copy of it) is not safe from
// two threads at once; reading runs is.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

namespace kavra::assets {

class SpriteIdPool {
 public:
  // Room for `count` more ids in one block, so that a reader knowing a bound on its total stores
  // every run in a single allocation. The block is not zero-filled: only the pages that runs are
  // written into are ever touched.
  void reserve(std::size_t count);

  // A run of `count` ids for the caller to write. It never moves, and lives as long as any copy of
  // the pool (copies share their runs).
  std::span<std::uint16_t> allocate(std::size_t count);

  // A run holding a copy of `ids`.
  std::span<const std::uint16_t> store(std::span<const std::uint16_t> ids);
  std::span<const std::uint16_t> store(std::initializer_list<std::uint16_t> ids) {
    return store(std::span<const std::uint16_t>(ids.begin(), ids.size()));
  }

  // Which pool holds a run is no part of a table's value: the types compare their runs by content.
  friend bool operator==(const SpriteIdPool&, const SpriteIdPool&) noexcept { return true; }

 private:
  struct Blocks;
  std::shared_ptr<Blocks> blocks_;
};

}  // namespace kavra::assets
