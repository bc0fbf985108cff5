/*
 * Measures the frame rate, turns it and the latest ping into text, and paints the testing aids
 * over the game. The meter is the only state kept between calls, and the caller owns it: it is
 * ticked once per frame, its figure goes into perf_overlay_text(), and that text goes to
 * draw_perf_readout(). The ping's class, chosen with the text, later picks its colour. The grid is
 * drawn separately from a view rectangle and a tile size.
 */
#include "app/windows/debug_overlays.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kavra::app::windows {

namespace {

// Reorders ARGB for the toolkit: 0xFF6ED26E gives red 0x6E, green 0xD2, blue 0x6E and alpha 0xFF.
ImU32 debug_colour(std::uint32_t argb) {
  return IM_COL32((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
}

// Only presence counts, so a variable set to 0 also turns its switch on.
bool env_set(const char* name) { return std::getenv(name) != nullptr; }

// The readout's text size, in points.
constexpr float k_readout_size = 14.0f;

void text_on_dark(const std::string& text, std::uint32_t colour) {
  ImFont* font = ImGui::GetFont();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size = font->CalcTextSizeA(k_readout_size, FLT_MAX, 0.0f, text.c_str(), text.c_str() + text.size());
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), debug_colour(0xB4000000));
  painter.AddText(font, k_readout_size, at, debug_colour(colour), text.c_str(), text.c_str() + text.size());
  // Painting does not move the cursor, so this claims the space; the window's automatic size and
  // the SameLine between the two texts depend on it.
  ImGui::Dummy(size);
}

}  // namespace

void fps_meter_tick(FpsMeter& meter, DebugClock::time_point now) {
  ++meter.count;
  const double elapsed = std::chrono::duration<double>(now - meter.window_start).count();
  if (elapsed < 1.0) return;
  // Divides by the real length of the window, which may exceed a second: 61 frames in 1.02 seconds
  // give 59.8, shown as 60.
  const double rate = std::round(meter.count / elapsed);
  meter.fps = static_cast<std::uint32_t>(std::clamp(rate, 0.0, double{std::numeric_limits<std::uint32_t>::max()}));
  meter.valid = true;
  meter.count = 0;
  meter.window_start = now;
}

PerfOverlayText perf_overlay_text(bool fps_valid, std::uint32_t fps, const std::optional<LatencySample>& latency,
                                  DebugClock::time_point now) {
  PerfOverlayText text;
  text.fps_text = fps_valid ? std::to_string(fps) : "--";
  // The cast drops fractions, so a sample 5.9 seconds old counts as 5 and is still shown; it turns
  // stale at 6.
  const bool stale = !latency || std::chrono::duration_cast<std::chrono::seconds>(now - latency->arrived).count() > 5;
  if (stale) {
    text.ping_text = "--";
    text.ping_class = k_ping_unknown;
  } else {
    text.ping_text = std::to_string(latency->milliseconds);
    text.ping_class = latency->milliseconds < 100 ? 0 : latency->milliseconds < 200 ? 1 : 2;
  }
  return text;
}

std::uint32_t ping_colour(std::uint8_t ping_class) {
  switch (ping_class) {
    case 0:
      return 0xFF6ED26E;
    case 1:
      return 0xFFEBC846;
    case 2:
      return 0xFFEB5A4B;
    default:
      return 0xFFFFFFFF;
  }
}

DebugSwitches read_debug_switches() {
  DebugSwitches switches;
  switches.grid = env_set("PELMORA_MAP_PREVIEW") || env_set("KAVRA_DEBUG_GRID");
  switches.floor_indicator = switches.grid || env_set("PELMORA_SYNC_DEBUG");
  return switches;
}

void draw_perf_readout(const PerfOverlayText& text) {
  ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f));
  constexpr ImGuiWindowFlags k_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
  if (ImGui::Begin("perf_overlay", nullptr, k_flags)) {
    // Repeated each frame, so a window raised since then does not stay above the readout.
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    text_on_dark("FPS " + text.fps_text + " | Ping ", 0xFFFFFFFF);
    ImGui::SameLine(0.0f, 0.0f);
    text_on_dark(text.ping_text + " ms", ping_colour(text.ping_class));
  }
  ImGui::End();
}

void draw_tile_grid(const ui::Rect& view, float tile) {
  // Written as a negation so that NaN is refused too; a step of 0 would never end the loops below.
  if (!(tile > 0.0f)) return;
  ImDrawList* painter = ImGui::GetForegroundDrawList();
  const ImU32 faint = IM_COL32(40, 40, 40, 40);
  // The half point of slack keeps the closing line when repeated addition lands slightly past the
  // edge.
  for (float x = view.left; x <= view.right + 0.5f; x += tile) {
    painter->AddLine(ImVec2(x, view.top), ImVec2(x, view.bottom), faint, 1.0f);
  }
  for (float y = view.top; y <= view.bottom + 0.5f; y += tile) {
    painter->AddLine(ImVec2(view.left, y), ImVec2(view.right, y), faint, 1.0f);
  }
}

}  // namespace kavra::app::windows
