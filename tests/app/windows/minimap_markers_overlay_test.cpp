// The markers over the minimap: icon squares, skipped markers, the hovered description and the
// highlight rectangle, read back from the minimap window's draw list.
#include "app/windows/minimap_markers_overlay.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

ImTextureID texture(std::uintptr_t n) { return reinterpret_cast<ImTextureID>(0x1000 + n); }

struct Box {
  ImVec2 min{FLT_MAX, FLT_MAX};
  ImVec2 max{-FLT_MAX, -FLT_MAX};
  bool empty() const { return min.x > max.x; }
};

// The bounds of what was drawn with this texture.
Box drawn_with(const ImDrawList& list, ImTextureID id) {
  Box box;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.TextureId != id) continue;
    for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
      const ImVec2 p = list.VtxBuffer[static_cast<int>(cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i)])].pos;
      box.min = ImMin(box.min, p);
      box.max = ImMax(box.max, p);
    }
  }
  return box;
}

Box drawn_in(const ImDrawList& list, ImU32 colour) {
  Box box;
  for (const ImDrawVert& v : list.VtxBuffer) {
    if (v.col != colour) continue;
    box.min = ImMin(box.min, v.pos);
    box.max = ImMax(box.max, v.pos);
  }
  return box;
}

class MarkerOverlay : public ::testing::Test {
 protected:
  void draw(ImVec2 pointer) {
    driver.move_pointer(pointer.x, pointer.y);
    driver.set_body([&] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::SetNextWindowSize(ImVec2(220, 220));
      ImGui::Begin("minimap_window", nullptr, ImGuiWindowFlags_NoDecoration);
      const ImGuiID id = ImGui::GetCurrentWindow()->ID;
      ImGui::End();
      // Picture at (110, 110), 180 points for 18 tiles: 10 points a tile.
      overlay.minimap = {ImVec2(110, 110), ImVec2(290, 290), id};
      hovered = draw_minimap_markers(overlay);
      list = ImGui::FindWindowByID(id)->DrawList;
    });
    driver.frame();
  }

  test::UiDriver driver;
  std::vector<ui::IconTexture> icons = {{texture(1)}, {texture(2)}, {texture(3)}};
  std::vector<MinimapMarker> markers = {
      {"gate", 1, 1, 7, 1}, {"later", 1, 1, 7, 2}, {"no icon", 3, 3, 7, 9}, {"", 5, 5, 7, 0}};
  std::vector<MinimapMarkerPoint> points = {{&markers[0], {2.0f, 3.0f}},
                                            {&markers[1], {2.0f, 3.0f}},
                                            {&markers[2], {4.0f, 4.0f}},
                                            {nullptr, {6.0f, 6.0f}},
                                            {&markers[3], {8.0f, 8.0f}}};
  MinimapOverlay overlay{
      .minimap = {}, .view_span_tiles = 18.0f, .highlight = std::nullopt, .markers = points, .icons = icons};
  std::optional<std::size_t> hovered;
  const ImDrawList* list = nullptr;
};

TEST_F(MarkerOverlay, IconsSitInElevenPointSquaresAtTheirOffsets) {
  draw(ImVec2(0, 0));
  const Box gate = drawn_with(*list, texture(2));
  EXPECT_FLOAT_EQ(gate.min.x, 110 + 20 - 5.5f);
  EXPECT_FLOAT_EQ(gate.min.y, 110 + 30 - 5.5f);
  EXPECT_FLOAT_EQ(gate.max.x - gate.min.x, 11.0f);
  const Box plain = drawn_with(*list, texture(1));
  EXPECT_FLOAT_EQ(plain.min.x, 110 + 80 - 5.5f);
  // Icon 9 is past the three icons: skipped, like the missing marker.
  EXPECT_EQ(hovered, std::nullopt);
}

TEST_F(MarkerOverlay, TheLaterOfOverlappingMarkersIsHoveredAndOnlyWithADescription) {
  draw(ImVec2(130, 140));
  EXPECT_EQ(hovered, 1u);
  draw(ImVec2(190, 190));  // the marker without a description
  EXPECT_EQ(hovered, std::nullopt);
}

TEST_F(MarkerOverlay, TheHighlightIsGrownByOneAndAHalf) {
  overlay.highlight = MinimapTileRect{{2.0f, 2.0f}, {5.0f, 4.0f}};
  draw(ImVec2(0, 0));
  const Box box = drawn_in(*list, k_minimap_highlight_colour);
  ASSERT_FALSE(box.empty());
  // The rectangle (128.5 .. 161.5 across) is stroked along a path half a point inside it; the 2-point
  // stroke reaches 1 point beyond the path and its smoothed edge 1 point more.
  EXPECT_NEAR(box.min.x, 128.5f + 0.5f - 2.0f, 0.01f);
  EXPECT_NEAR(box.max.x, 161.5f - 0.5f + 2.0f, 0.01f);
  EXPECT_NEAR(box.max.y, 151.5f - 0.5f + 2.0f, 0.01f);
  EXPECT_NEAR((box.max.x - box.min.x) - (box.max.y - box.min.y), 10.0f, 0.01f);
}

}  // namespace
}  // namespace kavra::app::windows
