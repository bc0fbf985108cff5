/*
 * Fills one container window and works out its height limits, number badge, fill count and saved
 * snapshot. The body runs top down, from title bar and menu over the "Up" row to a scrolling child
 * with the slots, and reports closing and its header height through references in its inputs. The
 * caller stores that height and passes it to container_chrome in the next pass, so the limits rest
 * on a default until a body has been drawn.
 */
#include "app/windows/container_window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "app/frame/ui_context_services.hpp"
#include "app/windows/panel_frame.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"

namespace kavra::app {

namespace {

// Expects at least one row, as n rows have n - 1 gaps: 3 rows take 34 * 3 + 4 * 2 = 110.
float rows_height(int rows) {
  return k_container_slot_size * static_cast<float>(rows) + k_container_slot_gap * static_cast<float>(rows - 1);
}

// The toolkit hashes popup names within the current window, so container windows can share this
// one.
constexpr const char* k_container_menu = "container_window_menu";

}  // namespace

// Rounds up: 20 slots give 23 / 4 = 5 rows, 21 give 24 / 4 = 6.
int container_rows(std::uint8_t capacity) {
  const int slots = std::max<int>(capacity, 1);
  return (slots + k_container_columns - 1) / k_container_columns;
}

float container_chrome(const ImGuiStyle& style, std::optional<float> header_height) {
  return style.WindowPadding.y * 2.0f + style.WindowBorderSize * 2.0f + header_height.value_or(k_unmeasured_header);
}

// With capacity 30 and chrome 82 there are 8 rows: min is 116, max 382, and the default of five
// rows opens at 268. A restored height of 500 is cut to 382. At least one row keeps min from
// exceeding max, as the clamp requires.
ContainerWindowHeights container_window_heights(std::uint8_t capacity, float chrome,
                                                std::optional<float> restored_height) {
  const int rows = container_rows(capacity);
  ContainerWindowHeights heights;
  heights.min = chrome + k_container_slot_size;
  heights.max = chrome + rows_height(rows);
  const float initial = restored_height.value_or(chrome + rows_height(std::min(rows, k_container_default_rows)));
  heights.initial = std::clamp(initial, heights.min, heights.max);
  return heights;
}

std::optional<std::uint32_t> container_number_badge(const net::OpenContainer& container, const assets::DatFile& things,
                                                    const std::map<std::uint8_t, ContainerPath>& paths) {
  if (!slot_item_flags(things, container.container_item_id).pickupable) return std::nullopt;
  if (!paths.contains(container.index)) return std::nullopt;
  // Numbers 254 and 255 both show 255.
  return container.index == 255 ? 255u : container.index + 1u;
}

std::string container_fill_text(const net::OpenContainer& container, const ContainerDragSource& drag) {
  std::size_t count = container.items.size();
  // The test for zero keeps the unsigned count from wrapping. With 7 items of 20 and one being
  // dragged, the text is 6/20.
  if (drag && drag->first == container.index && count > 0) --count;
  return fmt::format("{}/{}", count, container.capacity);
}

void container_window_extra(const net::OpenContainer& container, net::NetClient& net,
                            std::optional<PendingContainerOpen>& last_action, const ContainerDragSource& drag,
                            Clock::time_point now) {
  if (container.has_parent) {
    if (ImGui::Button("Up")) {
      last_action = PendingContainerOpen{true, net::ItemLocation::container(container.index, 0), 0, now, true};
      net.container_up(container.index);
    }
    ui::note_item("Up");
    ImGui::SameLine();
  }
  const std::string fill = container_fill_text(container, drag);
  ImGui::TextUnformatted(fill.c_str());
  ui::note_item(fill);
}

void container_window_body(ContainerWindowInputs& inputs) {
  const net::OpenContainer& container = inputs.container;
  // Taken before anything is drawn, as the starting point for the header height below.
  const float body_top = ImGui::GetCursorScreenPos().y;
  const ui::ScopedOpacity fade(inputs.opacity);

  // The lookup may be an empty function, and calling that would throw.
  const PanelTitleBar bar =
      panel_title_bar(inputs.icons ? inputs.icons(container.container_item_id) : std::nullopt, container.name);
  if (const auto badge = container_number_badge(container, inputs.slots.things, inputs.paths)) {
    const ImVec2 at(bar.bar.min.x - 4.0f, bar.bar.min.y - 3.0f);
    hud::draw_tier_badge(*ImGui::GetWindowDrawList(), at, *badge);
    ui::note_rect("container_badge " + std::to_string(*badge), at, ImVec2(at.x + 18.0f, at.y + 18.0f));
  }
  inputs.close = bar.close_clicked;
  // Opening happens only in the frame of the click, while the popup must be begun in each pass to
  // stay visible.
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(k_container_menu);
  if (ImGui::BeginPopup(k_container_menu)) {
    window_menu(inputs.opacity);
    ImGui::EndPopup();
  }

  container_window_extra(container, inputs.slots.net, inputs.slots.last_action, inputs.slots.drag_source,
                         inputs.slots.now);
  ImGui::Separator();
  // Measured after the separator and before the grid, so the slot rows are not counted twice in
  // the window's height.
  inputs.header_height = ImGui::GetCursorScreenPos().y - body_top;

  ImGui::PushID(container.index);
  // Kept to at least one slot, because the toolkit reads a child height of zero or less as
  // relative to the remaining space.
  const float visible = std::max(ImGui::GetContentRegionAvail().y, k_container_slot_size);
  if (ImGui::BeginChild("container_scroll", ImVec2(0.0f, visible), false)) {
    container_item_slots(container, inputs.slots);
  }
  // Required even when BeginChild returns false.
  ImGui::EndChild();
  ImGui::PopID();
}

std::optional<ContainerWindowSnapshot> container_window_snapshot(const ContainerRecords& records,
                                                                 const ui::WindowAreas& areas, std::uint8_t index) {
  const auto path = records.paths.find(index);
  if (path == records.paths.end()) return std::nullopt;
  // Place and height start empty, so a window without a known rectangle still has its path saved.
  ContainerWindowSnapshot snapshot{path->second, std::nullopt, std::nullopt, index};
  if (const std::optional<ui::Rect> rect = container_window_rect(areas, index)) {
    snapshot.pos = ui::Vec2f{rect->left, rect->top};
    snapshot.height = rect->bottom - rect->top;
  }
  return snapshot;
}

}  // namespace kavra::app
