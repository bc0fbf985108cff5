#include "ui/range_controls.hpp"

#include <imgui.h>

#include <algorithm>

namespace kavra::ui {

namespace {

// A typed value is held to the range as the box takes it, not only a dragged one.
constexpr ImGuiSliderFlags k_held_to_range = ImGuiSliderFlags_AlwaysClamp;

// The toolkit leaves a drag field's typed value alone when the range holds one value only (a depot
// holding one of an item): it is held to the range here as well.
std::int64_t within(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::clamp(value, std::min(low, high), std::max(low, high));
}

}  // namespace

bool range_slider(const char* label, float& value, float low, float high, const char* format) {
  return ImGui::SliderFloat(label, &value, low, high, format, k_held_to_range);
}

bool range_slider(const char* label, int& value, int low, int high, const char* format) {
  std::int64_t wide = value;
  const std::int64_t min = low;
  const std::int64_t max = high;
  if (!ImGui::SliderScalar(label, ImGuiDataType_S64, &wide, &min, &max, format, k_held_to_range)) return false;
  value = static_cast<int>(within(wide, min, max));
  return true;
}

bool amount_drag(const char* label, std::uint32_t& amount, std::uint32_t low, std::uint32_t high, float speed) {
  std::int64_t wide = amount;
  const std::int64_t min = low;
  const std::int64_t max = high;
  if (!ImGui::DragScalar(label, ImGuiDataType_S64, &wide, speed, &min, &max, "%lld", k_held_to_range)) return false;
  amount = static_cast<std::uint32_t>(within(wide, min, max));
  return true;
}

}  // namespace kavra::ui
