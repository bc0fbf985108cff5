// [SECTION] Left part's buttons
// [SECTION] Row fit
// [SECTION] Menu buttons
// [SECTION] Layouts menu
// [SECTION] Lock button
// [SECTION] Overflow menu
// [SECTION] Bottom panel
// [SECTION] Buttons

#include "app/hud/menu_bar.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <type_traits>
#include <variant>

#include "app/windows/menu_place.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/layouts_menu.hpp"

namespace kavra::app::hud {

namespace {

constexpr const char* k_layouts_label = "Layouts";
constexpr const char* k_lock_button_id = "lock_windows_button";
constexpr const char* k_store_label = "Store";
constexpr const char* k_logout_label = "Logout";

// -----------------------------------------------------------------------------
// [SECTION] Left part's buttons
// -----------------------------------------------------------------------------

// How a button of the left part is drawn on the bar and offered in the overflow menu.
enum class BarItem {
  Text,     // a text button; an entry of its label
  Layouts,  // opens the "Layouts" menu; a sub-menu of the same contents
  Lock,     // the padlock; an entry of its hover text
};

// A button of the bar's left part: what its click does, and whether the click counts while the
// death dialog is shown. The bar and the overflow menu both run this one table.
struct LeftBarButton {
  const char* label;  // the label of a text button, the widget id of the lock
  BarItem item;
  bool acts_while_dead;
  // None for "Layouts", whose click opens its menu.
  void (*click)(ui::GameHud& hud, std::vector<UiIntent>& intents);
};

void flip_window_lock(ui::GameHud& hud, std::vector<UiIntent>&) {
  hud.ui.lock_windows = !hud.ui.lock_windows;
  // At once: a window dragged later in this frame is already fixed.
  ui::set_windows_locked(hud.ui.lock_windows);
}

constexpr std::array<LeftBarButton, 13> k_left_bar_buttons = {{
    {"HP/MP", BarItem::Text, false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.stats.open = !hud.stats.open; }},
    {"Skills", BarItem::Text, false,
     [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.skills.open = !hud.skills.open; }},
    {"Battle", BarItem::Text, true,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleBattleList{}); }},
    {"VIP", BarItem::Text, true,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleVipList{}); }},
    {"Chat", BarItem::Text, false, [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.chat.open = !hud.chat.open; }},
    {"Minimap", BarItem::Text, true,
     [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.minimap.open = !hud.minimap.open; }},
    {"Inventory", BarItem::Text, false,
     [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.inventory.open = !hud.inventory.open; }},
    {"Hotkeys", BarItem::Text, false,
     [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.hotkeys.open = !hud.hotkeys.open; }},
    {"Options", BarItem::Text, false,
     [](ui::GameHud& hud, std::vector<UiIntent>&) { hud.options.open = !hud.options.open; }},
    {"Cyclopedia", BarItem::Text, false,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleCyclopedia{}); }},
    {"Guild", BarItem::Text, false,
     [](ui::GameHud&, std::vector<UiIntent>& intents) { intents.push_back(intent::ToggleGuild{}); }},
    {k_layouts_label, BarItem::Layouts, false, nullptr},
    {k_lock_button_id, BarItem::Lock, false, flip_window_lock},
}};

// A click on a button of the left part, on the bar or in the overflow menu.
void click_left_button(const LeftBarButton& button, ui::GameHud& hud, bool death_dialog_open,
                       std::vector<UiIntent>& intents) {
  if (death_dialog_open && !button.acts_while_dead) return;
  button.click(hud, intents);
}

// The lock's hover text, which is also its entry in the overflow menu.
const char* lock_text(bool locked) { return locked ? k_lock_hover_locked : k_lock_hover_unlocked; }

// -----------------------------------------------------------------------------
// [SECTION] Row fit
// -----------------------------------------------------------------------------

// The lock button: a square-ish area as high as the text buttons.
constexpr float k_lock_button_width = 26.0f;
// How far a short row closes up: the least gap between two buttons and the least room beside a
// label inside its frame, below which the buttons would read as one strip of text.
constexpr float k_bar_tight_spacing = 2.0f;
constexpr float k_bar_tight_padding = 2.0f;
// Room left over by a rounding of the toolkit's layout does not take a button off the row.
constexpr float k_fit_slack = 0.01f;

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

float bar_button_width(const LeftBarButton& button, float padding) {
  return button.item == BarItem::Lock ? k_lock_button_width : text_button_width(button.label, padding);
}

// How the whole row fits `room` points. While it fits, the toolkit's own gaps and padding, so a
// wide screen shows the bar as it always did; on a short row first the gaps and then the padding
// close up, whole points at a time, down to the tight limits. A row too long even then is left to
// the caller.
BarRowLook fit_bar_row(float room) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float labels = 0.0f;
  for (const LeftBarButton& button : k_left_bar_buttons) {
    if (button.item != BarItem::Lock) labels += ImGui::CalcTextSize(button.label).x;
  }
  for (const char* label : {k_store_label, k_logout_label}) labels += ImGui::CalcTextSize(label).x;
  // The text buttons, and a gap after each of them but the last: the lock button is the fifteenth.
  constexpr float k_text_buttons = static_cast<float>(k_left_bar_buttons.size() - 1 + 2);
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

// How many buttons of the left part stand on the bar in `room` points: all of them when they fit,
// else as many as fit with the "…" button (`more_width` wide) after them, which offers the rest.
std::size_t left_buttons_shown(BarRowLook look, float room, float more_width) {
  float end = 0.0f;
  std::size_t beside_more = 0;
  for (std::size_t i = 0; i < k_left_bar_buttons.size(); ++i) {
    end += bar_button_width(k_left_bar_buttons[i], look.padding);
    if (end > room + k_fit_slack) return beside_more;
    if (end + look.spacing + more_width <= room + k_fit_slack) beside_more = i + 1;
    end += look.spacing;
  }
  return k_left_bar_buttons.size();
}

// Where "Store" begins in the current style: "Store", a gap and "Logout" left of the row's right edge.
float right_part_left() {
  const ImGuiStyle& style = ImGui::GetStyle();
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  return right - text_button_width(k_logout_label, style.FramePadding.x) - style.ItemSpacing.x -
         text_button_width(k_store_label, style.FramePadding.x);
}

// -----------------------------------------------------------------------------
// [SECTION] Menu buttons
// -----------------------------------------------------------------------------

// A text button that reports its click.
bool bar_button(const char* label) {
  const bool clicked = ImGui::Button(label);
  ui::note_item(label);
  return clicked;
}

constexpr ImGuiWindowFlags k_bar_menu_flags =
    ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings;

// A button of the bar that opens the drop-down menu `popup` when `opens` and returns its rectangle.
// Pressed on the press, while a menu opened earlier is still open: a second click closes it.
ImRect menu_button(const char* label, const char* popup, BarRowLook look, bool opens) {
  const ImGuiID id = ImGui::GetID(popup);
  const bool was_open = ImGui::IsPopupOpen(id, ImGuiPopupFlags_None);
  bool pressed = false;
  {
    const BarRowStyle row(look);
    pressed = ImGui::ButtonEx(label, ImVec2(0, 0), ImGuiButtonFlags_PressedOnClick);
  }
  ui::note_item(label);
  const ImRect button(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (pressed && opens) {
    if (was_open) {
      ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
    } else {
      ImGui::OpenPopup(id);
    }
  }
  return button;
}

// -----------------------------------------------------------------------------
// [SECTION] Layouts menu
// -----------------------------------------------------------------------------

constexpr const char* k_layouts_popup = "layouts_menu";

// The menu's contents, wherever it opens: its choices go onto the intent list, and its name box
// sets the layouts-menu flag again while it has the keyboard focus.
void draw_layouts_contents(ui::GameHud& hud, std::vector<UiIntent>& intents) {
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
}

void draw_layouts_button(ui::GameHud& hud, BarRowLook look, bool death_dialog_open, std::vector<UiIntent>& intents) {
  const ImRect button = menu_button(k_layouts_label, k_layouts_popup, look, !death_dialog_open);
  if (death_dialog_open) return;
  // Placed at its button in every frame, not only when it opens: the menu grows by a row when a
  // preset is saved, and kept where it opened it would grow past the screen's bottom edge.
  place_next_popup(k_layouts_popup, button);
  if (ImGui::BeginPopupEx(ImGui::GetID(k_layouts_popup), k_bar_menu_flags)) {
    draw_layouts_contents(hud, intents);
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

// The padlock button; reports its click.
bool draw_lock_button(const ui::GameHud& hud) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = window->DC.CursorPos;
  const ImRect area(pos, ImVec2(pos.x + k_lock_button_width, pos.y + ImGui::GetFrameHeight()));
  ImGui::ItemSize(area, ImGui::GetStyle().FramePadding.y);
  const ImGuiID id = window->GetID(k_lock_button_id);
  if (!ImGui::ItemAdd(area, id)) return false;
  bool hovered = false;
  bool held = false;
  const bool clicked = ImGui::ButtonBehavior(area, id, &hovered, &held);
  ui::note_item(k_lock_button_id);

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
    const char* text = lock_text(locked);
    ui::hover_text(text);
    ui::note_item(text);
  }
  return clicked;
}

// -----------------------------------------------------------------------------
// [SECTION] Overflow menu
// -----------------------------------------------------------------------------

// The last button of a left part too long for its row, and its menu of the buttons it has no room for.
constexpr const char* k_more_label = "…";
constexpr const char* k_more_popup = "bar_more_menu";

// One button of the left part as an entry of the overflow menu, doing what its button does.
void draw_overflow_entry(const LeftBarButton& button, ui::GameHud& hud, bool death_dialog_open,
                         std::vector<UiIntent>& intents) {
  switch (button.item) {
    case BarItem::Text: {
      const bool clicked = ImGui::MenuItem(button.label);
      ui::note_item(button.label);
      if (clicked) click_left_button(button, hud, death_dialog_open, intents);
      break;
    }
    case BarItem::Lock: {
      const char* text = lock_text(hud.ui.lock_windows);
      const bool clicked = ImGui::MenuItem(text);
      ui::note_item(text);
      if (clicked) click_left_button(button, hud, death_dialog_open, intents);
      break;
    }
    case BarItem::Layouts:
      // As on the bar: while the death dialog is shown the entry is there, but opens nothing.
      if (death_dialog_open) {
        ImGui::MenuItem(button.label);
      } else if (ImGui::BeginMenu(button.label)) {
        draw_layouts_contents(hud, intents);
        ImGui::EndMenu();
      }
      // After the sub-menu: its end gives the entry back as the last item.
      ui::note_item(button.label);
      break;
  }
}

void draw_more_button(std::span<const LeftBarButton> dropped, ui::GameHud& hud, BarRowLook look, bool death_dialog_open,
                      std::vector<UiIntent>& intents) {
  // It opens also while the death dialog is shown: some of the buttons under it act then.
  const ImRect button = menu_button(k_more_label, k_more_popup, look, true);
  place_next_popup(k_more_popup, button);
  if (!ImGui::BeginPopupEx(ImGui::GetID(k_more_popup), k_bar_menu_flags)) return;
  for (const LeftBarButton& entry : dropped) draw_overflow_entry(entry, hud, death_dialog_open, intents);
  ImGui::EndPopup();
}

void draw_left_button(const LeftBarButton& button, ui::GameHud& hud, BarRowLook look, bool death_dialog_open,
                      std::vector<UiIntent>& intents) {
  switch (button.item) {
    case BarItem::Text: {
      bool clicked = false;
      {
        const BarRowStyle row(look);
        clicked = bar_button(button.label);
      }
      if (clicked) click_left_button(button, hud, death_dialog_open, intents);
      break;
    }
    case BarItem::Layouts:
      draw_layouts_button(hud, look, death_dialog_open, intents);
      break;
    case BarItem::Lock:
      if (draw_lock_button(hud)) click_left_button(button, hud, death_dialog_open, intents);
      break;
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
  // The layouts-menu flag lives one frame: the "Layouts" menu, on the bar or under "…", sets it
  // again while its name box has the keyboard focus; with the menu closed nothing does.
  hud.text_focus = false;
  const BarRowLook look = fit_bar_row(ImGui::GetContentRegionAvail().x);
  // The left part ends a gap before "Store", which keeps its place from the right edge. On a row too
  // short for every button even closed up, the buttons at its end go under "…" rather than run
  // under "Store" or show cut in half.
  float room = 0.0f;
  {
    const BarRowStyle row(look);
    room = right_part_left() - look.spacing - ImGui::GetCursorScreenPos().x;
  }
  const std::span<const LeftBarButton> buttons(k_left_bar_buttons);
  const std::size_t shown = left_buttons_shown(look, room, text_button_width(k_more_label, look.padding));
  for (const LeftBarButton& button : buttons.first(shown)) {
    draw_left_button(button, hud, look, death_dialog_open, intents);
    ImGui::SameLine(0.0f, look.spacing);
  }
  if (shown < buttons.size()) {
    draw_more_button(buttons.subspan(shown), hud, look, death_dialog_open, intents);
    ImGui::SameLine(0.0f, look.spacing);
  }
  const BarRowStyle row(look);
  draw_menu_bar_right(death_dialog_open, intents);
}

void draw_menu_bar_right(bool death_dialog_open, std::vector<UiIntent>& intents) {
  // From the right edge at every width: "Logout" at the edge and "Store" to its left.
  ImGui::SetCursorScreenPos(ImVec2(right_part_left(), ImGui::GetCursorScreenPos().y));
  if (bar_button(k_store_label) && !death_dialog_open) intents.push_back(intent::ToggleStore{});
  ImGui::SameLine();
  if (bar_button(k_logout_label) && !death_dialog_open) intents.push_back(intent::Logout{});
}

}  // namespace kavra::app::hud
