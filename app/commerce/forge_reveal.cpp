// The forge's outcome reveal: the forging item shaking inside pulsing rings until the server's
// outcome is in and the wait is over, then the forged item with rays on a success or split in two
// halves on a failure, and an OK button.
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "app/commerce/forge_paint.hpp"
#include "app/hud/item_slot.hpp"
#include "app/hud/slot_colours.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/widgets.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t k_panel_fill = 0xff202020;
constexpr std::uint32_t k_line = 0xff333333;
constexpr float k_item = 128.0f;

ImVec2 at(float x, float y) { return ImVec2(x, y); }

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Fast at first, then slowing to a stop: 0.5 gives 1 - 0.5^3 = 0.875. Input outside 0 to 1 is
// clamped, so callers can pass a time that has not started yet as a negative number.
float ease(float x) {
  const float t = 1.0f - clamp01(x);
  return 1.0f - t * t * t;
}

// A premultiplied colour from 0..255 channels at opacity `a` (0..1).
ImU32 colour(float r, float g, float b, float a) {
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
  return IM_COL32(byte(r * a), byte(g * a), byte(b * a), byte(255.0f * a));
}

// ARGB at a fade: each channel and the alpha times `r`.
std::uint32_t faded(std::uint32_t rgb_argb, float r) {
  const auto ch = [&](int shift) {
    return static_cast<std::uint32_t>(std::lround(static_cast<float>((rgb_argb >> shift) & 0xff) * clamp01(r)));
  };
  return (ch(24) << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
}

void centred_text(ImDrawList& painter, float x, float y, std::string_view text, float size, std::uint32_t argb) {
  // The painted width comes back from the text call, so the noted rectangle fits the text that was
  // drawn.
  const float width = ui::paint_text_at(painter, at(x, y), ui::kCentre, text, size, argb);
  ui::note_rect(text, at(x - width * 0.5f, y - size * 0.5f), at(x + width * 0.5f, y + size * 0.5f));
}

void forging(ImDrawList& painter, const ForgeReveal& reveal, const ItemIconLookup& icons, ImVec2 c, float t) {
  for (int i = 0; i < 3; ++i) {
    // The three rings stand 10 apart and swell together by 0 to 6, about once a second. Their
    // opacities fall outwards: 0.35, 0.25, 0.15.
    const float radius = 79.36f + 10.0f * static_cast<float>(i) + 6.0f * (0.5f + 0.5f * std::sin(6.0f * t));
    painter.AddCircle(c, radius, colour(217, 178, 74, 0.35f - 0.1f * static_cast<float>(i)), 64, 2.0f);
  }
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(reveal.forging_item_id)) {
      // The two axes swing at different speeds, 1.5 sideways and 1 up and down, so the shake does
      // not run along one line.
      const ImVec2 p = at(c.x - k_item * 0.5f + 1.5f * std::sin(37.0f * t), c.y - k_item * 0.5f + std::cos(23.0f * t));
      // The tint multiplies the picture, and this near-black one leaves little more than the
      // item's silhouette until the outcome is shown.
      painter.AddImage(picture->texture_id, p, at(p.x + k_item, p.y + k_item), at(picture->uv[0], picture->uv[1]),
                       at(picture->uv[2], picture->uv[3]), ui::imgui_color(0xff121016));
    }
  }
  centred_text(painter, c.x, c.y + 96.0f, "Forging...", 16.0f, 0xff8a8a8a);
}

std::string reveal_name(const ForgeReveal& reveal) {
  const std::string& name = reveal.name ? *reveal.name : std::string();
  // Tier 0 shows the bare name, without a tier in brackets.
  return reveal.tier != 0 ? fmt::format("{} (tier {})", name, reveal.tier) : name;
}

// Everything here follows from d, the seconds since the reveal, so no animation state is kept
// between frames.
void success(ImDrawList& painter, const ForgeReveal& reveal, const ItemIconLookup& icons, ImVec2 c, float d) {
  const float e = ease(d / 0.7f);
  for (int i = 0; i < 12; ++i) {
    // Twelve rays stand 30 degrees apart and turn slowly together, by 0.4 radians a second.
    const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 12.0f + 0.4f * d;
    const ImVec2 dir = at(std::cos(angle), std::sin(angle));
    // A ray starts with no length at radius 57.6 and grows outwards to 108.8 as e reaches 1, after
    // 0.7 seconds.
    const float outer = 57.6f + 51.2f * e;
    painter.AddLine(at(c.x + dir.x * 57.6f, c.y + dir.y * 57.6f), at(c.x + dir.x * outer, c.y + dir.y * outer),
                    colour(217, 178, 74, 0.45f * e), 3.0f);
  }
  // The picture pops: scale 0.85 at the start, 1.1 at 0.35 seconds, then back to 1.0 from 0.7
  // seconds on.
  const float scale = 0.85f + 0.25f * std::min(1.0f, d / 0.35f) - 0.1f * clamp01((d - 0.35f) / 0.35f);
  const float half = k_item * scale * 0.5f;
  hud::draw_rarity_frame(painter, at(c.x - half - 3.0f, c.y - half - 3.0f), at(c.x + half + 3.0f, c.y + half + 3.0f),
                         reveal.tier);
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(reveal.result_item_id)) {
      // Rises from 18, close to the forging tint, to 255, where the picture shows its own colours.
      const float grey = 18.0f + 237.0f * e;
      painter.AddImage(picture->texture_id, at(c.x - half, c.y - half), at(c.x + half, c.y + half),
                       at(picture->uv[0], picture->uv[1]), at(picture->uv[2], picture->uv[3]),
                       colour(grey, grey, grey, 1.0f));
    }
  }
  // The words stay invisible for 0.3 seconds and are fully there at 0.8.
  const float r = ease((d - 0.3f) * 2.0f);
  const float title_y = c.y + 108.8f;
  centred_text(painter, c.x, title_y, "Success", 26.0f, faded(0xff9ec49a, r));
  const std::optional<std::uint32_t> rarity = hud::rarity_color32(reveal.tier);
  centred_text(painter, c.x, title_y + 28.0f, reveal_name(reveal), 14.0f,
               faded(rarity ? ui::imgui_color(*rarity) : 0xffd6d6d6, r));
  if (!reveal.text.empty()) centred_text(painter, c.x, title_y + 48.0f, reveal.text, 12.0f, faded(0xffd6d6d6, r));
}

void failure(ImDrawList& painter, const ForgeReveal& reveal, const ItemIconLookup& icons, ImVec2 c, float d) {
  // The whole picture trembles for the first quarter second, before the halves begin to part.
  const float shake = d < 0.25f ? 4.0f * std::sin(90.0f * d) : 0.0f;
  // Progress of the split: 0 until 0.25 seconds, 1 from 0.85 seconds on.
  const float r = ease((d - 0.25f) / 0.6f);
  const float w = 1.0f - 0.35f * r;
  const float half = k_item * 0.5f;
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(reveal.result_item_id)) {
      // The halves fade as they fall apart: the tint at opacity w.
      const ImU32 tint = colour(255.0f, 255.0f - 120.0f * r, 255.0f - 140.0f * r, w);
      // The middle of the picture's own texture range, so that the cut is right also when the
      // picture is one part of a larger texture.
      const float u_mid = (picture->uv[0] + picture->uv[2]) * 0.5f;
      for (int side = -1; side <= 1; side += 2) {
        // Each half turns outwards about its inner bottom corner.
        const float angle = 0.35f * r * static_cast<float>(side);
        // The halves drift 26 apart to each side, and the squared term makes the drop of 14 start
        // slowly, like a fall.
        const ImVec2 pivot = at(c.x + shake + 26.0f * r * static_cast<float>(side), c.y + half + 14.0f * r * r);
        // Turns an offset from the pivot by the angle. With y pointing down, the right half's
        // positive angle leans its top to the right and the left half mirrors it, up to 0.35
        // radians or about 20 degrees.
        const auto turn = [&](float dx, float dy) {
          return at(pivot.x + dx * std::cos(angle) - dy * std::sin(angle),
                    pivot.y + dx * std::sin(angle) + dy * std::cos(angle));
        };
        // Signed, so the same corner list serves both halves: -64 for the left one, 64 for the
        // right.
        const float outer = half * static_cast<float>(side);
        const float u_outer = side < 0 ? picture->uv[0] : picture->uv[2];
        // Corners: inner top, outer top, outer bottom, inner bottom.
        painter.AddImageQuad(picture->texture_id, turn(0.0f, -k_item), turn(outer, -k_item), turn(outer, 0.0f),
                             turn(0.0f, 0.0f), at(u_mid, picture->uv[1]), at(u_outer, picture->uv[1]),
                             at(u_outer, picture->uv[3]), at(u_mid, picture->uv[3]), tint);
      }
    }
  }
  // The crack appears just before the halves part at 0.25 seconds and is gone while they still
  // move.
  if (d >= 0.2f && d <= 0.6f) {
    std::array<ImVec2, 7> crack;
    for (std::size_t i = 0; i < crack.size(); ++i) {
      const float x = c.x + ((i % 2 == 0) ? -5.0f : 5.0f);
      // Seven points span the full height in six equal steps, each alternately 5 left and right of
      // the centre.
      crack[i] = at(x, c.y - half + k_item * static_cast<float>(i) / 6.0f);
    }
    painter.AddPolyline(crack.data(), static_cast<int>(crack.size()), ui::imgui_color(0xffd99a7a), 0, 2.5f);
  }
  const float fade = ease((d - 0.5f) * 2.0f);
  const float title_y = c.y + 108.8f;
  centred_text(painter, c.x, title_y, "Failure", 26.0f, faded(0xffe04a3a, fade));
  centred_text(painter, c.x, title_y + 28.0f, reveal.name ? *reveal.name : std::string(), 14.0f,
               faded(0xff8a8a8a, fade));
}

}  // namespace

bool draw_forge_reveal(ImDrawList& painter, ForgeReveal& reveal, const ItemIconLookup& icons, ImVec2 min, ImVec2 max,
                       double now) {
  // Must come first: it sets start_time for a reveal that was just armed, and the elapsed time
  // below is measured from it.
  advance_forge_reveal(reveal, now);
  painter.AddRectFilled(min, max, ui::imgui_color(k_panel_fill), 6.0f);
  painter.AddRect(min, max, ui::imgui_color(k_line), 6.0f, 0, 1.0f);
  const ImVec2 centre = at((min.x + max.x) * 0.5f, min.y + (max.y - min.y) * 0.4f);
  if (!reveal.revealed) {
    forging(painter, reveal, icons, centre, static_cast<float>(now - reveal.start_time));
    return false;
  }
  const float d = static_cast<float>(now - reveal.reveal_time);
  if (reveal.success) {
    success(painter, reveal, icons, centre, d);
  } else {
    failure(painter, reveal, icons, centre, d);
  }
  // The button is not even created before its delay is over, so an early click cannot close the
  // reveal.
  if (!forge_reveal_ok_shown(reveal, now)) return false;
  const float button_y = max.y - 26.0f;
  const ui::WidgetRect ok{centre.x - 70.0f, button_y - 17.0f, centre.x + 70.0f, button_y + 17.0f};
  const bool clicked = ui::tab_button(ok, "forge_reveal_ok", "OK", {.selected = true}, ui::kTabFontLarge).clicked;
  ui::note_item("OK");
  // The click is just reported; the reveal keeps running until finish_forge_reveal is called.
  return clicked;
}

}  // namespace kavra::app
