#include "assets/sprite_id_pool.hpp"

#include <algorithm>
#include <vector>

#include "assets/prefault.hpp"

namespace kavra::assets {

struct SpriteIdPool::Blocks {
  struct Block {
    std::unique_ptr<std::uint16_t[]> ids;
    std::size_t used = 0;
    std::size_t capacity = 0;
    // Ids below this index sit on pages already asked for in one go (see prefault.hpp).
    std::size_t prepared = 0;
  };
  std::vector<Block> list;

  Block& add(std::size_t capacity) {
    Block& block = list.emplace_back();
    block.ids = std::make_unique_for_overwrite<std::uint16_t[]>(capacity);
    block.capacity = capacity;
    return block;
  }
};

namespace {

// Blocks made for runs that no reserve() foresaw; a larger run gets a block of its own.
constexpr std::size_t k_block_ids = 4096;
// Pages of a large block are asked for this many ids ahead of the writes.
constexpr std::size_t k_prepare_ids = 32 * 1024;

}  // namespace

void SpriteIdPool::reserve(std::size_t count) {
  if (!blocks_) blocks_ = std::make_shared<Blocks>();
  if (!blocks_->list.empty()) {
    const Blocks::Block& last = blocks_->list.back();
    if (last.capacity - last.used >= count) return;
  }
  if (count > 0) blocks_->add(count);
}

std::span<std::uint16_t> SpriteIdPool::allocate(std::size_t count) {
  if (count == 0) return {};
  if (!blocks_) blocks_ = std::make_shared<Blocks>();
  Blocks::Block* block = blocks_->list.empty() ? nullptr : &blocks_->list.back();
  if (block == nullptr || block->capacity - block->used < count) block = &blocks_->add(std::max(count, k_block_ids));
  const std::size_t end = block->used + count;
  if (end > block->prepared) {
    const std::size_t until = std::min(block->capacity, std::max(end, block->prepared + k_prepare_ids));
    prefault_for_write(block->ids.get() + block->prepared, (until - block->prepared) * sizeof(std::uint16_t));
    block->prepared = until;
  }
  std::span<std::uint16_t> run(block->ids.get() + block->used, count);
  block->used = end;
  return run;
}

std::span<const std::uint16_t> SpriteIdPool::store(std::span<const std::uint16_t> ids) {
  const std::span<std::uint16_t> run = allocate(ids.size());
  std::ranges::copy(ids, run.begin());
  return run;
}

}  // namespace kavra::assets
