#pragma once
// The minimap marker editor: the window that adds, edits or deletes one marker. It only reports
// which button was pressed; the frame applies the result and saves the markers file.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string>

#include "ui/icon_texture.hpp"

namespace kavra::app::windows {

// Present while the editor is open.
struct MarkerEditorState {
  std::string description;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int8_t z = 0;
  bool editing = false;  // the position holds an existing marker
  std::uint8_t icon = 0;
  friend bool operator==(const MarkerEditorState&, const MarkerEditorState&) = default;
};

// What the editor reports for one frame.
struct MarkerEditorClicks {
  bool ok = false;
  bool remove = false;  // "Delete"
  bool cancel = false;
  friend bool operator==(const MarkerEditorClicks&, const MarkerEditorClicks&) = default;
};

// The editor's contents, inside an already begun window: heading, position, icon row, description
// and the buttons.
void marker_editor_body(MarkerEditorState& state, std::span<const ui::IconTexture> icons, MarkerEditorClicks& clicks);

// The whole editor window, centred on the screen, without title bar, in front of the others but the
// open pop-ups; it takes the keyboard focus when it appears.
void draw_marker_editor(MarkerEditorState& state, std::span<const ui::IconTexture> icons, MarkerEditorClicks& clicks);

}  // namespace kavra::app::windows
