/*
 * Works out what a click, a drag or a new window leads to, with no state of its own: the prompt
 * and the request lists belong to the callers and are changed in place. Moves and requests go
 * straight out through the net client. The tile lookups read the map store and fall back to a
 * neutral answer, the clicked position or 255, when nothing is found. Speech grouping returns
 * indices and window placement a position, which the caller has to apply.
 */
#include "app/frame/frame_helpers.hpp"

#include <algorithm>
#include <limits>

#include "app/shell/app_state.hpp"
#include "assets/world_map.hpp"

namespace kavra::app {

void move_thing(net::NetClient& net, const ForgeState* forge, const assets::DatFile& things,
                std::optional<MoveCountPrompt>& prompt, bool prompt_allowed, const net::ItemLocation& from,
                const net::ItemLocation& to, std::uint16_t item_id, std::uint8_t count) {
  // Either end in the forge stops the move, before a prompt can open for it.
  if (forge != nullptr && (forge_holds_item(*forge, from) || forge_holds_item(*forge, to))) return;
  const assets::ThingType* type = things.item(item_id);
  if (count >= 2 && type != nullptr && prompt_allowed && type->stackable) {
    // The open prompt keeps its own move; this second one is dropped, not queued.
    if (prompt) return;
    prompt = MoveCountPrompt{std::to_string(count), from, to, item_id, false, count, count};
    return;
  }
  net.move_item(from, to, item_id, count);
}

void send_cyclopedia_requests(net::NetClient& net, std::vector<CyclopediaRequest>& requests) {
  for (CyclopediaRequest& request : requests) {
    // Requests of kind 9 are not sent, but the clear below drops them with the rest.
    if (request.kind == 9) continue;
    net.cyclopedia_request(std::move(request.query));
  }
  requests.clear();
}

void send_guild_requests(net::NetClient& net, std::vector<net::GuildRequest>& requests) {
  // The requests are moved out, so the list holds only used-up entries until it is cleared.
  for (net::GuildRequest& request : requests) net.guild_request(std::move(request));
  requests.clear();
}

core::Position click_target_tile(const WorldMap& map, const assets::DatFile& things,
                                 const std::unordered_set<std::uint16_t>& on_bottom, std::int8_t z,
                                 std::int8_t cut_floor, core::Position clicked) {
  std::array<std::int8_t, 16> floors{};
  std::size_t count = 0;
  // Underground the clicked floor comes first, then up to two deeper and two higher ones, never
  // above 8: z = 10 gives 10, 11, 12, 9, 8. On the surface the scan runs from the cut-off floor
  // down to 7, at most eight entries.
  if (z >= 8) {
    floors[count++] = z;
    for (int c = z + 1; c <= std::min(z + 2, 15); ++c) floors[count++] = static_cast<std::int8_t>(c);
    for (int c = z - 1; c >= std::max(z - 2, 8); --c) floors[count++] = static_cast<std::int8_t>(c);
  } else {
    for (int c = std::max<int>(cut_floor, 0); c <= 7; ++c) floors[count++] = static_cast<std::int8_t>(c);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::int8_t c = floors[i];
    // Floor 6 seen from z = 7 gives d = 1, so the candidate lies one tile further in x and y.
    const std::int32_t d = z - c;
    const core::Position at{clicked.x + d, clicked.y + d, c};
    const assets::TileRef tile = map.tile_at(at);
    if (!tile) continue;
    if (tile->ground) return at;
    for (const assets::TileItem& item : tile->items) {
      const assets::ThingType* type = item.item_id >= 100 ? things.item(item.item_id) : nullptr;
      if ((type != nullptr && type->on_bottom) || on_bottom.contains(item.item_id)) return at;
    }
  }
  return clicked;
}

std::uint8_t tile_floor_change_kind(const App& app, core::Position position) {
  const assets::TileRef tile = app.world_map.tile_at(position);
  if (!tile) return 255;
  if (tile->ground) {
    const std::uint8_t kind = assets::floor_change_kind(*tile->ground);
    // A ground without a kind does not end the search; the items still get their turn.
    if (kind != 255) return kind;
  }
  for (const assets::TileItem& item : tile->items) {
    const std::uint8_t kind = assets::floor_change_kind(item.item_id);
    if (kind != 255) return kind;
  }
  return 255;
}

std::vector<std::vector<std::size_t>> group_speech_entries(std::span<const SpeechBubble> entries) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const SpeechBubble& entry = entries[i];
    auto group = std::find_if(groups.begin(), groups.end(), [&](const std::vector<std::size_t>& g) {
      // A group is created with one index, so front() always exists.
      const SpeechBubble& first = entries[g.front()];
      return first.position == entry.position && first.speaker == entry.speaker && first.speak_kind == entry.speak_kind;
    });
    if (group == groups.end()) {
      groups.push_back({i});
    } else {
      group->push_back(i);
    }
  }
  return groups;
}

std::optional<std::array<float, 2>> place_new_window(std::span<const ui::Rect> windows, float width, float height,
                                                     const ui::Rect& area, const std::optional<ui::Rect>& anchor) {
  const auto fits = [&](float x, float y) {
    return x >= area.left && x + width <= area.right && y >= area.top && y + height <= area.bottom;
  };
  if (windows.empty()) {
    if (!anchor) return std::nullopt;
    if (fits(anchor->left, anchor->bottom + 2.0f)) return std::array{anchor->left, anchor->bottom + 2.0f};
    return std::array{std::min(anchor->right + 2.0f, area.right - width), anchor->top};
  }
  float far_left = -std::numeric_limits<float>::infinity();
  float far_right = -std::numeric_limits<float>::infinity();
  float top = std::numeric_limits<float>::infinity();
  for (const ui::Rect& w : windows) {
    far_left = std::max(far_left, w.left);
    far_right = std::max(far_right, w.right);
    top = std::min(top, w.top);
  }
  const ui::Rect* chosen = nullptr;
  for (const ui::Rect& w : windows) {
    // A window belongs to the rightmost column when its left edge is less than half the new width
    // from the furthest one: for width 200, lefts of 600 and 520 share a column. With a positive
    // width the furthest window itself passes, so chosen is set after the loop.
    if (std::abs(w.left - far_left) >= width / 2.0f) continue;
    if (chosen == nullptr || w.bottom >= chosen->bottom) chosen = &w;
  }
  if (fits(chosen->left, chosen->bottom + 2.0f)) return std::array{chosen->left, chosen->bottom + 2.0f};
  if (fits(far_right + 2.0f, top)) return std::array{far_right + 2.0f, top};
  // Last resort, which may overlap other windows; one taller than the area starts at its top edge.
  return std::array{chosen->left, std::max(area.bottom - height, area.top)};
}

}  // namespace kavra::app
