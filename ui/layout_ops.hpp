#pragma once
// Moving the live arrangement of the in-game windows into a WindowLayout and back: capture, apply,
// rescaling to another screen size, snapping a dropped window, and the window lock.
//
// The toolkit's memory of window areas is reached through WindowAreas, so the rules can be tested
// without a live window; ImGuiWindowAreas is the adapter over the current ImGui context.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <imgui.h>

#include "ui/hud_state.hpp"
#include "ui/window_layout.hpp"

namespace kavra::ui {

using WindowId = ImGuiID;

// The toolkit id of a window named "<title>###<id_source>" (or "###<id_source>"): the title may change
// while the id stays. HUD windows are named this way with the id sources below.
WindowId window_id(std::string_view id_source);

inline constexpr std::string_view kStatsWindow = "stats_window";
inline constexpr std::string_view kInventoryWindow = "inventory_window";
inline constexpr std::string_view kSkillsWindow = "skills_window";
inline constexpr std::string_view kChatWindow = "chat_window";
inline constexpr std::string_view kMinimapWindow = "minimap_window";
inline constexpr std::string_view kHotkeysWindow = "hotkeys_window";
inline constexpr std::string_view kOptionsWindow = "options_window";
inline constexpr std::string_view kGameViewWindow = "game_viewport_window";
// The side panels of the game-view layer.
inline constexpr std::string_view kBattleListWindow = "battle_list_window";
inline constexpr std::string_view kVipListWindow = "vip_list_window";
inline constexpr std::string_view kIgnoreListWindow = "ignore_list_window";
inline constexpr std::string_view kKillTrackerWindow = "kill_tracker_window";
inline constexpr std::string_view kQuestTrackerWindow = "quest_tracker_window";

// A side window's opacity stays between these: its opacity menu goes no further, and a layout's
// value (from a file anybody may edit) is brought into the range when the chat takes it, so that a
// saved 0 cannot hide the chat for good.
inline constexpr float kMinWindowOpacity = 0.2f;
inline constexpr float kMaxWindowOpacity = 1.0f;
// `opacity` in that range; a value that is not a number gives the full opacity.
float side_window_opacity(float opacity);

// The toolkit's memory of window areas.
class WindowAreas {
 public:
  virtual ~WindowAreas() = default;
  // The rectangle in which the toolkit last laid the window out; none before it has been shown.
  virtual std::optional<Rect> area(WindowId id) const = 0;
  // Moves a remembered area so that its top-left corner is at pos, keeping its size. Returns false
  // (and changes nothing) when the toolkit has no area for the id.
  virtual bool move_area(WindowId id, Vec2f pos) = 0;
  // The screen rectangle.
  virtual Rect screen_rect() const = 0;
};

// Moves the toolkit's stored state of window `id` in `context` so that its top-left corner lands on
// `pos`, keeping its size; false, changing nothing, when the toolkit has not shown that window yet
// (the caller keeps the position for later). Snapped and restored positions all come through here.
bool move_window_to(ImGuiContext& context, WindowId id, Vec2f pos);

// WindowAreas over the current ImGui context (ImGui::GetCurrentContext() at each call).
class ImGuiWindowAreas final : public WindowAreas {
 public:
  std::optional<Rect> area(WindowId id) const override;
  bool move_area(WindowId id, Vec2f pos) override;
  Rect screen_rect() const override;
};

// The layout of the HUD windows as they stand. The application adds its own windows and lists. The
// game view's size is the player's (the HUD's), not the one it is shown at on a smaller screen.
WindowLayout capture_window_layout(const GameHud& hud, const WindowAreas& areas);

// Puts a layout's HUD windows and options into the HUD state; a layout without a game-view position
// or size leaves the HUD's. Returns whether it carries a game-view size.
bool apply_layout_to_hud(GameHud& hud, const WindowLayout& layout);

// apply_layout_to_hud, marks the stored sizes to be applied, and moves the toolkit's remembered areas
// of the HUD windows that have been shown to the layout's positions.
void apply_window_layout(GameHud& hud, WindowAreas& areas, const WindowLayout& layout);

// Scales the positions of a layout saved for its screen_size to a new screen, keeps them 60 points
// inside its right and bottom edges and at or right of/below 0, rounds them, and records the new size.
void rescale_layout_to_screen(WindowLayout& layout, float width, float height);

// The two steps of that rule for one position, for the places that follow the screen while it
// changes size in the game. The factors: new / old per axis, or 1 when the old size is unknown or
// not above 0.
Vec2f screen_scale_factors(const std::optional<Vec2f>& old_screen, Vec2f new_screen);
// A position already multiplied by the factors, kept at or right of/below 0 and 60 points inside the
// screen's right and bottom edges, and rounded (halves away from zero).
Vec2f limit_position_to_screen(Vec2f scaled, Vec2f screen);
// The same, not rounded: the place a window is kept at, so that carrying it back to the first screen
// gives the position it had there exactly.
Vec2f keep_position_on_screen(Vec2f scaled, Vec2f screen);
// The top-left corner of a window of `size` at `pos` moved by as little as needed to lie wholly in
// `room` where its size allows; a window larger than the room keeps its top-left corner in it.
// Rounded (halves away from zero; down where the far edge pushed it, so that it stays inside); a
// position that is not a number goes to the room's corner.
Vec2f keep_window_in_room(Vec2f pos, Vec2f size, const Rect& room);

// The new top-left corner that puts a dropped window flush against a neighbour or a screen edge
// within 12 points, or none when nothing is that close.
std::optional<Vec2f> snap_window_rect(const Rect& moved, std::span<const Rect> others, const Rect& screen);

// Process-wide: while set, windows cannot be dragged. Mirrors the HUD's lock_windows option; main
// thread only.
bool windows_locked();
void set_windows_locked(bool locked);

// The window flags made immovable while windows are locked; otherwise unchanged.
ImGuiWindowFlags apply_window_lock(ImGuiWindowFlags flags);

}  // namespace kavra::ui
