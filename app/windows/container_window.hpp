#pragma once
// A container window: the title bar with the container's icon, name and number badge, the row
// with "Up" and the fill count, and the scrolling grid of its item slots; the sizes the window
// opens with; and the snapshot the window layout saves of it.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "app/frame/window_states.hpp"
#include "app/windows/container_slots.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

inline constexpr float k_container_window_width = 176.0f;
// The header height a body has not measured yet.
inline constexpr float k_unmeasured_header = 64.0f;
inline constexpr int k_container_default_rows = 5;

// Slot rows of a container: four slots a row, a capacity of 0 counting as 1.
int container_rows(std::uint8_t capacity);

// Everything of a container window's height but its slot rows: the frame's vertical margins and
// stroke and the header height (measured, or the unmeasured default).
float container_chrome(const ImGuiStyle& style, std::optional<float> header_height);

struct ContainerWindowHeights {
  float min = 0.0f;
  float max = 0.0f;
  float initial = 0.0f;
  friend bool operator==(const ContainerWindowHeights&, const ContainerWindowHeights&) = default;
};
// From one row to all rows; it opens at the restored height or at most five rows, within limits.
ContainerWindowHeights container_window_heights(std::uint8_t capacity, float chrome,
                                                std::optional<float> restored_height);

// Item id -> its picture, when it has one.
using ItemIconLookup = std::function<std::optional<ui::IconTexture>(std::uint16_t)>;

// The number badge of a container window: its number + 1 (255 stays), shown only for a pickupable
// container item whose path is known.
std::optional<std::uint32_t> container_number_badge(const net::OpenContainer& container, const assets::DatFile& things,
                                                    const std::map<std::uint8_t, ContainerPath>& paths);

// What one container window's body reads and reports.
struct ContainerWindowInputs {
  const net::OpenContainer& container;
  float& opacity;
  bool& close;
  std::optional<float>& header_height;
  const std::map<std::uint8_t, ContainerPath>& paths;
  const ItemIconLookup& icons;
  ContainerSlotContext& slots;
};

// The body, run inside the window the opener began.
void container_window_body(ContainerWindowInputs& inputs);
// The row under the title bar: "Up" with a parent, and the fill count.
void container_window_extra(const net::OpenContainer& container, net::NetClient& net,
                            std::optional<PendingContainerOpen>& last_action, const ContainerDragSource& drag,
                            Clock::time_point now);
// The fill count: the cells, one less while one of them is dragged.
std::string container_fill_text(const net::OpenContainer& container, const ContainerDragSource& drag);

// What the layout saves of an open container window: none without a known path.
struct ContainerWindowSnapshot {
  ContainerPath path;
  std::optional<ui::Vec2f> pos;
  std::optional<float> height;
  std::uint8_t index = 0;
  friend bool operator==(const ContainerWindowSnapshot&, const ContainerWindowSnapshot&) = default;
};
std::optional<ContainerWindowSnapshot> container_window_snapshot(const ContainerRecords& records,
                                                                 const ui::WindowAreas& areas, std::uint8_t index);

}  // namespace kavra::app
