/*
 * Finds, writes, removes and walks tiles through three layers: a hash of floor and sector
 * coordinates gives an index into the sector list, the sector's slot says where the tile's items
 * start in the pool, and a view joins the two. Writes go through own_sector and own_pool first, so
 * a map that shares storage with a copy detaches just the parts it changes. The pool never
 * shrinks: items of erased or outgrown tiles stay in it unused. Emptied sectors stay too, which
 * keeps the indexes in the directory valid.
 */
#include "assets/tile_map.hpp"

#include <atomic>
#include <stdexcept>

namespace kavra::assets {

TileMap::TileMap() = default;
TileMap::~TileMap() = default;
TileMap::TileMap(TileMap&&) noexcept = default;
TileMap& TileMap::operator=(TileMap&&) noexcept = default;

// The sectors and the pool are shared, not copied: see own_sector and own_pool.
TileMap::TileMap(const TileMap& other) = default;

// The copy is finished before the noexcept move, so a failed allocation leaves this map as it was.
TileMap& TileMap::operator=(const TileMap& other) {
  if (this != &other) *this = TileMap(other);
  return *this;
}

namespace {

// Whether the caller holds the only reference to a shared object, so that it may change it. A
// copy on another thread may have dropped its reference just before; the acquire fence orders
// that copy's last reads of the object before the caller's writes.
template <class T>
bool sole_owner(const std::shared_ptr<T>& shared) noexcept {
  if (shared.use_count() != 1) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  return true;
}

}  // namespace

// Replaces the pointer in this map alone; other copies keep the old sector. Pointers taken from
// the sector before this call may therefore show the old state.
TileMap::Sector& TileMap::own_sector(std::uint32_t index) {
  std::shared_ptr<Sector>& sector = sectors_[index];
  if (!sole_owner(sector)) sector = std::make_shared<Sector>(*sector);
  return *sector;
}

TileMap::Pool& TileMap::own_pool() {
  if (!pool_) {
    pool_ = std::make_shared<Pool>();
  } else if (!sole_owner(pool_)) {
    pool_ = std::make_shared<Pool>(*pool_);
  }
  return *pool_;
}

// The shift rounds down for negative coordinates too: x = 70 lies in sector 2, x = -1 in sector
// -1.
const TileMap::Sector* TileMap::sector_of(std::int8_t z, std::int32_t x, std::int32_t y) const noexcept {
  const auto it = directory_.find(key(z, x >> k_sector_shift, y >> k_sector_shift));
  return it == directory_.end() ? nullptr : sectors_[it->second].get();
}

// Presence of a ground is a separate flag, so id 0 remains usable as a ground.
TileView TileMap::view_of(const Slot_& slot) const noexcept {
  const std::optional<std::uint16_t> ground =
      slot.has_ground != 0 ? std::optional<std::uint16_t>(slot.ground) : std::nullopt;
  return TileView(ground, std::span<const TileItem>(pool_data() + slot.first, slot.count), slot.top_count);
}

core::Position TileMap::position_of(const Sector& sector, std::size_t slot) const noexcept {
  // In 64 bits: the sector of the last representable coordinates ends past the 32-bit range.
  const std::int64_t x = std::int64_t{sector.sx} * k_sector_side + static_cast<std::int64_t>(slot / k_sector_side);
  // Reverses slot_index: slot 197 is 6 * 32 + 5, so in sector (3, 0) it is x = 102, y = 5.
  const std::int64_t y = std::int64_t{sector.sy} * k_sector_side + static_cast<std::int64_t>(slot % k_sector_side);
  return core::Position{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), sector.z};
}

TileRef TileMap::find(core::Position position) const noexcept {
  const Sector* sector = sector_of(position.z, position.x, position.y);
  if (sector == nullptr) return nullptr;
  const Slot_& slot = sector->slots[slot_index(position.x, position.y)];
  if (slot.present == 0) return nullptr;
  return TileRef(view_of(slot));
}

TileView TileMap::at(core::Position position) const {
  const TileRef tile = find(position);
  if (!tile) throw std::out_of_range("no tile at the position");
  return *tile;
}

void TileMap::insert_or_assign(core::Position position, std::optional<std::uint16_t> ground,
                               std::span<const TileItem> items, std::uint16_t top_count) {
  const std::int32_t sx = position.x >> k_sector_shift;
  const std::int32_t sy = position.y >> k_sector_shift;
  // The index offered is the one the push_back below will fill; a known sector keeps its old
  // index.
  const auto [entry, made] =
      directory_.try_emplace(key(position.z, sx, sy), static_cast<std::uint32_t>(sectors_.size()));
  if (made) {
    auto sector = std::make_shared<Sector>();
    sector->sx = sx;
    sector->sy = sy;
    sector->z = position.z;
    sectors_.push_back(std::move(sector));
  }
  Sector& sector = own_sector(entry->second);
  Slot_& slot = sector.slots[slot_index(position.x, position.y)];
  // Only a new tile raises the counters. Its count of 0 sends it to the appending branch below.
  if (slot.present == 0) {
    slot.present = 1;
    ++sector.tiles;
    ++size_;
    slot.count = 0;
  }
  // A replaced tile keeps its place in the pool when the new items fit there.
  Pool& pool = own_pool();
  // Going from 3 items to 2 overwrites in place and leaves one entry unused. The slot then
  // remembers room for 2, so a later 3 are appended.
  if (items.size() > slot.count || slot.count == 0) {
    slot.first = static_cast<std::uint32_t>(pool.size());
    pool.insert(pool.end(), items.begin(), items.end());
  } else {
    std::copy(items.begin(), items.end(), pool.begin() + slot.first);
  }
  slot.count = static_cast<std::uint32_t>(items.size());
  slot.top_count = top_count;
  slot.has_ground = ground ? 1 : 0;
  slot.ground = ground.value_or(0);
  if (ground) {
    const auto floor = static_cast<std::uint8_t>(position.z);
    if (floor >= grounds_seen_.size()) grounds_seen_.resize(std::size_t{floor} + 1);
    std::vector<std::uint64_t>& bits = grounds_seen_[floor];
    if (bits.empty()) bits.resize(0x10000 / 64);
    // Ground 130 sets bit 2 of word 2. Bits are never cleared, neither here nor in erase.
    bits[*ground / 64] |= std::uint64_t{1} << (*ground % 64);
  }
}

std::span<const std::uint64_t> TileMap::grounds_seen(std::int8_t z) const noexcept {
  const auto floor = static_cast<std::uint8_t>(z);
  if (floor >= grounds_seen_.size()) return {};
  return grounds_seen_[floor];
}

bool TileMap::erase(core::Position position) {
  const auto it = directory_.find(key(position.z, position.x >> k_sector_shift, position.y >> k_sector_shift));
  if (it == directory_.end()) return false;
  // Checked on the shared sector, so erasing an absent tile copies nothing.
  if (sectors_[it->second]->slots[slot_index(position.x, position.y)].present == 0) return false;
  Sector& sector = own_sector(it->second);
  Slot_& slot = sector.slots[slot_index(position.x, position.y)];
  slot = Slot_{};
  --sector.tiles;
  --size_;
  return true;
}

TileMap::Iterator TileMap::begin() const {
  Iterator it(this, 0, 0);
  it.settle();
  return it;
}

TileMap::Iterator::value_type TileMap::Iterator::operator*() const {
  const Sector& sector = *map_->sectors_[sector_];
  return {map_->position_of(sector, slot_), map_->view_of(sector.slots[slot_])};
}

TileMap::Iterator& TileMap::Iterator::operator++() {
  ++slot_;
  settle();
  return *this;
}

// Moves to the first present slot at or after the current one, skipping sectors without tiles
// unscanned. Past the last sector it stops at slot 0, the state end() compares against.
void TileMap::Iterator::settle() {
  while (sector_ < map_->sectors_.size()) {
    const Sector& sector = *map_->sectors_[sector_];
    if (sector.tiles != 0) {
      while (slot_ < k_sector_tiles && sector.slots[slot_].present == 0) ++slot_;
      if (slot_ < k_sector_tiles) return;
    }
    ++sector_;
    slot_ = 0;
  }
  slot_ = 0;
}

bool operator==(const TileMap& a, const TileMap& b) {
  // With equal sizes, finding each tile of a in b also rules out extra tiles in b. Sector order
  // and pool layout may differ.
  if (a.size() != b.size()) return false;
  for (const auto& [position, tile] : a) {
    const TileRef other = b.find(position);
    if (!other || !(*other == tile)) return false;
  }
  return true;
}

}  // namespace kavra::assets
