/*
 * Worker threads turn atlas pages into finished mip chains while a consumer reads them in page
 * order. Slots form a ring, picked by page modulo slot count: work() claims the next page under
 * mutex_, make() fills its slot without the lock, and ready_page then publishes it. Asking level()
 * for a later page raises freed_before_, which lets workers reuse older slots. One condition
 * variable signals all of these changes, so waiters recheck their whole condition.
 */
#include "render/atlas_pages.hpp"

#include <algorithm>
#include <utility>

#include "assets/sprite_sheet.hpp"

namespace kavra::render {

AtlasPageMaker::AtlasPageMaker(const AtlasLayout& layout, const assets::SpriteSheet& sheet, std::uint32_t levels,
                               std::uint32_t workers, std::uint32_t slots)
    : layout_(layout), sheet_(sheet), page_count_(layout.page_count()) {
  // Levels lie back to back: for side 2048, level 0 starts at byte 0, level 1 at 16777216 and
  // level 2 at 20971520.
  std::size_t offset = 0;
  std::uint32_t side = layout.grid.side;
  for (std::uint32_t l = 0; l < std::max<std::uint32_t>(levels, 1); ++l) {
    level_offsets_.push_back(offset);
    level_sides_.push_back(side);
    offset += std::size_t{side} * side * 4;
    side = std::max<std::uint32_t>(side / 2, 1);
  }
  level_offsets_.push_back(offset);
  // No more slots or workers than there are pages to make.
  const std::uint32_t slot_count = std::clamp<std::uint32_t>(page_count_, 1, std::max<std::uint32_t>(slots, 1));
  slots_.resize(slot_count);
  const std::uint32_t worker_count = std::clamp<std::uint32_t>(page_count_, 1, std::max<std::uint32_t>(workers, 1));
  workers_.reserve(worker_count);
  // Threads start last, since work() reads the offsets and slots set up above.
  for (std::uint32_t w = 0; w < worker_count; ++w) workers_.emplace_back([this] { work(); });
}

AtlasPageMaker::~AtlasPageMaker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that a worker cannot miss it between checking its condition and going
    // to sleep.
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void AtlasPageMaker::make(std::uint32_t page, Slot& slot) const {
  slot.bytes.resize(level_offsets_.back());
  slot.faults.clear();
  const std::span<std::uint8_t> all(slot.bytes);
  const auto level_span = [&](std::size_t l) {
    return all.subspan(level_offsets_[l], level_offsets_[l + 1] - level_offsets_[l]);
  };
  fill_atlas_page(layout_, sheet_, page, level_span(0), slot.faults);
  // Premultiplying comes before the reduction, so the colour of transparent pixels does not bleed
  // into the smaller levels.
  premultiply_alpha(level_span(0));
  for (std::size_t l = 1; l < level_sides_.size(); ++l)
    next_mip_level(level_span(l - 1), level_sides_[l - 1], level_span(l));
}

void AtlasPageMaker::work() {
  for (;;) {
    std::uint32_t page = 0;
    Slot* slot = nullptr;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] {
        // With 3 slots and freed_before_ at 2, pages 2 to 4 may be made; page 5 would overwrite
        // the slot of page 2.
        return stopping_ || failure_ || next_to_make_ >= page_count_ || next_to_make_ < freed_before_ + slots_.size();
      });
      if (stopping_ || failure_ || next_to_make_ >= page_count_) return;
      page = next_to_make_++;
      slot = &slots_[page % slots_.size()];
    }
    try {
      make(page, *slot);
    } catch (...) {
      std::lock_guard lock(mutex_);
      // The slot's ready_page keeps its old value, so level() can tell that this page was not
      // finished.
      failure_ = std::current_exception();
      changed_.notify_all();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      slot->ready_page = page;
    }
    changed_.notify_all();
  }
}

std::span<const std::uint8_t> AtlasPageMaker::level(std::uint32_t page, std::uint32_t level) {
  std::unique_lock lock(mutex_);
  if (page > freed_before_) {
    freed_before_ = page;
    changed_.notify_all();
  }
  Slot& slot = slots_[page % slots_.size()];
  changed_.wait(lock, [&] { return failure_ || slot.ready_page == static_cast<std::int64_t>(page); });
  // A page finished before the failure is still handed out.
  if (slot.ready_page != static_cast<std::int64_t>(page)) std::rethrow_exception(failure_);
  // The first level asked for collects the page's faults; its other levels must not add them
  // again.
  if (taken_faults_of_ < static_cast<std::int64_t>(page)) {
    faults_.insert(faults_.end(), slot.faults.begin(), slot.faults.end());
    taken_faults_of_ = page;
  }
  const std::size_t l = std::min<std::size_t>(level, level_sides_.size() - 1);
  return std::span<const std::uint8_t>(slot.bytes)
      .subspan(level_offsets_[l], level_offsets_[l + 1] - level_offsets_[l]);
}

std::vector<AtlasSpriteFault> AtlasPageMaker::take_faults() {
  std::lock_guard lock(mutex_);
  return std::exchange(faults_, {});
}

}  // namespace kavra::render
