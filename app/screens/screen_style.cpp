#include "app/screens/screen_style.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "core/version.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

// The panel's inner margin, around its heading and body.
constexpr float k_panel_padding = 18.0f;

// Where a pre-game panel may stand: the room it stands in (the screen, less the room of the menu bar
// in the game), k_panel_screen_margin inside its edges.
struct PanelBounds {
  ImVec2 low;
  ImVec2 high;
  // The largest size of the panel.
  ImVec2 most() const { return ImVec2(std::max(high.x - low.x, 1.0f), std::max(high.y - low.y, 1.0f)); }
};

PanelBounds panel_bounds() {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Rect room = ui::current_window_room().value_or(ui::Rect{0.0f, 0.0f, display.x, display.y});
  return PanelBounds{ImVec2(room.left + k_panel_screen_margin, room.top + k_panel_screen_margin),
                     ImVec2(room.right - k_panel_screen_margin, room.bottom - k_panel_screen_margin)};
}

}  // namespace

ImVec4 screen_colour(int red, int green, int blue, int alpha) {
  const float a = static_cast<float>(alpha) / 255.0f;
  return ImVec4(static_cast<float>(red) / 255.0f * a, static_cast<float>(green) / 255.0f * a,
                static_cast<float>(blue) / 255.0f * a, a);
}

ImU32 screen_colour_u32(int red, int green, int blue, int alpha) {
  return ImGui::ColorConvertFloat4ToU32(screen_colour(red, green, blue, alpha));
}

void draw_version_caption(const UiFonts& fonts) {
  static const std::string caption = std::string("Pelmora Zoruvi ") + core::k_version;
  constexpr float k_size = 13.0f;
  ImFont* font = fonts.proportional != nullptr ? fonts.proportional : ImGui::GetFont();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ImVec2 extent = font->CalcTextSizeA(k_size, FLT_MAX, 0.0f, caption.c_str());
  const ImVec2 at(display.x - 10.0f - extent.x, display.y - 8.0f - extent.y);
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  list.AddText(font, k_size, ImVec2(at.x + 1.0f, at.y + 1.0f), screen_colour_u32(0, 0, 0, 190), caption.c_str());
  list.AddText(font, k_size, at, screen_colour_u32(250, 244, 228), caption.c_str());
  ui::note_rect(caption, at, ImVec2(at.x + extent.x, at.y + extent.y));
}

PanelFrameStyle::PanelFrameStyle() {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, screen_colour(26, 19, 13, 245));
  ImGui::PushStyleColor(ImGuiCol_Border, screen_colour(201, 158, 74));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.5f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(k_panel_padding, k_panel_padding));
}

void PanelFrameStyle::pop() {
  if (!pushed_) return;
  pushed_ = false;
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

void draw_panel_shadow(ImVec2 min, ImVec2 max) {
  // The toolkit has no blurred shapes: the blur is approximated by rings that fade outwards.
  constexpr float k_blur = 24.0f;
  constexpr float k_spread = 2.0f;
  constexpr int k_rings = 12;
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  const ImVec2 offset(0.0f, 6.0f);
  for (int ring = k_rings; ring >= 1; --ring) {
    const float grow = k_spread + k_blur * static_cast<float>(ring) / k_rings / 2.0f;
    const float weight = 1.0f - static_cast<float>(ring - 1) / k_rings;
    const int alpha = static_cast<int>(140.0f * weight / k_rings * 2.0f);
    list.AddRectFilled(ImVec2(min.x - grow + offset.x, min.y - grow + offset.y),
                       ImVec2(max.x + grow + offset.x, max.y + grow + offset.y), screen_colour_u32(0, 0, 0, alpha),
                       6.0f + grow);
  }
}

std::string panel_text_shown(std::string_view text) {
  if (text.size() <= k_panel_text_limit) return std::string(text);
  std::size_t end = k_panel_text_limit;
  // Back to the first byte of a character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "\u2026";
}

void panel_text(const std::string& text, int red, int green, int blue) {
  const std::string shown = panel_text_shown(text);
  ImGui::PushStyleColor(ImGuiCol_Text, screen_colour(red, green, blue));
  // Wrapped at the panel body's right edge: a server's or the system's long text stays inside.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(shown.data(), shown.data() + shown.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ui::note_item(text);
}

bool panel_button(const char* label, float width, float height) {
  const bool clicked = ImGui::Button(label, ImVec2(width, height));
  ui::note_item(label);
  outline_hot_item();
  return clicked;
}

bool begin_screen_panel(const char* id, ImVec2 centre, float body_width, bool tab_between_fields) {
  const PanelBounds bounds = panel_bounds();
  const ImVec2 low = bounds.low;
  const ImVec2 high = bounds.high;
  const ImVec2 most = bounds.most();
  ImGui::SetNextWindowSizeConstraints(ImVec2(std::min(body_width + 2.0f * k_panel_padding, most.x), 0.0f), most);
  // Centred on `centre` where the panel fits around it; else as near it as the room allows. The size
  // is the one the toolkit gives the panel in this frame: its content's, within the limits above.
  ImVec2 fitted(0.0f, 0.0f);
  if (ImGuiWindow* before = ImGui::FindWindowByName(id)) fitted = ImGui::CalcWindowNextAutoFitSize(before);
  centre.x = std::max(low.x + fitted.x * 0.5f, std::min(centre.x, high.x - fitted.x * 0.5f));
  centre.y = std::max(low.y + fitted.y * 0.5f, std::min(centre.y, high.y - fitted.y * 0.5f));
  ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // No keyboard navigation: the panels' buttons answer the mouse and the keys the screens handle.
  // The toolkit's Tab between text fields goes with it unless the panel asks for Tab.
  constexpr ImGuiWindowFlags k_flags =
      ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollbar;
  PanelFrameStyle frame_style;
  const bool shown = ImGui::Begin(id, nullptr, tab_between_fields ? k_flags : k_flags | ImGuiWindowFlags_NoNavInputs);
  frame_style.pop();
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  const ImVec2 max(pos.x + size.x, pos.y + size.y);
  ui::note_rect(id, pos, max);
  if (shown) draw_panel_shadow(pos, max);
  return shown;
}

// The body knows the width its panel is held to, so that where the rows are wider, the panel makes
// room for the bar across them under its last row.
PanelBody::PanelBody(const char* id)
    : tab_stops_((ImGui::GetCurrentWindow()->Flags & ImGuiWindowFlags_NoNavInputs) == 0),
      body_(id, ui::FitsBody{.most_width = panel_bounds().most().x}) {
  // The body is a window of its own, which the panel's lack of keyboard navigation does not reach.
  if (!tab_stops_) ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
}

PanelBody::~PanelBody() {
  if (!tab_stops_) ImGui::PopItemFlag();
}

ScreenPalette::ScreenPalette() {
  ImGui::PushStyleColor(ImGuiCol_Text, screen_colour(238, 226, 200));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, screen_colour(58, 42, 25));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, screen_colour(84, 61, 32));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, screen_colour(104, 76, 38));
  ImGui::PushStyleColor(ImGuiCol_Button, screen_colour(58, 42, 25));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, screen_colour(84, 61, 32));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, screen_colour(104, 76, 38));
  ImGui::PushStyleColor(ImGuiCol_CheckMark, screen_colour(238, 226, 200));
  ImGui::PushStyleColor(ImGuiCol_Border, screen_colour(112, 86, 44));
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, screen_colour(120, 88, 38));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
}

ScreenPalette::~ScreenPalette() {
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(10);
}

TextFieldColours::TextFieldColours() {
  ImGui::PushStyleColor(ImGuiCol_FrameBg, screen_colour(15, 11, 7));
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, screen_colour(15, 11, 7));
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, screen_colour(15, 11, 7));
}

TextFieldColours::~TextFieldColours() { ImGui::PopStyleColor(3); }

void outline_hot_item() {
  if (!ImGui::IsItemHovered() && !ImGui::IsItemActive()) return;
  ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), screen_colour_u32(201, 158, 74),
                                      4.0f, 0, 1.0f);
}

ImU32 widget_fill(bool hovered, bool held) {
  if (held) return screen_colour_u32(104, 76, 38);
  if (hovered) return screen_colour_u32(84, 61, 32);
  return screen_colour_u32(58, 42, 25);
}

ImU32 widget_outline(bool hovered, bool held) {
  return hovered || held ? screen_colour_u32(201, 158, 74) : screen_colour_u32(112, 86, 44);
}

}  // namespace kavra::app
