// [SECTION] Bottom panel
// [SECTION] Row fit
// [SECTION] Buttons
// [SECTION] Layouts menu
// [SECTION] Lock button

#include "app/hud/menu_bar.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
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

constexpr const char* k_layouts_label = "Layouts";
constexpr const char* k_store_label = "Store";
constexpr const char* k_logout_label = "Logout";

// A text button of the bar's left part, before "Layouts" and the lock button: what its click does,
// and whether the click counts while the death dialog is shown.
struct LeftBarButton {
  const char* label;
  bool acts_while_dead;
  void (*click)(ui::GameHud& hud, std::vector<UiIntent>& intents);
};

constexpr std::array<LeftBarButton, 11> k_left_bar_buttons = {{
    {"HP/MP", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.stats.open = !hud.stats.open; }},
    {"Skills", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.skills.open = !hud.skills.open; }},
    {"Battle", true,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleBattleList{}); }},
    {"VIP", true, [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleVipList{}); }},
    {"Chat", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.chat.open = !hud.chat.open; }},
    {"Minimap", true, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.minimap.open = !hud.minimap.open; }},
    {"Inventory", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.inventory.open = !hud.inventory.open; }},
    {"Hotkeys", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.hotkeys.open = !hud.hotkeys.open; }},
    {"Options", false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.options.open = !hud.options.open; }},
    {"Cyclopedia", false,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleCyclopedia{}); }},
    {"Guild", false, [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleGuild{}); }},
}};

// -----------------------------------------------------------------------------
// [SECTION] Row fit
// -----------------------------------------------------------------------------

// The lock button: a square-ish area as high as the text buttons.
constexpr float k_lock_button_width = 26.0f;
// How far a short row closes up: the least gap between two buttons and the least room beside a
// label inside its frame, below which the buttons would read as one strip of text.
constexpr float k_bar_tight_spacing = 2.0f;
constexpr float k_bar_tight_padding = 2.0f;

// The gap between two buttons of the bar and the room beside a label inside its frame.
struct BarRowLook {
  float spacing = 0.0f;
  float padding = 0.0f;
};

// The look of a short row on the toolkit's style while one of the bar's buttons is laid out, so
// that the button is as wide as the fit counted it and the popups and tooltips keep the usual look.
class BarRowStyle {
 public:
  explicit BarRowStyle(BarRowLook look) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(look.spacing, style.ItemSpacing.y));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(look.padding, style.FramePadding.y));
  }
  ~BarRowStyle() { ImGui::PopStyleVar(2); }
  BarRowStyle(const BarRowStyle&) = delete;
  BarRowStyle& operator=(const BarRowStyle&) = delete;
};

float text_button_width(const char* label, float padding) { return ImGui::CalcTextSize(label).x + padding * 2.0f; }

// How the whole row fits `room` points. While it fits, the toolkit's own gaps and padding, so a
// wide screen shows the bar as it always did; on a short row first the gaps and then the padding
// close up, whole points at a time, down to the tight limits. A row too long even then is left to
// the caller.
BarRowLook fit_bar_row(float room) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float labels = 0.0f;
  for (const LeftBarButton& button : k_left_bar_buttons) labels += ImGui::CalcTextSize(button.label).x;
  for (const char* label : {k_layouts_label, k_store_label, k_logout_label}) labels += ImGui::CalcTextSize(label).x;
  // The text buttons, and a gap after each of them but the last: the lock button is the fifteenth.
  constexpr float k_text_buttons = static_cast<float>(k_left_bar_buttons.size() + 3);
  constexpr float k_gaps = k_text_buttons;
  BarRowLook look{style.ItemSpacing.x, style.FramePadding.x};
  const auto close_up = [&](float& value, float tight, float count) {
    const float over =
        labels + k_text_buttons * 2.0f * look.padding + k_lock_button_width + k_gaps * look.spacing - room;
    if (over > 0.0f) value = std::max(std::min(tight, value), value - std::ceil(over / count));
  };
  close_up(look.spacing, k_bar_tight_spacing, k_gaps);
  close_up(look.padding, k_bar_tight_padding, 2.0f * k_text_buttons);
  return look;
}

// Where "Store" begins in the current style: "Store", a gap and "Logout" left of the row's right edge.
float right_part_left() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  return right - text_button_width(k_logout_label, style.FramePadding.x) - style.ItemSpacing.x -
         text_button_width(k_store_label, style.FramePadding.x);
}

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

void draw_layouts_button(ui::GameHud& hud, BarRowLook look, bool death_dialog_open, std::vector<UiIntent>& intents) {
  const ImGuiID popup = ImGui::GetID(k_layouts_popup);
  const bool was_open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
  // Pressed on the press, while a menu opened earlier is still open: a second click closes it.
  bool pressed = false;
  {
    const BarRowStyle row(look);
    pressed = ImGui::ButtonEx(k_layouts_label, ImVec2(0, 0), ImGuiButtonFlags_PressedOnClick);
  }
  ui::note_item(k_layouts_label);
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
  const ImRect area(pos, ImVec2(pos.x + k_lock_button_width, pos.y + ImGui::GetFrameHeight()));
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
  const BarRowLook look = fit_bar_row(ImGui::GetContentRegionAvail().x);
  // The left part ends a gap before "Store", which keeps its place from the right edge; on a row too
  // short for every button even closed up, the left part loses its last buttons rather than run
  // under "Store" or show a button cut in half.
  float left_end = 0.0f;
  {
    const BarRowStyle row(look);
    left_end = right_part_left() - look.spacing;
  }
  bool room = true;
  const auto next_fits = [&](float width) {
    room = room && ImGui::GetCursorScreenPos().x + width <= left_end + 0.01f;
    return room;
  };
  for (const LeftBarButton& button : k_left_bar_buttons) {
    if (!next_fits(text_button_width(button.label, look.padding))) break;
    bool clicked = false;
    {
      const BarRowStyle row(look);
      clicked = bar_button(button.label, alive || button.acts_while_dead);
    }
    if (clicked) button.click(hud, intents);
    ImGui::SameLine(0.0f, look.spacing);
  }
  if (next_fits(text_button_width(k_layouts_label, look.padding))) {
    draw_layouts_button(hud, look, death_dialog_open, intents);
    ImGui::SameLine(0.0f, look.spacing);
  } else {
    // Without its button the menu is not drawn, so nothing sets the flag again.
    hud.text_focus = false;
  }
  if (next_fits(k_lock_button_width)) {
    draw_lock_button(hud, death_dialog_open);
    ImGui::SameLine(0.0f, look.spacing);
  }
  const BarRowStyle row(look);
  draw_menu_bar_right(death_dialog_open, intents);
}

void draw_menu_bar_right(bool death_dialog_open, std::vector<UiIntent>& intents) {
  // From the right edge at every width: "Logout" at the edge and "Store" to its left.
  ImGui::SetCursorScreenPos(ImVec2(right_part_left(), ImGui::GetCursorScreenPos().y));
  if (bar_button(k_store_label, !death_dialog_open)) intents.push_back(intent::ToggleStore{});
  ImGui::SameLine();
  if (bar_button(k_logout_label, !death_dialog_open)) intents.push_back(intent::Logout{});
}

}  // namespace kavra::app::hud
