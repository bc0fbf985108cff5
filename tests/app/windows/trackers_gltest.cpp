// The kill tracker drawn by the program's toolkit renderer and read back from the GPU: a creature's
// portrait in its slot, the gold bar of a complete row and the green bar of an open one.
#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <string>
#include <vector>

#include "app/windows/trackers.hpp"
#include "tests/support/toolkit_gl.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kTrackersWidth = 400;
constexpr std::uint32_t kTrackersHeight = 300;

class TrackersRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class KillTrackerGl : public test::ToolkitGlTest {};

TEST_F(KillTrackerGl, PortraitAndBarsShowTheRowsProgress) {
  ASSERT_NO_FATAL_FAILURE(start(kTrackersWidth, kTrackersHeight));
  const ui::IconTexture red = solid_picture({230, 0, 0, 255});
  const PortraitProvider portraits = [&red](const net::CyclopediaLook& look) -> std::optional<PortraitPicture> {
    if (look.looktype != 21) return std::nullopt;
    return PortraitPicture{red.texture_id, 32, 32};
  };
  const std::vector<KillTrackerRow> rows{{"Pests", net::CyclopediaLook{21}, 120, 100, true},
                                         {"Wolf", net::CyclopediaLook{27}, 0, 50, false},
                                         {"Bat", net::CyclopediaLook{27}, 25, 100, false}};
  float opacity = 1.0f;
  TrackersRects rects;
  for (int frame = 0; frame < 3; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(300, 240));
    ImGui::Begin("###kill_tracker_window", nullptr, ImGuiWindowFlags_NoTitleBar);
    KillTrackerOutputs out;
    kill_tracker_window_body(opacity, rows, true, portraits, out);
    ImGui::End();
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> frame = render_frame(gpu::Color{1.0, 1.0, 1.0, 1.0});
  ASSERT_TRUE(rects.boxes.contains("Pests (task)"));
  ASSERT_TRUE(rects.boxes.contains("Bat"));
  const auto& [pests_min, pests_max] = rects.boxes.at("Pests (task)");
  const auto& [bat_min, bat_max] = rects.boxes.at("Bat");

  // The portrait fills the slot left of the name: 32 points in a 34-point slot.
  const int slot_x = static_cast<int>(pests_min.x) - 20;
  EXPECT_EQ(pixel(frame, slot_x, static_cast<int>(pests_min.y) + 12), (std::array<int, 3>{230, 0, 0}));
  // The bar runs 3 points under the name line, 6 high: gold when complete, across its width.
  const int pests_bar_y = static_cast<int>(pests_max.y) + 6;
  EXPECT_EQ(pixel(frame, static_cast<int>(pests_min.x) + 150, pests_bar_y), (std::array<int, 3>{0xd9, 0xb2, 0x4a}));
  // A quarter done: green at the start, the dark track beyond the quarter.
  const int bat_bar_y = static_cast<int>(bat_max.y) + 6;
  EXPECT_EQ(pixel(frame, static_cast<int>(bat_min.x) + 10, bat_bar_y), (std::array<int, 3>{0x6a, 0x9a, 0x5f}));
  EXPECT_EQ(pixel(frame, static_cast<int>(bat_min.x) + 150, bat_bar_y), (std::array<int, 3>{0x28, 0x28, 0x28}));
}

// A faded window dims everything it draws: over black, the complete row's gold bar is drawn at a
// fifth of its colour, not at its full colour with a fifth of its cover.
TEST_F(KillTrackerGl, AFadedTrackerDimsItsBody) {
  ASSERT_NO_FATAL_FAILURE(start(kTrackersWidth, kTrackersHeight));
  const std::vector<KillTrackerRow> rows{{"Pests", net::CyclopediaLook{21}, 120, 100, true}};
  float opacity = 0.2f;
  TrackersRects rects;
  for (int frame = 0; frame < 3; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(300, 240));
    ImGui::Begin("###kill_tracker_window", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoBackground);
    KillTrackerOutputs out;
    kill_tracker_window_body(opacity, rows, true, {}, out);
    ImGui::End();
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> frame = render_frame(gpu::Color::black());
  ASSERT_TRUE(rects.boxes.contains("Pests (task)"));
  const auto& [pests_min, pests_max] = rects.boxes.at("Pests (task)");
  const std::array<int, 3> bar = pixel(frame, static_cast<int>(pests_min.x) + 150, static_cast<int>(pests_max.y) + 6);
  // A fifth of the gold over the track's fifth (0x28 / 5) that shows through four fifths of it; at
  // full colour the bar would read 0xd9, 0xb2, 0x4a.
  const int track = 0x28 / 5 * 4 / 5;
  EXPECT_NEAR(bar[0], 0xd9 / 5 + track, 3);
  EXPECT_NEAR(bar[1], 0xb2 / 5 + track, 3);
  EXPECT_NEAR(bar[2], 0x4a / 5 + track, 3);
}

}  // namespace
}  // namespace kavra::app
