// The guild window of a guild with three members drawn by the program's toolkit renderer from a
// fixed state, read back from the GPU.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <map>
#include <string>

#include "app/cyclopedia/guild_window.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/support/toolkit_gl.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;
using Rgb = std::array<int, 3>;

constexpr std::uint32_t kGuildWidth = 1000;
constexpr std::uint32_t kGuildHeight = 700;

class Rects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class GuildWindowGl : public test::ToolkitGlTest {};

TEST_F(GuildWindowGl, InAGuildTheTableThePanelAndTheSelectedRowShow) {
  ASSERT_NO_FATAL_FAILURE(start(kGuildWidth, kGuildHeight));
  GuildWindowState state;
  (void)toggle_guild_window(state);
  apply_guild_info(state, fx::guild(3, {fx::member("Cato", 1, 50, true), fx::member("Dara", 3, 80, false),
                                        fx::member("Bryn", 2, 40, true)}));
  state.selected_member = "Cato";
  const ui::IconTexture picture = solid_picture({230, 0, 0, 255});
  const ItemIconLookup icons = [&](std::uint16_t item_id) -> std::optional<ui::IconTexture> {
    if (item_id == 5204) return picture;
    return std::nullopt;
  };
  Rects rects;
  for (int frame = 0; frame < 2; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    EXPECT_TRUE(show_guild_window(state, icons).empty());
    ImGui::Render();
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> pixels = render_frame();
  const auto pixel = [&](float x, float y) {
    return ToolkitGlTest::pixel(pixels, static_cast<int>(x), static_cast<int>(y));
  };

  // The 820 × 540 window is centred: its body starts 90 and 80 points in.
  constexpr float x0 = 90;
  constexpr float y0 = 80;
  constexpr float x1 = x0 + 820;
  constexpr float y1 = y0 + 540;
  // The title bar's fill, and the guild's picture 24 points in.
  EXPECT_EQ(pixel(x0 + 200, y0 + 4), (Rgb{0x2a, 0x2a, 0x2a}));
  EXPECT_EQ(pixel(x0 + 24, y0 + 19), (Rgb{230, 0, 0}));
  // The member panel's fill below its content, and the window's fill under the table's last row.
  EXPECT_EQ(pixel(x1 - 130, y1 - 80), (Rgb{0x20, 0x20, 0x20}));
  EXPECT_EQ(pixel(x0 + 100, y1 - 20), (Rgb{0x1c, 0x1c, 0x1c}));
  // The rows: the leader first, then the vice-leader, then the selected member in 0xff1f3033.
  ASSERT_TRUE(rects.boxes.contains("member Dara"));
  ASSERT_TRUE(rects.boxes.contains("member Bryn"));
  ASSERT_TRUE(rects.boxes.contains("member Cato"));
  const auto middle_y = [&](const char* label) {
    return (rects.boxes[label].first.y + rects.boxes[label].second.y) / 2;
  };
  EXPECT_LT(middle_y("member Dara"), middle_y("member Bryn"));
  EXPECT_LT(middle_y("member Bryn"), middle_y("member Cato"));
  EXPECT_FLOAT_EQ(rects.boxes["member Dara"].first.y, y0 + 38 + 135);
  EXPECT_EQ(pixel(x0 + 6, middle_y("member Cato")), (Rgb{0x33, 0x30, 0x1f}));
  EXPECT_EQ(pixel(x0 + 6, middle_y("member Bryn")), (Rgb{0x1c, 0x1c, 0x1c}));
  // The leader's name in 0xffa0d9e8 (red 0xe8, green 0xd9, blue 0xa0): its brightest pixel leans
  // that way.
  const auto [name_min, name_max] = rects.boxes["member Dara"];
  Rgb brightest{0, 0, 0};
  for (float x = name_min.x + 14; x < name_min.x + 60; x += 1) {
    const Rgb p = pixel(x, middle_y("member Dara"));
    if (p[0] + p[1] + p[2] > brightest[0] + brightest[1] + brightest[2]) brightest = p;
  }
  EXPECT_GT(brightest[0], brightest[2] + 40);
  EXPECT_GT(brightest[1], brightest[2] + 30);
}

}  // namespace
}  // namespace kavra::app
