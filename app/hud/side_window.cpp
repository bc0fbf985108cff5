#include "app/hud/side_window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "core/text.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/range_controls.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::hud {

std::uint8_t scale_channel(std::uint8_t channel, float opacity) {
  return core::saturating_cast<std::uint8_t>(static_cast<double>(channel) * static_cast<double>(opacity) + 0.5);
}

ImU32 scale_colour(ImU32 colour, float opacity) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto channel = static_cast<std::uint8_t>((colour >> shift) & 0xff);
    out |= static_cast<ImU32>(scale_channel(channel, opacity)) << shift;
  }
  return out;
}

WindowFrame hud_window_frame(const ImGuiStyle& style, float opacity) {
  return WindowFrame{scale_colour(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_WindowBg]), opacity),
                     scale_colour(ImGui::ColorConvertFloat4ToU32(style.Colors[ImGuiCol_Border]), opacity)};
}

float content_opacity(float opacity) {
  if (std::isnan(opacity)) return 0.0f;
  return std::clamp(opacity, 0.0f, 1.0f);
}

namespace {

ImVec2 im(ui::Vec2f v) { return ImVec2(v.x, v.y); }

// The toolkit has laid the window out before: it keeps a state for it, and that state has a size.
bool laid_out_before(ImGuiID id) {
  const ImGuiWindow* window = ImGui::FindWindowByID(id);
  return window != nullptr && window->Size.x > 0.0f && window->Size.y > 0.0f;
}

}  // namespace

bool begin_side_window(const SideWindowSpec& spec, const SideWindowGeometry& geometry) {
  if (!geometry.open) return false;
  const WindowFrame frame = hud_window_frame(ImGui::GetStyle(), geometry.opacity);
  const ImGuiID id = ui::window_id(spec.id);

  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse;
  bool resizable = spec.resizable == Resizable::Yes;

  // The first time in a game session the window is shown, its place and size are given again over
  // what the toolkit keeps of it from an earlier session.
  const ImGuiCond first = ui::shown_again_after_entry(id) ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
  if (geometry.pending_pos) {
    ImGui::SetNextWindowPos(im(*geometry.pending_pos), ImGuiCond_Always);
    // From now on the user moves the window; before its first layout the position is given again.
    if (laid_out_before(id)) geometry.pending_pos.reset();
  } else if (spec.default_pos) {
    ImGui::SetNextWindowPos(im(*spec.default_pos), first);
  }

  const std::optional<ui::Vec2f> stored = geometry.stored_size ? *geometry.stored_size : std::nullopt;
  const bool apply = stored && geometry.apply_size != nullptr && *geometry.apply_size;
  if (apply) {
    *geometry.apply_size = false;
    ui::Vec2f size = *stored;
    if (spec.min_size) size = {std::max(size.x, spec.min_size->x), std::max(size.y, spec.min_size->y)};
    ImGui::SetNextWindowSize(im(size), ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(im(size), im(size));
    resizable = false;
  } else {
    if (stored) {
      ImGui::SetNextWindowSize(im(*stored), first);
    } else if (spec.default_size) {
      ImGui::SetNextWindowSize(im(*spec.default_size), first);
    } else if (spec.default_width) {
      ImGui::SetNextWindowSize(ImVec2(*spec.default_width, 0.0f), first);
    }
    if (spec.min_size) {
      ImGui::SetNextWindowSizeConstraints(im(*spec.min_size), ImVec2(FLT_MAX, FLT_MAX));
    } else if (spec.min_width) {
      ImGui::SetNextWindowSizeConstraints(ImVec2(*spec.min_width, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
    }
  }
  if (!resizable) {
    flags |= ImGuiWindowFlags_NoResize;
    // A fixed window without a size of its own fits its contents.
    if (!apply && !stored && !spec.default_size && !spec.default_width) flags |= ImGuiWindowFlags_AlwaysAutoResize;
  }

  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.outline);
  // "<title>###<id>": the toolkit knows the window by its id alone.
  std::array<char, 128> name{};
  *fmt::format_to_n(name.data(), name.size() - 1, "{}###{}", spec.title, spec.id).out = '\0';
  ui::begin_window(name.data(), nullptr, ui::apply_window_lock(flags));
  ImGui::PopStyleColor(2);
  return true;
}

void end_side_window(const SideWindowGeometry& geometry, bool close_requested) {
  ImGui::End();
  if (close_requested) geometry.open = false;
}

void note_slider_box(std::string_view name, float width) {
  const ImVec2 min = ImGui::GetItemRectMin();
  ui::note_item_part(name, min, ImVec2(min.x + width, ImGui::GetItemRectMax().y));
}

void draw_opacity_menu(float& opacity) {
  const float width = ImGui::CalcItemWidth();
  ui::range_slider("Opacity", opacity, ui::kMinWindowOpacity, ui::kMaxWindowOpacity);
  note_slider_box("Opacity", width);
}

}  // namespace kavra::app::hud
