#include "app/screens/create_character_form.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "app/screens/name_suggester.hpp"
#include "app/screens/screen_style.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/window_pieces.hpp"

namespace kavra::app {

namespace {

constexpr float k_form_width = 400.0f;

bool form_enter_pressed() {
  return ImGui::IsKeyPressed(SDL_SCANCODE_RETURN, false) || ImGui::IsKeyPressed(SDL_SCANCODE_KP_ENTER, false);
}

std::size_t code_points(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
  return count;
}

// Refuses typed or pasted characters once the name holds the limit. The first character of a
// frame counts what the field holds at that moment less its selection, which the next character
// replaces; the characters accepted in this frame are counted on top.
struct NameLimit {
  ImGuiID field = 0;
  std::size_t fallback = 0;  // the form's name, should the field's edit state be missing
  std::optional<std::size_t> used;
};

int limit_name(ImGuiInputTextCallbackData* data) {
  auto& limit = *static_cast<NameLimit*>(data->UserData);
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  if (!limit.used) {
    limit.used = limit.fallback;
    if (const ImGuiInputTextState* state = ImGui::GetInputTextState(limit.field)) {
      const int selected = std::abs(state->Stb.select_end - state->Stb.select_start);
      limit.used = static_cast<std::size_t>(std::max(state->CurLenW - selected, 0));
    }
  }
  if (*limit.used >= k_character_name_limit) return 1;
  ++*limit.used;
  return 0;
}

}  // namespace

std::uint32_t fresh_name_seed() {
  std::random_device device;
  return static_cast<std::uint32_t>(device());
}

CreateCharacterForm new_create_character_form(std::uint32_t seed) {
  CreateCharacterForm form;
  form.seed = seed;
  form.sex = 1;
  return form;
}

void open_create_character_form(CharacterScreen& screen) { open_create_character_form(screen, fresh_name_seed()); }

void open_create_character_form(CharacterScreen& screen, std::uint32_t seed) {
  CreateCharacterForm form = new_create_character_form(seed);
  form.name = suggest_name(1, form.seed);
  screen.create_form = std::move(form);
}

void draw_panel_heading(const char* text, const UiFonts& fonts) {
  const ui::StyledText title = ui::display_title_text(text);
  ImFont* font = fonts.display ? fonts.display : ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(title.size, FLT_MAX, 0.0f, title.text.c_str());
  // Over the panel's width less its margins, which the screen may make narrower than the body.
  const float left = ImGui::GetCursorPosX();
  ImGui::SetCursorPosX(left + std::max((ImGui::GetContentRegionAvail().x - size.x) * 0.5f, 0.0f));
  ImGui::Dummy(size);
  const ImVec2 at = ImGui::GetItemRectMin();
  const ImU32 colour =
      screen_colour_u32(static_cast<int>((title.argb >> 16) & 0xFF), static_cast<int>((title.argb >> 8) & 0xFF),
                        static_cast<int>(title.argb & 0xFF), static_cast<int>(title.argb >> 24));
  ImGui::GetWindowDrawList()->AddText(font, title.size, at, colour, title.text.c_str());
  ui::note_rect(title.text, at, ImGui::GetItemRectMax());
}

void draw_create_character_form(CharacterScreen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents) {
  if (!screen.create_form) return;
  CreateCharacterForm& form = *screen.create_form;
  const bool enabled = !form.creating;
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  bool create = false;
  bool back = false;

  draw_panel_heading("Create New Character", fonts);
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  const PanelBody body("##create_character_body");

  ImGui::TextUnformatted("Name");
  ui::begin_disabled(!enabled);
  float field_height = 0.0f;
  ImGuiID field_id = 0;
  {
    TextFieldColours field;
    const ImGuiID name_id = ImGui::GetID("##character_name");
    // What is typed as the form opens, until the focus arrives, is the name's.
    if (!form.focused_once) {
      ui::ask_keyboard(name_id);
      form.focused_once = true;
    }
    NameLimit limit{name_id, code_points(form.name), std::nullopt};
    ImGui::SetNextItemWidth(288.0f - spacing);
    ImGui::InputText("##character_name", &form.name, ImGuiInputTextFlags_CallbackCharFilter, limit_name, &limit);
    ui::note_item("##character_name");
    field_id = ImGui::GetItemID();
    create = ImGui::IsItemDeactivated() && form_enter_pressed();
    field_height = ImGui::GetItemRectSize().y;
  }
  ImGui::SameLine();
  if (panel_button("Suggest name", 112.0f, field_height) && enabled) {
    form.name = suggest_name(form.sex, form.seed);
    form.error.reset();
    ImGui::ActivateItem(field_id);
  }
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ui::hover_text("Fills in an RPG name for you. Click again for another one.");
  }

  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  ImGui::TextUnformatted("Sex");
  int sex = form.sex;
  const bool male = ImGui::RadioButton("Male", &sex, 1);
  ui::note_item("Male");
  ImGui::SameLine(0.0f, 12.0f);
  const bool female = ImGui::RadioButton("Female", &sex, 0);
  ui::note_item("Female");
  if ((male || female) && enabled) form.sex = static_cast<std::uint8_t>(sex);
  ui::end_disabled();

  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  panel_text("The character starts at level 1, with no vocation, in " + std::string(k_starting_town) + ".", 176, 160,
             132);
  // The status line keeps its room while it is empty: the panel takes its height from the
  // frame before, and the frame that sends the request may be the last one drawn while the
  // answer is awaited, so a line that came then would push the buttons out of the panel.
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  if (form.creating) {
    panel_text("Creating...", 176, 160, 132);
  } else if (form.error) {
    panel_text(*form.error, 232, 110, 90);
  } else {
    ImGui::Dummy(ImVec2(0.0f, ImGui::GetTextLineHeight()));
  }

  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  back = ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false);
  const float half = (k_form_width - spacing) / 2.0f;
  ui::begin_disabled(!enabled);
  create = panel_button("Create character", half, 34.0f) || create;
  ImGui::SameLine();
  back = panel_button("Back", half, 34.0f) || back;
  ui::end_disabled();

  if (!enabled) return;
  if (back) {
    screen.create_form.reset();
  } else if (create) {
    form.creating = true;
    form.error.reset();
    intents.push_back(intent::CreateCharacter{form.sex, form.name});
  }
}

}  // namespace kavra::app
