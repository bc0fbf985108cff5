#pragma once
// The body of the "Options" side window: the appearance, graphics, chat, combat, controls and
// release-notes language options, edited in place in the HUD state.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/records_release_notes.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app::hud {

// The entries of the two number lists, in the order they are offered.
inline constexpr std::array<std::uint16_t, 3> k_fps_limit_entries = {0, 60, 30};
inline constexpr std::array<std::uint16_t, 5> k_ui_scale_entries = {100, 125, 150, 175, 200};

inline constexpr std::string_view k_textured_background_hover =
    "Grain and scratches on the desktop behind the windows.                      Off leaves the same colour, flat.";
inline constexpr std::string_view k_minimal_hover =
    "The plain near-black desktop the client had before the                      backdrop existed. Overrides the "
    "texture above.";
inline constexpr std::string_view k_light_hover =
    "Smooth, colored light from torches, lava and the sky. Off draws the darkness as plain gray squares instead.";
inline constexpr std::string_view k_performance_hover = "Shown in the top-left corner of the window.";
inline constexpr std::string_view k_fps_limit_hover = "30 FPS uses much less CPU and battery on a weak computer.";
inline constexpr std::string_view k_creature_info_hover =
    "Names and health bars above creatures. A key can also cycle between nothing, health bars only, and both.";
inline constexpr std::string_view k_ui_scale_hover =
    "Bigger windows, slots and text. HD item art shows its detail from 150% up.";
inline constexpr std::string_view k_snap_hover =
    "A window dropped close to another one, or to the edge of the screen, sits flush against it.";
inline constexpr std::string_view k_timestamps_hover =
    "Prefix chat and Server Log messages with the time they arrived (HH:MM).";
inline constexpr std::string_view k_auto_chase_off_hover =
    "While chasing the creature you attack, walking yourself                      switches to Stand While Fighting: "
    "you stop following it                      and go where you walk, and keep attacking.";
inline constexpr std::string_view k_notes_language_hover =
    "The language of the \"What's new\" window shown after an update. The rest of the client stays in English.";

// What the window edits besides the options themselves.
struct OptionsEdits {
  ui::ReleaseNotesLanguage& notes_language;
  bool& language_changed;
  bool& open_key_bindings;
};

// The body; `close_requested` receives whether the title bar's close button was clicked.
void draw_options_window(ui::UiOptions& options, const OptionsEdits& edits, float opacity, bool& close_requested);

// One labelled row with its drop-down list ("options_fps_limit", "options_ui_scale",
// "options_notes_language"); a pick changes the value, a pick of another language also sets
// `language_changed`.
void draw_options_fps_limit(std::uint16_t& fps_limit);
void draw_options_ui_scale(std::uint16_t& scale);
void draw_options_notes_language(ui::ReleaseNotesLanguage& language, bool& language_changed);

// The texts a list shows for its value.
std::string fps_limit_text(std::uint16_t fps_limit);
std::string ui_scale_text(std::uint16_t scale);

}  // namespace kavra::app::hud
