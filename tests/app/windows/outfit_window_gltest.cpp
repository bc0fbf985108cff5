// The outfit window drawn by the program's toolkit renderer, read back from the GPU: the palette's
// colours, the one outline and the preview picture.
#include "app/windows/outfit_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <map>
#include <string>

#include "tests/support/toolkit_gl.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app::windows {
namespace {

// Builds the outfit window for three toolkit frames while a sink records where each labelled item
// was placed, then renders the picture, reads it back and samples single pixels. The recorded
// boxes link the two halves: a label gives a box, and the box gives the position of the pixel to
// compare.
constexpr std::uint32_t kOutfitWidth = 640;
constexpr std::uint32_t kOutfitHeight = 480;

class OutfitRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    // The label is copied into an owned string because the view need not outlive the call.
    // Assigning through the index overwrites, so a label seen in several frames keeps its latest
    // box.
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class OutfitWindowGl : public test::ToolkitGlTest {};

TEST_F(OutfitWindowGl, SwatchesShowThePaletteWithOneOutlineAndThePreviewFillsItsCell) {
  ASSERT_NO_FATAL_FAILURE(start(kOutfitWidth, kOutfitHeight));
  const ui::IconTexture preview = solid_picture({0, 200, 100, 255});
  OutfitWindowState state;
  open_outfit_window(state, net::ev::OutfitWindow{128, 21, 0, 0, 0, 128, 134});
  OutfitRects rects;
  // The toolkit sizes a new window from content it measured a frame earlier, so boxes from the
  // first frame may still shift; later frames replace them.
  for (int frame = 0; frame < 3; ++frame) {
    ui::set_item_rect_sink(&rects);
    ImGui::NewFrame();
    show_outfit_window(state, preview.texture_id);
    ImGui::Render();
    // The sink points at a local object, so it is detached as soon as the frame ends.
    ui::set_item_rect_sink(nullptr);
  }
  const std::vector<std::uint8_t> frame = render_frame();
  const auto centre = [&](const std::string& label) {
    const auto& [min, max] = rects.boxes.at(label);
    return pixel(frame, static_cast<int>((min.x + max.x) / 2), static_cast<int>((min.y + max.y) / 2));
  };
  // An outline lies on a swatch's rim, where the centre sample cannot see it, so this reads the
  // leftmost column at mid-height.
  const auto left_edge = [&](const std::string& label) {
    const auto& [min, max] = rects.boxes.at(label);
    return pixel(frame, static_cast<int>(min.x), static_cast<int>((min.y + max.y) / 2));
  };
  ASSERT_TRUE(rects.boxes.contains("swatch 132"));
  EXPECT_EQ(centre("swatch 88"), (std::array<int, 3>{0x00, 0x00, 0xFF}));
  EXPECT_EQ(centre("swatch 21"), (std::array<int, 3>{0xBF, 0xAF, 0x8F}));
  EXPECT_EQ(centre("swatch 40"), (std::array<int, 3>{0xBF, 0xAF, 0x8F}));
  // The head's colour 21 is outlined in white; swatch 40, of the same colour, is not.
  EXPECT_EQ(left_edge("swatch 21"), (std::array<int, 3>{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(left_edge("swatch 40"), (std::array<int, 3>{0xBF, 0xAF, 0x8F}));
  EXPECT_EQ(centre("outfit_preview"), (std::array<int, 3>{0, 200, 100}));
}

}  // namespace
}  // namespace kavra::app::windows
