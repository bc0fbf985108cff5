#pragma once
// The atlas pages' pixels made on worker threads, ahead of the upload by as many pages as there are
// slots: each page is filled, premultiplied and reduced to its mip chain (render/atlas.hpp) into a
// slot, while the thread that owns the GPU hands the slots to the driver in page order. The slots
// bound the memory: a worker waits for the upload to free one. With one slot a page is made and
// then uploaded, one after the other, and the CPU holds one page's pixels at a time.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "render/atlas.hpp"

namespace kavra::render {

class AtlasPageMaker {
 public:
  // Starts `workers` threads (at least one) with `slots` pages of room (at least one). The layout
  // and the sheet must outlive the maker.
  AtlasPageMaker(const AtlasLayout& layout, const assets::SpriteSheet& sheet, std::uint32_t levels,
                 std::uint32_t workers = 2, std::uint32_t slots = 3);
  // Stops the workers, dropping pages not asked for.
  ~AtlasPageMaker();
  AtlasPageMaker(const AtlasPageMaker&) = delete;
  AtlasPageMaker& operator=(const AtlasPageMaker&) = delete;

  // Mip level `level` of `page`, waiting until it is made. Pages are asked for in ascending order
  // (the levels of one page in any order); asking for a page frees the slots of the pages before,
  // so a level stays valid until a later page is asked for. A worker's exception is rethrown here.
  std::span<const std::uint8_t> level(std::uint32_t page, std::uint32_t level);

  // The sprite faults of the pages asked for so far, in page order.
  std::vector<AtlasSpriteFault> take_faults();

 private:
  struct Slot {
    std::vector<std::uint8_t> bytes;  // every level, level 0 first
    std::vector<AtlasSpriteFault> faults;
    std::int64_t ready_page = -1;
  };
  void work();
  void make(std::uint32_t page, Slot& slot) const;

  const AtlasLayout& layout_;
  const assets::SpriteSheet& sheet_;
  std::vector<std::size_t> level_offsets_;  // into a slot's bytes; one past the last level at the end
  std::vector<std::uint32_t> level_sides_;
  std::uint32_t page_count_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::uint32_t next_to_make_ = 0;     // the next page a worker takes
  std::uint32_t freed_before_ = 0;     // pages below this no longer hold a slot
  std::int64_t taken_faults_of_ = -1;  // the last page whose faults were collected
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<AtlasSpriteFault> faults_;
  std::vector<std::thread> workers_;
};

}  // namespace kavra::render
