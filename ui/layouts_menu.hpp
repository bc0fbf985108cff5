#pragma once
// The layouts menu of the HUD's menu bar, and the named layout presets it offers: the presets.cfg
// text, and the save, apply and delete operations the game frame carries out for the menu's choices.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_layout.hpp"

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::ui {

// --- Choices the menu records for the game frame, each with the preset's name.
struct SaveLayoutPreset {
  std::string name;
  friend bool operator==(const SaveLayoutPreset&, const SaveLayoutPreset&) = default;
};
struct ApplyLayoutPreset {
  std::string name;
  friend bool operator==(const ApplyLayoutPreset&, const ApplyLayoutPreset&) = default;
};
struct DeleteLayoutPreset {
  std::string name;
  friend bool operator==(const DeleteLayoutPreset&, const DeleteLayoutPreset&) = default;
};
using LayoutPresetIntent = std::variant<SaveLayoutPreset, ApplyLayoutPreset, DeleteLayoutPreset>;
// Where the menu pushes its choices: the frame's intent list.
using LayoutPresetIntentSink = std::function<void(LayoutPresetIntent)>;

// At most this many characters are taken into the name box.
inline constexpr std::size_t kPresetNameMaxChars = 32;

// Draws the menu body inside the toolkit's drop-down (between BeginMenu/BeginPopup and its End).
// name_input is the name being typed, kept by the HUD across frames; text_focus is set while the
// name box holds or has just lost the keyboard focus.
void draw_layouts_menu(std::span<const std::string> preset_names, std::string& name_input, bool& text_focus,
                       const LayoutPresetIntentSink& push);
// The name box with the "Save" button.
void draw_save_layout_as_row(std::string& name_input, bool& text_focus, const LayoutPresetIntentSink& push);
// One preset's row: "x" deletes it, its name applies it and closes the menu. index keeps the row's
// widget ids apart from the (player-chosen) name.
void draw_layout_preset_row(std::string_view name, int index, const LayoutPresetIntentSink& push);

// --- Presets and presets.cfg.

// A named layout: the text is a layout file's contents as write_window_layout makes it.
struct LayoutPreset {
  std::string name;
  std::string text;
  friend bool operator==(const LayoutPreset&, const LayoutPreset&) = default;
};

// The name without "[", "]", "\n" and "\r", so that it stays one header line.
std::string clean_preset_name(std::string_view name);
// For each preset: "[" clean name "]\n", its text, and one "\n" more when the text does not end in one.
std::string write_layout_presets(std::span<const LayoutPreset> presets);
// Reads the presets.cfg text: "[name]" lines start presets, other non-empty lines are added (trimmed)
// to the last one's text; presets whose name is blank are dropped.
// Lines before the first preset and nameless presets are noted in `unused` when given.
std::vector<LayoutPreset> parse_layout_presets(std::string_view text, core::UnusedLines* unused = nullptr);

// Replaces the text of the first preset of that name, or appends a new preset at the end. The name is
// taken as presets.cfg holds it (clean_preset_name).
void store_layout_preset(std::vector<LayoutPreset>& presets, std::string_view name, const WindowLayout& layout);
// Removes every preset of that name (exact comparison).
void delete_layout_presets(std::vector<LayoutPreset>& presets, std::string_view name);
// The first preset of that name, or none.
const LayoutPreset* find_layout_preset(std::span<const LayoutPreset> presets, std::string_view name);
// The names in list order, as the HUD shows them.
std::vector<std::string> layout_preset_names(std::span<const LayoutPreset> presets);

}  // namespace kavra::ui
