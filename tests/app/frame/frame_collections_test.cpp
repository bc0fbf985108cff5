/*
 * Feeds small hand-built inputs to the collectors a frame runs over its windows, creatures, map
 * markers, inventory slots and render tiles, and compares what each returns. The window collectors
 * look rectangles up through an in-memory table that stands in for the toolkit, so no window is
 * ever drawn. The other tests pass plain structs or lambdas in the same way. Expected lists are
 * compared in order, except where the source is an unordered map, whose results are first sorted
 * or put into a set.
 */
#include "app/frame/frame_collections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace kavra::app {
namespace {

// The toolkit's memory of windows, as a plain table.
class FakeAreas final : public ui::WindowAreas {
 public:
  std::unordered_map<ui::WindowId, ui::Rect> rects;
  // An id without an entry gives nullopt, which is how a test presents a window that has no
  // remembered rectangle.
  std::optional<ui::Rect> area(ui::WindowId id) const override {
    const auto it = rects.find(id);
    if (it == rects.end()) return std::nullopt;
    return it->second;
  }
  bool move_area(ui::WindowId, ui::Vec2f) override { return false; }
  ui::Rect screen_rect() const override { return {0, 0, 800, 600}; }
};

net::OpenContainer container(std::uint8_t index) {
  net::OpenContainer open;
  open.index = index;
  return open;
}

// An empty list leaves no bit set, so no container counts as shown.
ContainerIndexSet indices(std::initializer_list<std::uint8_t> list) {
  ContainerIndexSet set;
  for (std::uint8_t index : list) set.set(index);
  return set;
}

TEST(CollectContainerWindows, KeepsShownContainersWithRememberedRectanglesInListOrder) {
  FakeAreas areas;
  const ui::Rect r0{0, 0, 10, 10}, r1{20, 0, 30, 10}, r2{40, 0, 50, 10};
  areas.rects[container_window_id(0)] = r0;
  areas.rects[container_window_id(1)] = r1;
  areas.rects[container_window_id(2)] = r2;
  const std::vector<net::OpenContainer> open = {container(0), container(1), container(2)};

  // Container 1 is open and has a rectangle, but its index is not in the set, so r1 is left out.
  EXPECT_EQ(collect_container_windows(open, indices({0, 2}), areas), (std::vector<ui::Rect>{r0, r2}));
  EXPECT_TRUE(collect_container_windows(open, indices({}), areas).empty());

  // Now all three indices are shown but window 1 has no rectangle: it is skipped, with no empty
  // rectangle in its place.
  areas.rects.erase(container_window_id(1));
  EXPECT_EQ(collect_container_windows(open, indices({0, 1, 2}), areas), (std::vector<ui::Rect>{r0, r2}));
}

TEST(CollectContainerWindows, OneIndexAlwaysAddressesOneWindow) {
  EXPECT_EQ(container_window_id(7), container_window_id(7));
  EXPECT_NE(container_window_id(7), container_window_id(8));
  // Ties the id to the window's label text: a change to the label on one side only would make
  // rectangle lookups miss.
  EXPECT_EQ(container_window_id(7), ui::window_id("container_window_7"));
}

TEST(CollectVisibleWindowRects, KeepsOrdinaryWindowsThatHaveARectangle) {
  FakeAreas areas;
  const ui::Rect ra{0, 0, 10, 10}, rb{5, 5, 20, 20}, rc{1, 1, 2, 2};
  areas.rects[1] = ra;
  areas.rects[2] = rb;
  areas.rects[3] = rc;
  areas.rects[5] = rc;
  // Windows 3 and 5 have rectangles and drop out by layer alone; 4 is an ordinary window without a
  // rectangle. The result follows this list's order, 1 then 2.
  const std::vector<VisibleWindow> visible = {
      {1, WindowLayer::Middle},  {3, WindowLayer::Background}, {4, WindowLayer::Middle},
      {5, WindowLayer::Tooltip}, {2, WindowLayer::Middle},     {6, WindowLayer::Debug},
  };
  EXPECT_EQ(collect_visible_window_rects(visible, areas), (std::vector<VisibleWindowRect>{{1, ra}, {2, rb}}));
}

TEST(CollectEntriesExcept, DropsEveryEntryOfTheMovedWindow) {
  const ui::Rect r1{0, 0, 1, 1}, r2{2, 2, 3, 3}, r3{4, 4, 5, 5};
  const std::vector<VisibleWindowRect> windows = {{10, r1}, {20, r2}, {10, r3}};
  // Id 10 stands first and last, so a collector that stopped at the first match would leave r3
  // behind.
  EXPECT_EQ(collect_entries_except(windows, 10), (std::vector<ui::Rect>{r2}));
  EXPECT_EQ(collect_entries_except(windows, 30), (std::vector<ui::Rect>{r1, r2, r3}));
}

// Two of the ids sit on either side of the player limit: 0x3FFFFFFF is the last player id and
// 0x40000000 the first that is not.
std::unordered_map<std::uint32_t, net::CreatureInfo> creature_table() {
  std::unordered_map<std::uint32_t, net::CreatureInfo> table;
  for (const auto& [id, name, x] : std::vector<std::tuple<std::uint32_t, const char*, std::int32_t>>{
           {0x3FFFFFFF, "Highest Player", 1}, {0x40000000, "Rat", 2}, {5, "Ann", 3}}) {
    net::CreatureInfo creature;
    creature.id = id;
    creature.name = name;
    creature.position = {x, 10, 7};
    table.emplace(id, creature);
  }
  return table;
}

TEST(CollectPlayerCreatures, PlayersAreIdsBelow0x40000000) {
  const auto table = creature_table();
  std::set<std::uint32_t> ids;
  // The collector yields pointers, so the table is a local that outlives the loop; the set removes
  // the map's unspecified order.
  for (const net::CreatureInfo* creature : collect_player_creatures(table)) ids.insert(creature->id);
  EXPECT_EQ(ids, (std::set<std::uint32_t>{5, 0x3FFFFFFF}));
}

TEST(CollectFromMapRecords, EveryCreatureByNameAndPosition) {
  auto records = collect_from_map_records(creature_table());
  // An unordered map has no fixed order, so the records are sorted by name before the comparison.
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  EXPECT_EQ(records,
            (std::vector<NamedPosition>{{"Ann", {3, 10, 7}}, {"Highest Player", {1, 10, 7}}, {"Rat", {2, 10, 7}}}));
}

struct PanelMarker {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int8_t z = 7;
};

TEST(CollectMarkersOnFloor, KeepsTheShownFloorsMarkersInsideThePanelWithUnshiftedIndices) {
  // Tiles with x >= 100 lie outside the panel.
  const auto point_of = [](std::int32_t x, std::int32_t y) -> std::optional<MinimapPoint> {
    if (x >= 100) return std::nullopt;
    return MinimapPoint{static_cast<float>(x) * 2.0f, static_cast<float>(y) * 2.0f};
  };
  struct Case {
    std::vector<PanelMarker> markers;
    std::vector<MarkerPoint> expected;
  };
  // In the first case the marker on floor 8 is dropped and the third keeps index 2, its place in
  // the full list, at (3 * 2, 3 * 2). In the second, x = 150 has no point on the panel, and the
  // next marker still reports index 1.
  const std::vector<Case> cases = {
      {{{1, 1, 7}, {2, 2, 8}, {3, 3, 7}}, {{0, {2, 2}}, {2, {6, 6}}}},
      {{{150, 1, 7}, {4, 5, 7}}, {{1, {8, 10}}}},
      {{{1, 1, 6}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collect_markers_on_floor(std::span<const PanelMarker>(c.markers), 0, 7, point_of), c.expected);
  }
}

// A forge as far as the slot question goes: the inventory slots its non-empty slots refer to, and
// its pending location.
struct FakeForge {
  std::set<std::uint32_t> slots;
  std::optional<std::uint32_t> pending;
};

// An empty pending compares unequal to every slot number, so without a pending location each slot
// in the set counts as held.
bool fake_forge_holds(const FakeForge& forge, const net::ItemLocation& location) {
  const auto* inventory = std::get_if<net::ItemLocation::Inventory>(&location.where);
  return inventory != nullptr && forge.slots.contains(inventory->slot) && forge.pending != inventory->slot;
}

TEST(CollectMatchingIndices, InventorySlotsHeldByTheForgeInAscendingOrder) {
  EXPECT_TRUE(collect_matching_indices(std::optional<FakeForge>{}, 0, 10, fake_forge_holds).empty());
  const std::optional<FakeForge> forge = FakeForge{{5, 3, 7, 10}, 7};
  // Slot 7 is pending and slot 10 is the excluded end of the range 0 to 10, which leaves 3 and 5.
  EXPECT_EQ(collect_matching_indices(forge, 0, 10, fake_forge_holds), (std::vector<std::uint32_t>{3, 5}));
}

// A tile is 32 world pixels wide: -2 becomes -64 and 5 becomes 160. The colour passes through
// unchanged and alpha is set to 1.
TEST(CollectRenderRecords, TileCoordinatesBecomeWorldPixelsWithAnOpaqueTint) {
  const auto records = collect_render_records({{-2, 5, 0.5f, 0.25f, 1.0f}, {0, 0, 0.0f, 0.0f, 0.0f}});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], (render::FlatInstance{{-64.0f, 160.0f}, {0.5f, 0.25f, 1.0f, 1.0f}}));
  EXPECT_EQ(records[1], (render::FlatInstance{{0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}));
}

TEST(DigitsOnly, KeepsAsciiDigitsOnly) {
  // Characters are filtered, not parsed as a number: "-5.0" loses its sign and point and becomes
  // "50". The Arabic digit's literal is split before the 4 because a hex escape would otherwise
  // take the 4 as one more hex digit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"12a3", "123"},
      {"abc", ""},
      {"", ""},
      {" 1 000 ", "1000"},
      {"\xd9\xa3"
       "4",
       "4"},  // ARABIC-INDIC DIGIT THREE, then 4
      {"-5.0", "50"},
  };
  for (const auto& [text, digits] : cases) EXPECT_EQ(digits_only(text), digits) << text;
}

}  // namespace
}  // namespace kavra::app
