/*
 * Draws the minimap body anew each frame and turns pointer input into intents or into values left
 * in the window state. The picture or its placeholder comes first and decides whether the wheel
 * counts as zoom; the dot and border are painted over it, then the controls row and the resize
 * handles follow. What must outlast a frame, such as gathered scroll and the side at the start of
 * a resize, lives in MinimapWindowState. The order matters because ImGui's item queries refer to
 * the item submitted last.
 */
#include "app/hud/minimap_window.hpp"

#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>

#include "app/hud/hud_widgets.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

namespace {

constexpr double k_zoom_pause_seconds = 0.15;
// At 10 points per notch, one notch gathers 10 and asks for nothing; a second makes 20, which
// passes 16 and sends one step.
constexpr float k_zoom_step_points = 16.0f;
constexpr const char* k_peeking = "Peeking \xE2\x80\x94 not your floor";

// Gathers the wheel over the picture into zoom steps, pausing briefly after each step.
void scroll_zoom(MinimapWindowState& state, bool over_picture, std::vector<UiIntent>& intents) {
  ImGuiIO& io = ImGui::GetIO();
  // Leaving the picture drops a half-gathered step, so it can't add to a later scroll.
  if (!over_picture) {
    state.zoom_scroll = 0.0f;
    return;
  }
  const float amount = io.MouseWheel * k_minimap_points_per_notch;
  io.MouseWheel = 0.0f;  // nothing behind the minimap scrolls
  if (amount == 0.0f) return;
  const double now = ImGui::GetTime();
  // Wheel movement during the pause is consumed but not gathered, so a fast spin doesn't queue up
  // further steps. Before the first step the optional is empty and no pause applies.
  if (state.last_zoom_step && now - *state.last_zoom_step < k_zoom_pause_seconds) return;
  state.zoom_scroll += amount;
  if (state.zoom_scroll >= k_zoom_step_points || state.zoom_scroll <= -k_zoom_step_points) {
    intents.emplace_back(intent::MinimapZoom{state.zoom_scroll > 0.0f ? 1 : -1});
    // The remainder is dropped too: 20 points give one step and leave 0, not 4. However large the
    // amount, a call sends at most one step.
    state.zoom_scroll = 0.0f;
    state.last_zoom_step = now;
  }
}

void draw_placeholder(ImDrawList& painter, ImVec2 min, ImVec2 max) {
  painter.AddRectFilled(min, max, IM_COL32(25, 25, 25, 255), 2.0f);
  ImFont* font = ImGui::GetFont();
  // The text is measured without wrapping so it can be centred: between x 100 and 300, a 50 wide
  // text starts at 175.
  const ImVec2 size = font->CalcTextSizeA(14.0f, FLT_MAX, 0.0f, "automap");
  painter.AddText(font, 14.0f, ImVec2((min.x + max.x - size.x) * 0.5f, (min.y + max.y - size.y) * 0.5f),
                  IM_COL32(160, 160, 160, 255), "automap");
}

enum class Handle : std::uint8_t { None, Corner, Right, Bottom };

// One resize handle: whether it is hovered and held, and its drag since the press.
struct HandleState {
  bool hovered = false;
  bool held = false;
};

HandleState resize_handle(const char* word, const ImRect& bb) {
  const ui::ShortText<48> name("minimap_window_resize_{}", word);
  const ImGuiID id = ImGui::GetID(name.c_str());
  HandleState handle;
  // ItemAdd registers the rectangle without moving the layout cursor, so handles may overlap the
  // body. For a clipped handle it returns false, which reports neither hovered nor held.
  if (!ImGui::ItemAdd(bb, id, nullptr, ImGuiItemFlags_NoNav)) return handle;
  ImGui::ButtonBehavior(bb, id, &handle.hovered, &handle.held, ImGuiButtonFlags_MouseButtonLeft);
  ui::note_item(name.view());
  return handle;
}

void resize_handles(const ImRect& r, float& side, std::optional<float>& resize_start) {
  // The corner is submitted before the two edges because ImGui gives the hover to the first item
  // that claims it; otherwise the edge strips would take the area they share with it.
  const HandleState corner =
      resize_handle("corner", ImRect(r.Max.x - 8.0f, r.Max.y - 8.0f, r.Max.x + 8.0f, r.Max.y + 8.0f));
  const HandleState right = resize_handle("right", ImRect(r.Max.x - 4.0f, r.Min.y, r.Max.x + 8.0f, r.Max.y));
  const HandleState bottom = resize_handle("bottom", ImRect(r.Min.x, r.Max.y - 4.0f, r.Max.x, r.Max.y + 8.0f));

  const Handle dragged = corner.held   ? Handle::Corner
                         : right.held  ? Handle::Right
                         : bottom.held ? Handle::Bottom
                                       : Handle::None;
  if (dragged == Handle::None) {
    // Forgetting the start on release makes the next drag begin from the side as it is then.
    resize_start.reset();
  } else {
    const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
    // The picture is square, so a corner drag needs one number and takes the larger offset: (10,
    // -4) grows by 10, (-20, -5) shrinks by 5.
    const float by = dragged == Handle::Corner ? std::max(d.x, d.y) : dragged == Handle::Right ? d.x : d.y;
    if (!resize_start) resize_start = side;
    // The drag offset counts from the press, so it is added to the remembered side; adding it to
    // the current side would compound every frame. From 200, a drag of 30 gives 230; from 350, a
    // drag of 40 stops at 360. The picture is already drawn by now, so the new side shows in the
    // next frame.
    side = std::clamp(*resize_start + by, k_minimap_min_side, k_minimap_max_side);
  }

  // Testing held as well keeps the resize cursor while a drag runs ahead of the handle.
  if (corner.hovered || corner.held) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
  } else if (right.hovered || right.held) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  } else if (bottom.hovered || bottom.held) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
  }
}

}  // namespace

void draw_minimap_controls(std::vector<UiIntent>& intents, std::uint8_t floor) {
  if (ImGui::Button("-")) intents.emplace_back(intent::MinimapZoom{-1});
  ui::note_item("-");
  ImGui::SameLine();
  if (ImGui::Button("+")) intents.emplace_back(intent::MinimapZoom{1});
  ui::note_item("+");
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();
  ImGui::PushID("minimap_floor_up");
  const HudResponse up = draw_arrow_button(true);
  ImGui::PopID();
  ui::note_item("View floor above");
  if (up.hovered) ui::hover_text("View floor above");
  // Floor numbers grow downwards, so the view above is a step of -1, for example from 7 to 6.
  if (up.clicked) intents.emplace_back(intent::MinimapFloor{-1});
  ImGui::SameLine();
  ImGui::PushID("minimap_floor_down");
  const HudResponse down = draw_arrow_button(false);
  ImGui::PopID();
  ui::note_item("View floor below");
  if (down.hovered) ui::hover_text("View floor below");
  if (down.clicked) intents.emplace_back(intent::MinimapFloor{1});
  ImGui::SameLine();
  const std::string label = fmt::format("Floor {}", floor);
  ImGui::TextUnformatted(label.c_str());
  ui::note_item(label);
}

void draw_minimap_window(MinimapWindowState& state, float& side, std::vector<UiIntent>& intents) {
  // The side comes from outside and may be out of range, so it is clamped before anything is laid
  // out with it.
  side = std::clamp(side, k_minimap_min_side, k_minimap_max_side);
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  ImGui::BeginGroup();

  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + side, min.y + side);
  bool over_picture = false;
  if (!state.texture) {
    ImGui::Dummy(ImVec2(side, side));
    ui::note_item("minimap_placeholder");
    over_picture = ImGui::IsItemHovered();
    draw_placeholder(painter, min, max);
    // Without a texture there is no picture to mark or drag, so values left from an earlier frame
    // are cleared.
    state.hover.reset();
    state.dragging = false;
    state.drag_delta = {0.0f, 0.0f};
  } else {
    ImGui::InvisibleButton("minimap_picture", ImVec2(side, side),
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    ui::note_item("minimap_picture");
    over_picture = ImGui::IsItemHovered();
    const bool active = ImGui::IsItemActive();
    painter.AddImage(*state.texture, min, max, ImVec2(state.uv_rect[0], state.uv_rect[1]),
                     ImVec2(state.uv_rect[2], state.uv_rect[3]));
    const ImGuiIO& io = ImGui::GetIO();
    const bool pointer_known = ImGui::IsMousePosValid(&io.MousePos);
    const std::array<float, 2> relative = {io.MousePos.x - min.x, io.MousePos.y - min.y};
    // A release after a drag is the drag's end, not a click.
    if (pointer_known && ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
        !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left)) {
      state.primary_click = relative;
    }
    // IsMouseDragging needs the button down and would be false on the release frame, hence the
    // threshold test, which still knows how far the pointer went.
    if (pointer_known && ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right) &&
        !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Right)) {
      state.secondary_click = relative;
    }
    // Set whenever a picture is drawn, even with the pointer elsewhere.
    state.hover = MinimapHover{min, max, window->ID};
    // The button stays active while held, so a drag that began on the picture continues outside
    // it. The right button activates it too, but only the left one drags.
    if (active && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
      const ImVec2 d = ImGui::GetMouseDragDelta(ImGuiMouseButton_Left, 0.0f);
      state.dragging = true;
      state.drag_delta = {d.x, d.y};
    } else {
      state.dragging = false;
      state.drag_delta = {0.0f, 0.0f};
    }
  }
  scroll_zoom(state, over_picture, intents);

  // The dot's position is a fraction of the picture; outside 0 to 1 the player is beyond the shown
  // part and no dot is drawn. At side 200, 0.5 lies 100 from the edge.
  const bool dot = state.show_player_dot && state.player_dot[0] >= 0.0f && state.player_dot[0] <= 1.0f &&
                   state.player_dot[1] >= 0.0f && state.player_dot[1] <= 1.0f;
  if (dot) {
    const ImVec2 p(min.x + state.player_dot[0] * side, min.y + state.player_dot[1] * side);
    painter.AddCircleFilled(p, 3.0f, IM_COL32(255, 60, 60, 255));
    painter.AddCircle(p, 3.0f, IM_COL32(255, 255, 255, 255), 0, 1.0f);
  }
  painter.AddRect(ImVec2(min.x - 2.0f, min.y - 2.0f), ImVec2(max.x + 2.0f, max.y + 2.0f),
                  ImGui::GetColorU32(ImGuiCol_Border), 3.0f);

  // The inner group turns the row into one item, so its whole width can be read afterwards.
  ImGui::BeginGroup();
  draw_minimap_controls(intents, state.window_floor);
  ImGui::EndGroup();
  float width = ImGui::GetItemRectSize().x;
  if (!state.show_player_dot && state.texture) {
    ImGui::TextColored(ImVec4(1.0f, 1.0f, 0.0f, 1.0f), "%s", k_peeking);
    ui::note_item(k_peeking);
    width = std::max(width, ImGui::GetItemRectSize().x);
  }
  // The picture's own side is left out of this width.
  state.content_width = width;
  ImGui::EndGroup();

  // After EndGroup the item rectangle spans the whole body, so the handles sit on the body's
  // edges, below the controls, not on the picture's.
  resize_handles(ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()), side, state.resize_start);
}

ImVec2 minimap_title_drag_offset(bool window_lock, bool title_dragged, ImVec2 pointer_delta) {
  // The lock is tested on every call, so it also stops a drag already under way.
  if (window_lock || !title_dragged) return ImVec2(0.0f, 0.0f);
  return pointer_delta;
}

}  // namespace kavra::app::hud
