#include "app/screens/login_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "app/screens/screen_style.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/field_undo.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/window_pieces.hpp"

namespace kavra::app {

namespace {

constexpr float k_login_width = 340.0f;
constexpr float k_button_height = 30.0f;
constexpr const char* k_remember_hint =
    "Keep the e-mail and password on this computer (the password is encrypted for your user account).";

bool enter_pressed() {
  return ImGui::IsKeyPressed(SDL_SCANCODE_RETURN, false) || ImGui::IsKeyPressed(SDL_SCANCODE_KP_ENTER, false);
}

// Enter in a field submits the form: the field lets go of the focus with it. At a low frame rate
// Enter can come in the frame the field takes the focus (asked for, or by a press on it), which
// the toolkit does not yet hand the field's keys: that Enter submits as well. The field that asks
// takes back the keys of that frame that reached no field (ui::ask_keyboard), Enter among them, and
// they act once it holds the keyboard; an Enter read while another field still held the keyboard
// (the chat line, as a session that ends while the player types in it gives way to the login box)
// is not taken back, and submits here.
bool enter_submits(bool focus_asked) {
  if (!enter_pressed()) return false;
  return ImGui::IsItemDeactivated() || ImGui::IsItemActivated() || focus_asked;
}

void hover_text(const char* text) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ui::begin_hover_text();
  ImGui::TextUnformatted(text);
  ui::note_item(text);
  ui::end_hover_text();
}

// Grows the password's buffer without leaving the shorter copy behind in freed memory.
int grow_secret(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
  auto& text = *static_cast<std::string*>(data->UserData);
  const auto wanted = static_cast<std::size_t>(data->BufTextLen);
  if (wanted > text.capacity()) {
    std::string grown;
    grown.reserve(std::max(wanted, text.capacity() * 2));
    grown.assign(text);
    wipe_text(text);
    text.swap(grown);
  }
  text.resize(wanted);
  data->Buf = text.data();
  return 0;
}

// A password's field, shown in plain text when `flags` has no password flag: the toolkit keeps no
// copy of its text once it lets go of the keyboard or is no longer drawn (ui/field_undo.hpp).
bool secret_field(const char* label, std::string& text, ImGuiInputTextFlags flags) {
  ui::mark_password_box(ImGui::GetCurrentWindow()->GetIDNoKeepAlive(label));
  return ImGui::InputText(label, text.data(), text.capacity() + 1, flags | ImGuiInputTextFlags_CallbackResize,
                          grow_secret, &text);
}

// The show/hide button: an eye (crossed out while the password is masked) in a widget frame.
bool eye_button(bool masked, float height) {
  const bool clicked = ImGui::InvisibleButton("##eye", ImVec2(30.0f, height));
  ui::note_item("##eye");
  const bool hovered = ImGui::IsItemHovered();
  const bool held = ImGui::IsItemActive();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(min, max, widget_fill(hovered, held), 4.0f);
  list.AddRect(min, max, widget_outline(hovered, held), 4.0f, 0, 1.0f);

  const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  const ImU32 ink = screen_colour_u32(238, 226, 200);
  std::array<ImVec2, 24> lids{};
  for (std::size_t i = 0; i < lids.size(); ++i) {
    const double theta = static_cast<double>(i) * 15.0 * std::numbers::pi / 180.0;
    const double s = std::sin(theta);
    const double lid = 5.0 * (s < 0.0 ? -1.0 : 1.0) * std::pow(std::fabs(s), 1.5);
    lids[i] = ImVec2(c.x + static_cast<float>(8.0 * std::cos(theta)), c.y + static_cast<float>(lid));
  }
  list.AddPolyline(lids.data(), static_cast<int>(lids.size()), ink, ImDrawFlags_Closed, 1.4f);
  list.AddCircleFilled(c, 2.4f, ink);
  if (masked) list.AddLine(ImVec2(c.x - 8.0f, c.y + 6.0f), ImVec2(c.x + 8.0f, c.y - 6.0f), ink, 1.4f);
  hover_text(masked ? "Show password" : "Hide password");
  return clicked;
}

bool sized_button(const char* label, float width) { return panel_button(label, width, k_button_height); }

}  // namespace

ui::Vec2f title_art_panel_centre(float screen_width, float screen_height, float box_width, float box_height) {
  const float scale = std::max(screen_width / k_title_art_width, screen_height / k_title_art_height);
  const float art_width = k_title_art_width * scale;
  const float art_height = k_title_art_height * scale;
  const float left = (screen_width - art_width) / 2.0f;
  const float top = (screen_height - art_height) / 2.0f;
  return ui::clamp_popup_center(left + 0.2425f * art_width, top + 0.67f * art_height, box_width, box_height,
                                ui::Rect{0.0f, 0.0f, screen_width, screen_height});
}

ui::Vec2f login_panel_centre(float screen_width, float screen_height) {
  return title_art_panel_centre(screen_width, screen_height, 376.0f, 230.0f);
}

void draw_login_window(LoginForm& form, const UiFonts& fonts, std::vector<UiIntent>& intents) {
  draw_version_caption(fonts);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Vec2f centre = login_panel_centre(display.x, display.y);
  if (begin_screen_panel("##login_panel", ImVec2(centre.x, centre.y), k_login_width, true)) {
    const PanelBody body("##login_body");
    draw_login_form(form, intents);
  }
  ImGui::End();
}

void draw_login_form(LoginForm& form, std::vector<UiIntent>& intents) {
  ScreenPalette palette;
  const bool enabled = !form.connecting;
  bool submit = false;

  ImGui::TextUnformatted("E-mail");
  ui::begin_disabled(!enabled);
  {
    TextFieldColours field;
    const bool focus_asked = !form.focused_once;
    if (focus_asked) {
      ui::ask_keyboard(ImGui::GetID("##email"));
      form.focused_once = true;
    }
    ImGui::SetNextItemWidth(k_login_width);
    ImGui::InputText("##email", &form.email);
    ui::note_item("##email");
    submit = enter_submits(focus_asked) || submit;
  }
  ui::end_disabled();

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  ImGui::TextUnformatted("Password");
  float field_height = 0.0f;
  ui::begin_disabled(!enabled);
  {
    TextFieldColours field;
    ImGui::SetNextItemWidth(310.0f - ImGui::GetStyle().ItemSpacing.x);
    secret_field("##password", form.password, form.show_password ? 0 : ImGuiInputTextFlags_Password);
    ui::note_item("##password");
    submit = enter_submits(false) || submit;
    field_height = ImGui::GetItemRectSize().y;
  }
  ui::end_disabled();
  ImGui::SameLine();
  if (eye_button(!form.show_password, field_height)) form.show_password = !form.show_password;

  ImGui::Checkbox("Remember me", &form.remember);
  ui::note_item("Remember me");
  outline_hot_item();
  hover_text(k_remember_hint);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  if (form.connecting) {
    ImGui::PushStyleColor(ImGuiCol_Text, screen_colour(176, 160, 132));
    ImGui::TextUnformatted("Connecting...");
    ImGui::PopStyleColor();
  } else if (form.error) {
    panel_text(*form.error, 232, 110, 90);
  } else {
    // Keeps the panel's height when there is nothing to say.
    ImGui::Dummy(ImVec2(0.0f, std::round(ImGui::GetTextLineHeight() * 32.0f) / 32.0f));
  }

  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  const float row_x = ImGui::GetCursorPosX();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ui::begin_disabled(!enabled);
  if (sized_button("Create account", 128.0f)) intents.push_back(intent::OpenAccountPage{});
  ImGui::SameLine(row_x + k_login_width - 70.0f - spacing - 70.0f);
  const bool ok = sized_button("OK", 70.0f);
  ui::end_disabled();
  ImGui::SameLine(row_x + k_login_width - 70.0f);
  const bool cancel = sized_button("Cancel", 70.0f);

  if (cancel && form.connecting) {
    form.connecting = false;
    intents.push_back(intent::CancelLogin{});
  } else if (cancel) {
    form.email.clear();
    wipe_text(form.password);
    form.error.reset();
  }
  if ((ok || submit) && enabled) {
    form.error.reset();
    form.connecting = true;
    intents.push_back(intent::Login{form.remember, form.email, form.password});
  }
}

}  // namespace kavra::app
