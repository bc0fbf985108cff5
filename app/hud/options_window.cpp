/*
 * Builds the options side window from small row helpers that edit the caller's values in place as
 * soon as the user changes them; there is no apply step. The title bar is drawn first and reports
 * the close click, then the rows follow in a scrolling body. Each helper draws its widget and then
 * attaches the hover text, which works on the item submitted last. Two events leave through flags
 * in OptionsEdits: a changed language and the request for the key bindings.
 */
#include "app/hud/options_window.hpp"

#include <imgui.h>

#include <fmt/format.h>

#include "app/hud/hud_widgets.hpp"
#include "app/hud/side_window.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/scroll_body.hpp"

namespace kavra::app::hud {

namespace {

// Indexed by the numeric value of ui::ReleaseNotesLanguage, so the order must follow that enum.
constexpr std::array<std::string_view, 3> k_language_names = {"Português", "English", "Español"};

void hover_text(std::string_view text) {
  // ImGui reports no hover for disabled items by default; the flag keeps the explanation available
  // on a greyed-out row.
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  ui::hover_text(text);
  ui::note_item(text);
}

void heading(const char* text) {
  ImGui::TextUnformatted(text);
  ImGui::Separator();
}

void check_box(const char* label, bool& value, std::string_view hover) {
  ImGui::Checkbox(label, &value);
  ui::note_item(label);
  hover_text(hover);
}

// A label and a drop-down list on one row; the row's hover text covers both.
template <class Entries, class Text>
bool combo_row(const char* label, const char* combo_id, const char* id, auto& value, const Entries& entries,
               const Text& text, std::string_view hover) {
  // The group makes label and list one item, which is what the hover test after EndGroup sees.
  ImGui::BeginGroup();
  ImGui::TextUnformatted(label);
  ImGui::SameLine();
  bool picked = false;
  const std::string shown = text(value);
  ImGui::SetNextItemWidth(120.0f);
  if (ImGui::BeginCombo(combo_id, shown.c_str())) {
    for (const auto& entry : entries) {
      const bool selected = entry == value;
      if (ImGui::Selectable(text(entry).c_str(), selected)) {
        // The comparison must come before the assignment, or it would always be false. Picking the
        // entry already chosen therefore returns false.
        picked = entry != value;
        value = entry;
      }
      ui::note_item(text(entry));
    }
    // EndCombo may be called only when BeginCombo returned true, that is, while the list is open.
    ImGui::EndCombo();
  }
  ui::note_item(id);
  ImGui::EndGroup();
  hover_text(hover);
  return picked;
}

}  // namespace

std::string fps_limit_text(std::uint16_t fps_limit) {
  // Zero stands for no limit, so 0 gives "No limit" and 60 gives "60 FPS".
  return fps_limit == 0 ? std::string("No limit") : fmt::format("{} FPS", fps_limit);
}

std::string ui_scale_text(std::uint16_t scale) { return fmt::format("{}%", scale); }

void draw_options_fps_limit(std::uint16_t& fps_limit) {
  // The result is ignored because the pick has already been written to the value.
  combo_row("Frame rate limit", "##options_fps_limit", "options_fps_limit", fps_limit, k_fps_limit_entries,
            fps_limit_text, k_fps_limit_hover);
}

void draw_options_ui_scale(std::uint16_t& scale) {
  combo_row("Interface size", "##options_ui_scale", "options_ui_scale", scale, k_ui_scale_entries, ui_scale_text,
            k_ui_scale_hover);
}

void draw_options_notes_language(ui::ReleaseNotesLanguage& language, bool& language_changed) {
  constexpr std::array<ui::ReleaseNotesLanguage, 3> entries = {
      ui::ReleaseNotesLanguage::PortugueseBrazil, ui::ReleaseNotesLanguage::English, ui::ReleaseNotesLanguage::Spanish};
  const auto name = [](ui::ReleaseNotesLanguage l) {
    const auto index = static_cast<std::size_t>(l);
    // A value beyond the table falls back to the second name, "English", instead of reading past
    // the end.
    return std::string(index < k_language_names.size() ? k_language_names[index] : k_language_names[1]);
  };
  if (combo_row("Release notes", "##options_notes_language", "options_notes_language", language, entries, name,
                k_notes_language_hover)) {
    // Only ever set here, never cleared; resetting it is up to the caller.
    language_changed = true;
  }
}

namespace {

// The rows under the title bar.
void options_rows(ui::UiOptions& options, const OptionsEdits& edits) {
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  heading("Appearance");
  // Minimal UI overrides the texture, so its box is greyed out meanwhile. The stored choice is
  // untouched and applies again once Minimal UI is off.
  ui::begin_disabled(options.minimal);
  check_box("Textured background", options.textured_background, k_textured_background_hover);
  ui::end_disabled();
  check_box("Minimal UI", options.minimal, k_minimal_hover);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  heading("Graphics");
  check_box("Show Light Effects", options.light_effects, k_light_hover);
  check_box("Show FPS and ping", options.performance, k_performance_hover);
  draw_options_fps_limit(options.fps_limit);
  bool names = options.creature_info != 0;
  // Any non-zero value shows as ticked, and the value is written only on a click. A stored 1 thus
  // survives drawing; the first click turns it into 0 and the next into 2.
  if (ImGui::Checkbox("Show Names of Creatures", &names)) options.creature_info = names ? 2 : 0;
  ui::note_item("Show Names of Creatures");
  hover_text(k_creature_info_hover);
  draw_options_ui_scale(options.scale);
  check_box("Snap windows", options.snap_windows, k_snap_hover);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  heading("Chat");
  check_box("Show message times", options.chat_timestamps, k_timestamps_hover);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  heading("Combat");
  check_box("Auto Chase Off", options.auto_chase_off, k_auto_chase_off_hover);

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  heading("Controls");
  // Set on a click and left alone otherwise, so the caller has to clear it.
  if (ImGui::Button("Keyboard Shortcuts...")) edits.open_key_bindings = true;
  ui::note_item("Keyboard Shortcuts...");

  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  heading("Language");
  draw_options_notes_language(edits.notes_language, edits.language_changed);
}

}  // namespace

void draw_options_window(ui::UiOptions& options, const OptionsEdits& edits, float opacity, bool& close_requested) {
  // Stays in scope to the end of the function, so the fade covers the title bar and the rows
  // alike.
  const ui::ScopedOpacity fade(content_opacity(opacity));
  // Overwritten on every call, unlike the flags in OptionsEdits, so it tells of this frame only.
  close_requested = draw_window_title_bar("Options", Sense::Hover).close_clicked;
  // The title bar stays at the window's top; the window fits the rows, which scroll where the room
  // squeezes it below them.
  const ui::ScrollBody rows("options_rows", ui::FitsBody{});
  // Must run while the scroll body above is alive; that object is destroyed before the fade, in
  // reverse order of declaration.
  options_rows(options, edits);
}

}  // namespace kavra::app::hud
