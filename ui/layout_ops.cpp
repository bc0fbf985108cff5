// Layout capture and apply, rescaling, snapping and the window lock.
//
// [SECTION] Toolkit window areas
// [SECTION] Capture and apply
// [SECTION] Rescaling
// [SECTION] Snapping
// [SECTION] Window lock

#include "ui/layout_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include <imgui_internal.h>

namespace kavra::ui {

// -----------------------------------------------------------------------------
// [SECTION] Toolkit window areas
// -----------------------------------------------------------------------------

WindowId window_id(std::string_view id_source) {
  // ImGui restarts a window name's hash at "###", so this is the id of every "<title>###<id_source>".
  // Asked every frame: the name is put together on the stack when it fits.
  constexpr std::string_view marker = "###";
  std::array<char, 128> name;
  if (id_source.size() > name.size() - marker.size()) {
    const std::string long_name = std::string(marker) + std::string(id_source);
    return ImHashStr(long_name.data(), long_name.size());
  }
  std::ranges::copy(marker, name.begin());
  std::ranges::copy(id_source, name.begin() + marker.size());
  return ImHashStr(name.data(), marker.size() + id_source.size());
}

std::optional<Rect> ImGuiWindowAreas::area(WindowId id) const {
  if (ImGui::GetCurrentContext() == nullptr) return std::nullopt;
  const ImGuiWindow* window = ImGui::FindWindowByID(id);
  if (window == nullptr) return std::nullopt;
  return Rect{window->Pos.x, window->Pos.y, window->Pos.x + window->Size.x, window->Pos.y + window->Size.y};
}

bool move_window_to(ImGuiContext& context, WindowId id, Vec2f pos) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  ImGuiWindow* window = ImGui::FindWindowByID(id);
  // The stored position is the window's top-left corner whatever pivot placed it first.
  if (window != nullptr) ImGui::SetWindowPos(window, ImVec2(pos.x, pos.y), ImGuiCond_Always);
  ImGui::SetCurrentContext(previous);
  return window != nullptr;
}

bool ImGuiWindowAreas::move_area(WindowId id, Vec2f pos) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  return context != nullptr && move_window_to(*context, id, pos);
}

Rect ImGuiWindowAreas::screen_rect() const {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  return Rect{viewport->Pos.x, viewport->Pos.y, viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y};
}

float side_window_opacity(float opacity) {
  if (std::isnan(opacity)) return kMaxWindowOpacity;
  return std::clamp(opacity, kMinWindowOpacity, kMaxWindowOpacity);
}

// -----------------------------------------------------------------------------
// [SECTION] Capture and apply
// -----------------------------------------------------------------------------

namespace {

Vec2f top_left(const Rect& r) { return Vec2f{r.left, r.top}; }
Vec2f extent(const Rect& r) { return Vec2f{r.width(), r.height()}; }

enum class CaptureSize { FromArea, Never };

WindowGeometry capture_hud_window(const HudWindow& window, std::string_view id_source, CaptureSize size,
                                  const WindowAreas& areas) {
  WindowGeometry geometry = default_geometry(window.open);
  geometry.opacity = window.opacity;
  if (auto rect = areas.area(window_id(id_source))) {
    geometry.pos = top_left(*rect);
    if (size == CaptureSize::FromArea) geometry.size = extent(*rect);
  }
  return geometry;
}

void apply_to_hud_window(HudWindow& window, const WindowGeometry& geometry) {
  window.open = geometry.open;
  window.opacity = geometry.opacity;
  window.pos = geometry.pos;
}

}  // namespace

WindowLayout capture_window_layout(const GameHud& hud, const WindowAreas& areas) {
  WindowLayout layout;
  layout.stats = capture_hud_window(hud.stats, kStatsWindow, CaptureSize::FromArea, areas);
  layout.inventory = capture_hud_window(hud.inventory, kInventoryWindow, CaptureSize::Never, areas);
  layout.skills = capture_hud_window(hud.skills, kSkillsWindow, CaptureSize::FromArea, areas);
  layout.chat = capture_hud_window(hud.chat, kChatWindow, CaptureSize::FromArea, areas);
  layout.minimap = capture_hud_window(hud.minimap, kMinimapWindow, CaptureSize::Never, areas);
  layout.minimap.size = Vec2f{hud.minimap_size, hud.minimap_size};
  layout.hotkeys = capture_hud_window(hud.hotkeys, kHotkeysWindow, CaptureSize::FromArea, areas);
  layout.options = capture_hud_window(hud.options, kOptionsWindow, CaptureSize::Never, areas);

  // The game view is always open and opaque; the HUD's own stored position wins over the area's.
  layout.game = capture_hud_window(default_hud_window(true), kGameViewWindow, CaptureSize::FromArea, areas);
  if (hud.game_view_pos) layout.game.pos = hud.game_view_pos;
  // A view fitted to a small screen keeps the player's size for the next, larger one.
  if (hud.game_view_size) layout.game.size = hud.game_view_size;

  // The application's own windows are closed here; it completes them from what it keeps.
  layout.battle = WindowGeometry{};
  layout.tracker = WindowGeometry{};
  layout.quest_tracker = WindowGeometry{};

  layout.ui = hud.ui;
  layout.skills_hidden = hud.skills_hidden;
  layout.screen_size = extent(areas.screen_rect());
  return layout;
}

bool apply_layout_to_hud(GameHud& hud, const WindowLayout& layout) {
  apply_to_hud_window(hud.stats, layout.stats);
  apply_to_hud_window(hud.inventory, layout.inventory);
  apply_to_hud_window(hud.skills, layout.skills);
  apply_to_hud_window(hud.chat, layout.chat);
  hud.chat.opacity = side_window_opacity(layout.chat.opacity);
  apply_to_hud_window(hud.minimap, layout.minimap);
  apply_to_hud_window(hud.hotkeys, layout.hotkeys);
  apply_to_hud_window(hud.options, layout.options);

  hud.stats_size = layout.stats.size;
  hud.skills_size = layout.skills.size;
  hud.chat_size = layout.chat.size;
  hud.hotkeys_size = layout.hotkeys.size;

  if (layout.minimap.size) hud.minimap_size = std::clamp(layout.minimap.size->x, 96.0f, 360.0f);

  hud.skills_hidden = layout.skills_hidden;
  hud.ui = layout.ui;

  if (layout.game.pos) hud.game_view_pos = layout.game.pos;
  // The view's size is the player's: a layout without one leaves it, never the size the view is
  // shown at on a smaller screen.
  if (layout.game.size) hud.game_view_size = layout.game.size;
  return layout.game.size.has_value();
}

void apply_window_layout(GameHud& hud, WindowAreas& areas, const WindowLayout& layout) {
  apply_layout_to_hud(hud, layout);

  hud.apply_stats_size = layout.stats.size.has_value();
  hud.apply_skills_size = layout.skills.size.has_value();
  hud.apply_chat_size = layout.chat.size.has_value();
  hud.apply_hotkeys_size = layout.hotkeys.size.has_value();
  hud.apply_game_view_size = layout.game.size.has_value();

  // The minimap and the game view are placed by the HUD from its own fields.
  const std::pair<const WindowGeometry*, std::string_view> moved[] = {
      {&layout.stats, kStatsWindow}, {&layout.inventory, kInventoryWindow}, {&layout.skills, kSkillsWindow},
      {&layout.chat, kChatWindow},   {&layout.hotkeys, kHotkeysWindow},     {&layout.options, kOptionsWindow},
  };
  for (const auto& [geometry, id_source] : moved) {
    // A window that the toolkit has not laid out yet is skipped: the HUD places it from its stored position.
    if (geometry->pos) areas.move_area(window_id(id_source), *geometry->pos);
  }
}

// -----------------------------------------------------------------------------
// [SECTION] Rescaling
// -----------------------------------------------------------------------------

Vec2f screen_scale_factors(const std::optional<Vec2f>& old_screen, Vec2f new_screen) {
  if (!old_screen || !(old_screen->x > 0.0f) || !(old_screen->y > 0.0f)) return Vec2f{1.0f, 1.0f};
  return Vec2f{new_screen.x / old_screen->x, new_screen.y / old_screen->y};
}

Vec2f keep_position_on_screen(Vec2f scaled, Vec2f screen) {
  auto place = [](float v, float limit) {
    // Also catches 0 times a factor that overflowed (a tiny old size from a damaged file): still 0.
    if (!(v >= 0.0f)) v = 0.0f;
    if (v > limit) v = limit;
    return v;
  };
  return Vec2f{place(scaled.x, std::max(screen.x - 60.0f, 0.0f)), place(scaled.y, std::max(screen.y - 60.0f, 0.0f))};
}

Vec2f limit_position_to_screen(Vec2f scaled, Vec2f screen) {
  const Vec2f kept = keep_position_on_screen(scaled, screen);
  return Vec2f{std::round(kept.x), std::round(kept.y)};  // halves away from zero
}

Vec2f keep_window_in_room(Vec2f pos, Vec2f size, const Rect& room) {
  auto place = [](float v, float length, float low, float high) {
    if (!std::isfinite(v)) return low;
    // Pushed against the far edge: rounded down, so that the window stays inside.
    if (v > high - length) v = std::max(std::floor(high - length), low);
    if (!(v >= low)) v = low;
    return std::round(v);
  };
  return Vec2f{place(pos.x, size.x, room.left, room.right), place(pos.y, size.y, room.top, room.bottom)};
}

void rescale_layout_to_screen(WindowLayout& layout, float width, float height) {
  const Vec2f screen{width, height};
  const Vec2f factors = screen_scale_factors(layout.screen_size, screen);
  auto rescale = [&](std::optional<Vec2f>& pos) {
    if (!pos) return;
    pos = limit_position_to_screen(Vec2f{pos->x * factors.x, pos->y * factors.y}, screen);
  };

  for (WindowGeometry* g :
       {&layout.stats, &layout.inventory, &layout.skills, &layout.chat, &layout.minimap, &layout.hotkeys,
        &layout.options, &layout.game, &layout.battle, &layout.tracker, &layout.quest_tracker}) {
    rescale(g->pos);
  }
  for (ContainerLayout& container : layout.containers) rescale(container.pos);
  layout.screen_size = screen;
}

// -----------------------------------------------------------------------------
// [SECTION] Snapping
// -----------------------------------------------------------------------------

namespace {

constexpr float kSnapThreshold = 12.0f;

// The smallest offer within the threshold; on equal magnitudes the earlier offer stays.
void offer(std::optional<float>& candidate, float d) {
  if (std::fabs(d) > kSnapThreshold) return;
  if (!candidate || std::fabs(d) < std::fabs(*candidate)) candidate = d;
}

}  // namespace

std::optional<Vec2f> snap_window_rect(const Rect& r, std::span<const Rect> others, const Rect& screen) {
  std::optional<float> dx;
  std::optional<float> dy;
  for (const Rect& o : others) {
    if (r.top < o.bottom && r.bottom > o.top) {
      offer(dx, o.right - r.left);
      offer(dx, o.left - r.right);
    }
    if (r.left < o.right && r.right > o.left) {
      offer(dy, o.bottom - r.top);
      offer(dy, o.top - r.bottom);
    }
    const bool near = r.top < o.bottom + kSnapThreshold && r.bottom > o.top - kSnapThreshold &&
                      r.left < o.right + kSnapThreshold && r.right > o.left - kSnapThreshold;
    if (near) {
      offer(dx, o.left - r.left);
      offer(dx, o.right - r.right);
      offer(dy, o.top - r.top);
      offer(dy, o.bottom - r.bottom);
    }
  }
  offer(dx, screen.left - r.left);
  offer(dx, screen.right - r.right);
  offer(dy, screen.top - r.top);
  offer(dy, screen.bottom - r.bottom);

  if (!dx && !dy) return std::nullopt;
  return Vec2f{r.left + dx.value_or(0.0f), r.top + dy.value_or(0.0f)};
}

// -----------------------------------------------------------------------------
// [SECTION] Window lock
// -----------------------------------------------------------------------------

namespace {
bool g_windows_locked = false;
}  // namespace

bool windows_locked() { return g_windows_locked; }
void set_windows_locked(bool locked) { g_windows_locked = locked; }

ImGuiWindowFlags apply_window_lock(ImGuiWindowFlags flags) {
  return g_windows_locked ? (flags | ImGuiWindowFlags_NoMove) : flags;
}

}  // namespace kavra::ui
