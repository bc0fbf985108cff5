#include "ui/hover_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/shown_text.hpp"

namespace kavra::ui {

namespace {

// The room kept free between a wrapped hover window and the screen's left and right edges, in the
// toolkit's points. The toolkit places hover windows inside the screen less its safe-area padding,
// so the margin is never less than that padding: a window that fits the wrap then fits there too.
constexpr float k_margin = 8.0f;

// Where the current hover window's lines wrap, in its own coordinates: its text begins at its
// padding, and the window ends a padding after the wrap.
float wrap_position(const ImGuiWindow& window) {
  const float margin = std::max(k_margin, ImGui::GetStyle().DisplaySafeAreaPadding.x);
  const float screen = ImGui::GetMainViewport()->Size.x;
  const float widest = screen - 2.0f * margin - 2.0f * window.WindowPadding.x;
  // On a screen too narrow for even that, a line holds at least a character or so.
  return window.WindowPadding.x + std::max(widest, ImGui::GetFontSize());
}

}  // namespace

void begin_hover_text() {
  ImGui::BeginTooltip();
  ImGui::PushTextWrapPos(wrap_position(*ImGui::GetCurrentWindow()));
}

void end_hover_text() {
  ImGui::PopTextWrapPos();
  ImGui::EndTooltip();
}

void hover_text(std::string_view text) {
  // The hover window is as tall as its wrapped rows: a text from outside stops at what one call of
  // the toolkit may draw.
  text = drawable_text(text);
  begin_hover_text();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  end_hover_text();
}

}  // namespace kavra::ui
