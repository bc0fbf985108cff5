/*
 * Lends the world a transparent window and works out which rectangle of the screen it fills. Each
 * pass of draw_game_viewport settles the player's size, decides whether to force a size or leave
 * the corner free, draws the strip, then reads the real window back into the HUD state. The next
 * pass starts from those recorded values, so position, shown size and room carry over between
 * frames. The small functions above it do the arithmetic on plain values.
 */
#include "app/hud/game_viewport.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <utility>

#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::hud {

namespace {

ImVec2 im(ui::Vec2f v) { return ImVec2(v.x, v.y); }

constexpr ImU32 k_outline = IM_COL32(70, 70, 70, 70);
constexpr ImU32 k_strip_text = IM_COL32(200, 200, 200, 255);

}  // namespace

ui::Vec2f viewport_default_size(const std::optional<ui::Vec2f>& stored) {
  if (!stored) return k_viewport_default_size;
  return {std::max(stored->x, k_viewport_min_size.x), std::max(stored->y, k_viewport_min_size.y)};
}

// The minimum is applied last, so it beats the room. At x 20 with the room's right edge at 1000, a
// wanted 1200 becomes 980; with the edge at 400, the 380 left is raised to 480 and the window
// reaches past the room.
ui::Vec2f fit_viewport_size(ui::Vec2f size, ui::Vec2f pos, const ui::Rect& room) {
  const auto fit = [](float wanted, float room_left, float least) {
    return std::max(std::min(wanted, room_left), least);
  };
  return {fit(size.x, room.right - pos.x, k_viewport_min_size.x),
          fit(size.y, room.bottom - pos.y, k_viewport_min_size.y)};
}

ui::Rect viewport_rect_of(ImVec2 pos, ImVec2 size) {
  // A window shorter than its strip gives an empty rectangle, not one with its bottom above its
  // top.
  const float height = std::max(size.y - k_viewport_strip_height, 0.0f);
  const float top = pos.y + k_viewport_strip_height;
  return ui::Rect{pos.x, top, pos.x + size.x, top + height};
}

std::optional<ui::Rect> viewport_rect_pixels(const ui::GameHud& hud, float pixels_per_point) {
  if (!hud.viewport_rect) return std::nullopt;
  // A scale of zero or less counts as 1, so the rectangle keeps its size in points.
  const float s = pixels_per_point > 0.0f ? pixels_per_point : 1.0f;
  const ui::Rect& r = *hud.viewport_rect;
  return ui::Rect{r.left * s, r.top * s, r.right * s, r.bottom * s};
}

ImVec2 draw_game_viewport_body(bool window_lock) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImRect strip(pos, ImVec2(pos.x + width, pos.y + k_viewport_strip_height));
  ImGui::ItemSize(strip);
  const ImGuiID id = window->GetID("game_viewport_strip");
  ImVec2 drag(0.0f, 0.0f);
  if (ImGui::ItemAdd(strip, id)) {
    bool hovered = false;
    bool held = false;
    // Once pressed, the strip stays held while the button is down, even when the pointer leaves
    // it.
    ImGui::ButtonBehavior(strip, id, &hovered, &held, ImGuiButtonFlags_PressedOnClick);
    ui::note_item("game_viewport_strip");
    // The zero threshold lets the drag start with the first movement.
    if (held && !window_lock && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0.0f)) drag = ImGui::GetIO().MouseDelta;
  }
  ImFont* font = ImGui::GetFont();
  constexpr float k_size = 11.0f;
  const ImVec2 text = font->CalcTextSizeA(k_size, FLT_MAX, 0.0f, "Game");
  window->DrawList->AddText(font, k_size, ImVec2(strip.Min.x + 6.0f, strip.GetCenter().y - text.y * 0.5f), k_strip_text,
                            "Game");
  return drag;
}

void draw_game_viewport(ui::GameHud& hud, bool window_lock, const ui::Rect& room) {
  // The player's size; a layout that brings none leaves the view at the size it has.
  if (!hud.game_view_size && hud.game_view_shown_size) hud.game_view_size = hud.game_view_shown_size;
  // From here the size has a value, which the dereference below relies on.
  hud.game_view_size = viewport_default_size(hud.game_view_size);
  // Wherever the size is given, and whenever the room changes (the window resized, another
  // interface size), the whole view is fitted on the screen above the menu bar from the player's
  // size; growing back gives that size again. A size the player drags the corner to is the player's.
  const ui::Vec2f fitted =
      fit_viewport_size(*hud.game_view_size, hud.game_view_pos.value_or(k_viewport_default_pos), room);
  const bool room_changed = hud.game_view_room != room;
  hud.game_view_room = room;
  // The request is cleared as it is read, so it forces the size for one frame only.
  const bool apply = std::exchange(hud.apply_game_view_size, false);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                           ImGuiWindowFlags_NoBringToFrontOnFocus;
  bool size_given = true;
  // Equal lower and upper constraints pin the size, and the flag removes the resize grip. It
  // changes `flags`, so it has to run before the window begins.
  const auto fix_at = [&](ui::Vec2f size) {
    ImGui::SetNextWindowSize(im(size), ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(im(size), im(size));
    flags |= ImGuiWindowFlags_NoResize;
  };
  if (apply || room_changed) {
    fix_at(fitted);
  } else if (window_lock) {
    // Locking holds the size on screen, not the fitted one, so a view dragged larger than the room
    // does not jump.
    fix_at(hud.game_view_shown_size.value_or(fitted));
  } else {
    ImGui::SetNextWindowSizeConstraints(im(k_viewport_min_size), ImVec2(FLT_MAX, FLT_MAX));
    size_given = false;
  }
  // The recorded position is imposed every frame, because the window is NoMove and moves only
  // through the strip's drag added below.
  if (hud.game_view_pos) {
    ImGui::SetNextWindowPos(im(*hud.game_view_pos), ImGuiCond_Always);
  } else {
    ImGui::SetNextWindowPos(im(k_viewport_default_pos), ImGuiCond_FirstUseEver);
  }

  // No fill, margin, rounding or shadow: only the outline, so the world shows through.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Border, k_outline);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  // On a room smaller than the view's least size (a large interface size) the room wins.
  ui::begin_window("Game###game_viewport_window", nullptr, flags);
  // Popped right after the window begins, so the body and later windows keep the usual style.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  const ImVec2 drag = draw_game_viewport_body(window_lock);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->Pos;
  const ImVec2 size = window->Size;
  ImGui::End();

  const ui::Vec2f shown{size.x, size.y};
  // Only a change made while the corner was free becomes the player's size. A forced one must not:
  // with 960 wanted and 780 shown in a narrow room, storing 780 would lose the 960 to grow back
  // to.
  if (!size_given && hud.game_view_shown_size && shown != *hud.game_view_shown_size) hud.game_view_size = shown;
  // The drag takes effect next frame; the world's rectangle below uses the undragged position,
  // matching the outline just drawn.
  hud.game_view_pos = ui::Vec2f{pos.x + drag.x, pos.y + drag.y};
  hud.game_view_shown_size = shown;
  hud.viewport_layer = ui::HudLayer{0, window->ID};
  hud.viewport_rect = viewport_rect_of(pos, size);
}

}  // namespace kavra::app::hud
