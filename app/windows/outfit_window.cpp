/*
 * Draws the outfit dialog for one frame and reports what the player clicked, without changing the
 * outfit state itself. The caller passes in the state and a preview texture. The rows read them
 * and set flags in an OutfitClicks, which starts empty for the frame and is returned at the end.
 * Nothing here remembers anything between frames, so a click becomes visible once the caller has
 * applied it and draws again.
 */
#include "app/windows/outfit_window.hpp"

#include <SDL_scancode.h>
#include <imgui_internal.h>

#include <array>
#include <cfloat>
#include <string>

#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::windows {

namespace {

constexpr float k_outfit_default_width = 380.0f;
constexpr float k_outfit_max_width = 460.0f;
const ImVec2 k_arrow_button(28.0f, 28.0f);
constexpr float k_preview_side = 48.0f;
constexpr std::uint32_t k_preview_cell_argb = 0xFF232323;
// A palette row takes 19 × 14 = 266 pixels plus 18 item gaps, which is what can push the window
// past its least width.
constexpr float k_swatch_side = 14.0f;
constexpr std::uint32_t k_outline_argb = 0xFFFFFFFF;

// Chooses the direction of the painted triangle; what a click means is up to the caller.
enum class Arrow : std::uint8_t { Left, Right };

// A button painted with the toolkit's button colours and a triangle pointing to its side.
bool arrow_button(const char* id, Arrow arrow) {
  // Read before the button is placed, because placing it moves the cursor on.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton(id, k_arrow_button);
  ui::note_item(id);
  // A button scrolled out of view skips the painting but still reports its click result.
  if (!ImGui::IsItemVisible()) return clicked;
  const ImVec2 max(min.x + k_arrow_button.x, min.y + k_arrow_button.y);
  // A held button is usually hovered as well, so the active colour has to be tested first.
  const ImGuiCol fill = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                        : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                 : ImGuiCol_Button;
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(min, max, ImGui::GetColorU32(fill), ImGui::GetStyle().FrameRounding);
  const ImVec2 c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  // For the 28 by 28 button the half base is 5.6 and the half height 7, so the triangle is 14
  // pixels from tip to base and 11.2 along the base.
  const float half_base = k_arrow_button.x * 0.2f;
  const float half_height = k_arrow_button.y * 0.25f;
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  // The base is 40 % of the width, the height half of the button's, the tip towards the side.
  if (arrow == Arrow::Left) {
    painter->AddTriangleFilled(ImVec2(c.x - half_height, c.y), ImVec2(c.x + half_height, c.y - half_base),
                               ImVec2(c.x + half_height, c.y + half_base), ink);
  } else {
    // The base corners come in the opposite order to the left arrow's, which keeps both triangles
    // clockwise on screen as the toolkit's anti-aliased fill expects.
    painter->AddTriangleFilled(ImVec2(c.x + half_height, c.y), ImVec2(c.x - half_height, c.y + half_base),
                               ImVec2(c.x - half_height, c.y - half_base), ink);
  }
  return clicked;
}

void preview_cell(ImTextureID preview) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + k_preview_side, min.y + k_preview_side);
  // Painting through the draw list takes no room in the layout, so the dummy reserves the cell and
  // gives note_item an item to refer to.
  ImGui::Dummy(ImVec2(k_preview_side, k_preview_side));
  ui::note_item("outfit_preview");
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(min, max, ui::imgui_color(k_preview_cell_argb), 2.0f);
  // Without a texture the dark cell stays, so the row keeps its layout.
  if (preview != nullptr) painter->AddImage(preview, min, max, ImVec2(0.0f, 0.0f), ImVec2(1.0f, 1.0f));
}

void look_row(const OutfitWindowState& state, ImTextureID preview, OutfitClicks& clicks) {
  if (arrow_button("previous", Arrow::Left)) clicks.previous = true;
  ImGui::SameLine();
  preview_cell(preview);
  ImGui::SameLine();
  const std::string name = outfit_type_name(state.look_type);
  ImGui::TextUnformatted(name.data(), name.data() + name.size());
  ui::note_item(name);
  ImGui::SameLine();
  if (arrow_button("next", Arrow::Right)) clicks.next = true;
}

void part_row(const OutfitWindowState& state, OutfitClicks& clicks) {
  // The order must match the values of OutfitPart, since the loop index is cast straight to it.
  constexpr std::array<const char*, 4> k_parts = {"Head", "Body", "Legs", "Feet"};
  for (std::size_t i = 0; i < k_parts.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const auto part = static_cast<OutfitPart>(i);
    // Sized to its label, because a selectable without a width would stretch across the row and
    // leave no room for the next part.
    if (ImGui::Selectable(k_parts[i], state.part == part, 0, ImGui::CalcTextSize(k_parts[i]))) {
      clicks.part_clicked = part;
    }
    ui::note_item(k_parts[i]);
  }
}

void palette(const OutfitWindowState& state, OutfitClicks& clicks) {
  const std::optional<std::uint8_t> outlined = outlined_swatch(state);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  for (std::size_t row = 0; row < k_palette_rows; ++row) {
    for (std::size_t column = 0; column < k_palette_columns; ++column) {
      // Row 2, column 3 gives 2 × 19 + 3 = 41; the largest, 6 × 19 + 18 = 132, still fits in a
      // byte.
      const auto index = static_cast<std::uint8_t>(row * k_palette_columns + column);
      if (column > 0) ImGui::SameLine();
      const ImVec2 min = ImGui::GetCursorScreenPos();
      // All swatches share one label, so the pushed index is what tells their ids apart.
      ImGui::PushID(index);
      if (ImGui::InvisibleButton("##swatch", ImVec2(k_swatch_side, k_swatch_side))) clicks.colour_clicked = index;
      ImGui::PopID();
      ui::note_item("swatch " + std::to_string(index));
      const ImVec2 max(min.x + k_swatch_side, min.y + k_swatch_side);
      // The index stays below the palette size, so the optional always holds a colour here. The
      // palette has no alpha, and the mask makes the swatch opaque.
      painter->AddRectFilled(min, max, ui::imgui_color(0xFF000000u | *palette_rgb(index)), 1.0f);
      // An empty optional equals no index, so a colour beyond the palette outlines nothing.
      if (outlined == index) painter->AddRect(min, max, ui::imgui_color(k_outline_argb), 1.0f, 0, 2.0f);
    }
  }
}

bool button(const char* text) {
  const bool clicked = ImGui::Button(text);
  ui::note_item(text);
  return clicked;
}

}  // namespace

std::optional<std::uint8_t> outlined_swatch(const OutfitWindowState& state) {
  const std::uint8_t colour = state.colours[static_cast<std::size_t>(state.part)];
  // The colour may come unchecked from the server's offer: 132 is the last that can be outlined,
  // 133 gives none.
  if (!palette_rgb(colour)) return std::nullopt;
  return colour;
}

// Sets flags and never clears them, so the caller should pass a fresh OutfitClicks each frame.
void outfit_window_body(const OutfitWindowState& state, ImTextureID preview, OutfitClicks& clicks) {
  look_row(state, preview, clicks);
  ImGui::Separator();
  part_row(state, clicks);
  ImGui::Separator();
  palette(state, clicks);
  ImGui::Separator();
  if (button("Ok")) clicks.ok = true;
  ImGui::SameLine();
  if (button("Cancel")) clicks.cancel = true;
}

OutfitClicks show_outfit_window(const OutfitWindowState& state, ImTextureID preview) {
  OutfitClicks clicks;
  // Centred when it appears and not afterwards, so the player can drag it elsewhere.
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // At least the default width, wider as the palette needs, never beyond the maximum.
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_outfit_default_width, 0.0f), ImVec2(k_outfit_max_width, FLT_MAX));
  if (ui::begin_window(k_outfit_window_name, &clicks.open,
                       ui::apply_window_lock(ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                             ImGuiWindowFlags_AlwaysAutoResize))) {
    outfit_window_body(state, preview, clicks);
  }
  // Called whether or not the body was drawn, as the toolkit requires End for every Begin.
  ImGui::End();
  // The false turns off key repeat, so holding Escape counts as one press.
  if (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) clicks.cancel = true;
  return clicks;
}

}  // namespace kavra::app::windows
