// [SECTION] Bottom panel
// [SECTION] Buttons
// [SECTION] Layouts menu
// [SECTION] Lock button

#include "app/hud/menu_bar.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <variant>

#include "app/windows/menu_place.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/layouts_menu.hpp"

namespace kavra::app::hud {

namespace {

// A text button that reports its click; `acts` says whether the click counts now.
bool bar_button(const char* label, bool acts) {
  const bool clicked = ImGui::Button(label);
  ui::note_item(label);
  return clicked && acts;
}

// -----------------------------------------------------------------------------
// [SECTION] Layouts menu
// -----------------------------------------------------------------------------

constexpr const char* k_layouts_popup = "layouts_menu";

void draw_layouts_button(ui::GameHud& hud, bool death_dialog_open, std::vector<UiIntent>& intents) {
  const ImGuiID popup = ImGui::GetID(k_layouts_popup);
  const bool was_open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  // Pressed on the press, while a menu opened earlier is still open: a second click closes it.
  const bool pressed = ImGui::ButtonEx("Layouts", ImVec2(0, 0), ImGuiButtonFlags_PressedOnClick);
  ui::note_item("Layouts");
  const ImRect button(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  hud.text_focus = false;
  if (death_dialog_open) return;
  if (pressed) {
    if (was_open) {
      ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
    } else {
      ImGui::OpenPopup(popup);
    }
  }
  // Placed at its button in every frame, not only when it opens: the menu grows by a row when a
  // preset is saved, and kept where it opened it would grow past the screen's bottom edge.
  place_next_popup(k_layouts_popup, button);
  if (ImGui::BeginPopupEx(
          popup, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings)) {
    ui::draw_layouts_menu(hud.layout_preset_names, hud.layout_preset_name_input, hud.text_focus,
                          [&](ui::LayoutPresetIntent chosen) {
                            std::visit(
                                [&](auto&& c) {
                                  using T = std::decay_t<decltype(c)>;
                                  if constexpr (std::is_same_v<T, ui::SaveLayoutPreset>) {
                                    intents.push_back(intent::SaveLayoutPreset{std::move(c.name)});
                                  } else if constexpr (std::is_same_v<T, ui::ApplyLayoutPreset>) {
                                    intents.push_back(intent::ApplyLayoutPreset{std::move(c.name)});
                                  } else {
                                    intents.push_back(intent::DeleteLayoutPreset{std::move(c.name)});
                                  }
                                },
                                chosen);
                          });
    ImGui::EndPopup();
  }
}

// -----------------------------------------------------------------------------
// [SECTION] Lock button
// -----------------------------------------------------------------------------

constexpr ImU32 k_locked_body = IM_COL32(240, 200, 90, 255);

void draw_padlock(ImDrawList& painter, ImVec2 centre, bool locked, ImU32 body_colour, ImU32 keyhole_colour) {
  const float cx = centre.x;
  const float cy = centre.y;
  const ImVec2 body_min(cx - 6.0f, cy + 3.0f - 4.5f);
  const ImVec2 body_max(cx + 6.0f, cy + 3.0f + 4.5f);
  painter.AddRectFilled(body_min, body_max, body_colour, 2.0f);
  painter.AddCircleFilled(ImVec2(cx, cy + 3.0f - 0.5f), 1.4f, keyhole_colour);

  const float left = body_min.x;
  const float right = body_max.x;
  const float top = body_min.y;
  const float base = locked ? top - 4.0f : top - 7.0f;
  constexpr float k_radius = 3.5f;
  painter.PathLineTo(ImVec2(left + 2.5f, top));
  for (int k = 0; k <= 8; ++k) {
    const float angle = std::numbers::pi_v<float> * (1.0f - static_cast<float>(k) / 8.0f);
    painter.PathLineTo(ImVec2(cx + k_radius * std::cos(angle), base - k_radius * std::sin(angle)));
  }
  painter.PathLineTo(locked ? ImVec2(right - 2.5f, top) : ImVec2(right - 2.5f, base + 1.5f));
  const float width = (body_colour & IM_COL32_A_MASK) == 0 ? 0.0f : 1.8f;
  painter.PathStroke(body_colour, 0, width);
}

void draw_lock_button(ui::GameHud& hud, bool death_dialog_open) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect area(pos, ImVec2(pos.x + 26.0f, pos.y + ImGui::GetFrameHeight()));
  ImGui::ItemSize(area, ImGui::GetStyle().FramePadding.y);
  const ImGuiID id = window->GetID("lock_windows_button");
  if (!ImGui::ItemAdd(area, id)) return;
  bool hovered = false;
  bool held = false;
  const bool clicked = ImGui::ButtonBehavior(area, id, &hovered, &held);
  ui::note_item("lock_windows_button");

  const bool locked = hud.ui.lock_windows;
  // The look of a selectable in its state: filled only while hovered, pressed or selected.
  ImU32 fill = 0;
  if (held && hovered) {
    fill = ImGui::GetColorU32(ImGuiCol_HeaderActive);
  } else if (hovered) {
    fill = ImGui::GetColorU32(ImGuiCol_HeaderHovered);
  } else if (locked) {
    fill = ImGui::GetColorU32(ImGuiCol_Header);
  }
  ImDrawList& painter = *window->DrawList;
  if (fill != 0) {
    painter.AddRectFilled(area.Min, area.Max, fill, 2.0f);
    painter.AddRect(area.Min, area.Max, fill, 2.0f);
  }
  const ImU32 body = locked ? k_locked_body : ImGui::GetColorU32(ImGuiCol_Text);
  draw_padlock(painter, area.GetCenter(), locked, body, fill);

  if (hovered) {
    const char* text = locked ? k_lock_hover_locked : k_lock_hover_unlocked;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text);
    ImGui::EndTooltip();
    ui::note_item(text);
  }
  if (clicked && !death_dialog_open) {
    hud.ui.lock_windows = !hud.ui.lock_windows;
    // At once: a window dragged later in this frame is already fixed.
    ui::set_windows_locked(hud.ui.lock_windows);
  }
}

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] Bottom panel
// -----------------------------------------------------------------------------

float bottom_bar_height() { return ImGui::GetFrameHeight() + ImGui::GetStyle().WindowPadding.y * 2.0f; }

void draw_bottom_bar(ui::GameHud& hud, bool death_dialog_open, std::vector<UiIntent>& intents) {
  // One row of buttons high, across the screen and flush with its bottom edge.
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const float height = bottom_bar_height();
  ImGui::SetNextWindowPos(ImVec2(screen->Pos.x, screen->Pos.y + screen->Size.y - height), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(screen->Size.x, height), ImGuiCond_Always);
  const ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;
  ImGui::Begin("###game_hud_bottom_bar", nullptr, flags);
  draw_menu_bar(hud, death_dialog_open, intents);
  ImGui::End();
}

// -----------------------------------------------------------------------------
// [SECTION] Buttons
// -----------------------------------------------------------------------------

void draw_menu_bar(ui::GameHud& hud, bool death_dialog_open, std::vector<UiIntent>& intents) {
  const bool alive = !death_dialog_open;
  if (bar_button("HP/MP", alive)) hud.stats.open = !hud.stats.open;
  ImGui::SameLine();
  if (bar_button("Skills", alive)) hud.skills.open = !hud.skills.open;
  ImGui::SameLine();
  if (bar_button("Battle", true)) intents.push_back(intent::ToggleBattleList{});
  ImGui::SameLine();
  if (bar_button("VIP", true)) intents.push_back(intent::ToggleVipList{});
  ImGui::SameLine();
  if (bar_button("Chat", alive)) hud.chat.open = !hud.chat.open;
  ImGui::SameLine();
  if (bar_button("Minimap", true)) hud.minimap.open = !hud.minimap.open;
  ImGui::SameLine();
  if (bar_button("Inventory", alive)) hud.inventory.open = !hud.inventory.open;
  ImGui::SameLine();
  if (bar_button("Hotkeys", alive)) hud.hotkeys.open = !hud.hotkeys.open;
  ImGui::SameLine();
  if (bar_button("Options", alive)) hud.options.open = !hud.options.open;
  ImGui::SameLine();
  if (bar_button("Cyclopedia", alive)) intents.push_back(intent::ToggleCyclopedia{});
  ImGui::SameLine();
  if (bar_button("Guild", alive)) intents.push_back(intent::ToggleGuild{});
  ImGui::SameLine();
  draw_layouts_button(hud, death_dialog_open, intents);
  ImGui::SameLine();
  draw_lock_button(hud, death_dialog_open);
  ImGui::SameLine();
  draw_menu_bar_right(death_dialog_open, intents);
}

void draw_menu_bar_right(bool death_dialog_open, std::vector<UiIntent>& intents) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const auto button_width = [&](const char* label) {
    return ImGui::CalcTextSize(label).x + style.FramePadding.x * 2.0f;
  };
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  const float store_x = right - button_width("Logout") - style.ItemSpacing.x - button_width("Store");
  ImGui::SetCursorScreenPos(ImVec2(std::max(store_x, ImGui::GetCursorScreenPos().x), ImGui::GetCursorScreenPos().y));
  if (bar_button("Store", !death_dialog_open)) intents.push_back(intent::ToggleStore{});
  ImGui::SameLine();
  if (bar_button("Logout", !death_dialog_open)) intents.push_back(intent::Logout{});
}

}  // namespace kavra::app::hud
