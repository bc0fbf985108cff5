#include "app/screens/changelog_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <optional>

#include "app/screens/create_character_form.hpp"
#include "app/screens/screen_style.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/release_notes.hpp"
#include "ui/window_front.hpp"

namespace kavra::app {

namespace {

using ui::ReleaseNotesLanguage;

constexpr float k_button_width = 80.0f;
constexpr float k_changelog_button_height = 30.0f;

struct LanguageLabel {
  ReleaseNotesLanguage language;
  const char* label;
};

// Laid out from the right edge, so that they read Português, English, Español.
constexpr std::array<LanguageLabel, 3> k_labels_from_right = {{
    {ReleaseNotesLanguage::Spanish, "Español"},
    {ReleaseNotesLanguage::English, "English"},
    {ReleaseNotesLanguage::PortugueseBrazil, "Português"},
}};

const char* language_hover_text(ReleaseNotesLanguage language) {
  switch (language) {
    case ReleaseNotesLanguage::PortugueseBrazil:
      return "Idioma das notas de versão";
    case ReleaseNotesLanguage::Spanish:
      return "Idioma de las notas de versión";
    case ReleaseNotesLanguage::English:
      break;
  }
  return "Language of the release notes";
}

void space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

// The toolkit has no bold face: strong text is the text drawn twice, one point apart.
void strong_text(const std::string& text, int red, int green, int blue) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 extent = ImGui::CalcTextSize(text.c_str(), text.c_str() + text.size());
  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImU32 colour = screen_colour_u32(red, green, blue);
  list.AddText(at, colour, text.c_str(), text.c_str() + text.size());
  list.AddText(ImVec2(at.x + 1.0f, at.y), colour, text.c_str(), text.c_str() + text.size());
  ImGui::Dummy(ImVec2(extent.x + 1.0f, extent.y));
  ui::note_item(text);
}

// The language labels at the right end of the current row; the language clicked, if any.
std::optional<ReleaseNotesLanguage> language_switch(ReleaseNotesLanguage current, float row_x) {
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float padding = ImGui::GetStyle().FramePadding.x;
  std::array<float, k_labels_from_right.size()> lefts{};
  // A selectable's box reaches half the item spacing past its sides, so that neighbours touch; the
  // last box ends at the body's edge.
  float right = row_x + k_changelog_body_width - spacing * 0.5f;
  for (std::size_t i = 0; i < k_labels_from_right.size(); ++i) {
    const float width = ImGui::CalcTextSize(k_labels_from_right[i].label).x + 2.0f * padding;
    lefts[i] = right - width;
    right = lefts[i] - spacing;
  }
  ImGui::PushStyleColor(ImGuiCol_Header, screen_colour(104, 76, 38));
  ImGui::PushStyleColor(ImGuiCol_HeaderHovered, screen_colour(84, 61, 32));
  ImGui::PushStyleColor(ImGuiCol_HeaderActive, screen_colour(104, 76, 38));
  ImGui::PushStyleVar(ImGuiStyleVar_SelectableTextAlign, ImVec2(0.5f, 0.0f));
  std::optional<ReleaseNotesLanguage> clicked;
  // Drawn left to right so that the toolkit's item order matches the reading order.
  for (std::size_t n = k_labels_from_right.size(); n-- > 0;) {
    const LanguageLabel& entry = k_labels_from_right[n];
    ImGui::SameLine(lefts[n]);
    const float width = ImGui::CalcTextSize(entry.label).x + 2.0f * padding;
    if (ImGui::Selectable(entry.label, entry.language == current, 0, ImVec2(width, 0.0f))) clicked = entry.language;
    ui::note_item(entry.label);
    if (ImGui::IsItemHovered()) {
      ui::begin_hover_text();
      ImGui::TextUnformatted(language_hover_text(current));
      ui::note_item(language_hover_text(current));
      ui::end_hover_text();
    }
  }
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(3);
  if (clicked == current) return std::nullopt;
  return clicked;
}

void release_list(const ui::ChangelogState& state) {
  const float most = changelog_list_height(ImGui::GetIO().DisplaySize.y);
  // The area is as tall as its releases up to `most`: the toolkit's memory keeps the height the
  // content took in the last frame.
  ImGuiStorage& memory = *ImGui::GetStateStorage();
  const ImGuiID content_key = ImGui::GetID("##changelog_content_height");
  const float content = memory.GetFloat(content_key, most);
  const float height = std::min(content, most);
  ImGui::BeginChild("##changelog_releases", ImVec2(k_changelog_body_width, height), false);
  const float top = ImGui::GetCursorPosY();
  for (std::size_t i = 0; i < state.shown.size(); ++i) {
    const ui::ReleaseNote& note = state.shown[i];
    if (i > 0) space(10.0f);
    strong_text(changelog_release_heading(state.language, note), 201, 158, 74);
    space(2.0f);
    for (const std::string& item : note.lines) {
      ImGui::TextUnformatted("\xE2\x80\xA2");  // "•"
      ImGui::SameLine();
      ImGui::PushTextWrapPos(0.0f);
      ImGui::TextUnformatted(item.data(), item.data() + item.size());
      ImGui::PopTextWrapPos();
      ui::note_item(item);
    }
  }
  const float taken = ImGui::GetCursorPosY() - top - ImGui::GetStyle().ItemSpacing.y;
  ImGui::EndChild();
  ui::note_item("##changelog_releases");
  memory.SetFloat(content_key, std::max(taken, 1.0f));
}

}  // namespace

std::string_view changelog_title(ReleaseNotesLanguage language) {
  switch (language) {
    case ReleaseNotesLanguage::PortugueseBrazil:
      return "Novidades";
    case ReleaseNotesLanguage::Spanish:
      return "Novedades";
    case ReleaseNotesLanguage::English:
      break;
  }
  return "What's new";
}

std::string changelog_release_heading(ReleaseNotesLanguage language, const ui::ReleaseNote& note) {
  std::string_view word = "Version";
  if (language == ReleaseNotesLanguage::PortugueseBrazil) word = "Versão";
  if (language == ReleaseNotesLanguage::Spanish) word = "Versión";
  if (note.date.empty()) return fmt::format("{} {}", word, note.version);
  return fmt::format("{} {}  \xC2\xB7  {}", word, note.version, note.date);  // "·"
}

float changelog_list_height(float screen_height) { return std::clamp(screen_height - 220.0f, 160.0f, 420.0f); }

void draw_changelog_window(ui::ChangelogState& state, const UiFonts& fonts, bool player_pressed) {
  if (!state.open || state.shown.empty()) return;
  if (player_pressed) state.opening = false;
  std::optional<ReleaseNotesLanguage> chosen;
  bool close = false;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const bool shown =
      begin_screen_panel("##changelog_window", ImVec2(display.x * 0.5f, display.y * 0.5f), k_changelog_body_width);
  // The window opens by itself, at start, over whatever the screen shows: the HUD's windows that
  // appear with the game (the trackers, Hotkeys, the Battle list) would otherwise come up over it.
  // It stays in front, below the pop-ups open at the time, until the player first presses a button
  // or a key; then it takes its place among the other windows, and a window the player opens or
  // clicks afterwards comes over it as the toolkit brings it forward.
  if (state.opening) ui::keep_window_in_front();
  if (shown) {
    ScreenPalette palette;
    const std::string title(changelog_title(state.language));
    draw_panel_heading(title.c_str(), fonts);

    // The language labels' boxes reach half the item spacing above their row, the body's first: the
    // body begins that much higher, so that they show whole in it.
    const float reach = ImGui::GetStyle().ItemSpacing.y * 0.5f;
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() - reach);
    const PanelBody body("##changelog_body");
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + reach);
    const float row_x = ImGui::GetCursorPosX();
    panel_text("Pelmora Zoruvi " + state.shown.front().version, 176, 160, 132);
    chosen = language_switch(state.language, row_x);

    space(8.0f);
    release_list(state);

    space(10.0f);
    ImGui::SetCursorPosX(row_x + k_changelog_body_width - k_button_width);
    close = panel_button("OK##changelog_ok", k_button_width, k_changelog_button_height);
  }
  ImGui::End();

  if (chosen) {
    ui::set_release_notes_language(state, *chosen);
    state.language_chosen = true;
  }
  if (close) state.open = false;
}

}  // namespace kavra::app
