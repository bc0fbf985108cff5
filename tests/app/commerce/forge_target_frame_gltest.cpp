// The forge's target through whole frames of the program: after a fuse the server called a success,
// the inventory slot the forged item lands in runs its gold border, read back from the surface, and
// no other slot does.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/gl_context.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

// The demo sheet's brown item, which can be carried.
constexpr std::uint16_t k_item = 101;
constexpr std::array<int, 3> k_item_brown = {120, 90, 60};
// The running border's head is drawn in full gold.
constexpr std::array<int, 3> k_border_gold = {240, 200, 80};
constexpr std::uint8_t k_target_slot = 6;
constexpr std::uint8_t k_second_slot = 8;

// The inventory's slots as the frame notes them ("inventory_slot <n>"), in screen points.
class SlotRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    constexpr std::string_view prefix = "inventory_slot ";
    if (!label.starts_with(prefix)) return;
    slots[std::stoi(std::string(label.substr(prefix.size())))] = {min, max};
  }
  std::map<int, std::pair<ImVec2, ImVec2>> slots;
};

struct Surface {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;

  bool near(int x, int y, const std::array<int, 3>& colour, int tolerance) const {
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    for (int i = 0; i < 3; ++i) {
      if (std::abs(p[i] - colour[i]) > tolerance) return false;
    }
    return true;
  }
  // The pixels of the colour inside the rectangle, or only in its band `band` pixels wide along the edges.
  int count(const std::pair<ImVec2, ImVec2>& rect, const std::array<int, 3>& colour, int tolerance,
            std::optional<int> band = std::nullopt) const {
    const int x0 = static_cast<int>(rect.first.x);
    const int y0 = static_cast<int>(rect.first.y);
    const int x1 = static_cast<int>(rect.second.x);
    const int y1 = static_cast<int>(rect.second.y);
    int found = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        const bool in_band = !band || x < x0 + *band || x >= x1 - *band || y < y0 + *band || y >= y1 - *band;
        if (in_band && near(x, y, colour, tolerance)) ++found;
      }
    }
    return found;
  }
};

class ForgeTargetFrameGl : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    // The program's usual 1280 x 720 window.
    SDL_SetWindowSize(gpu_.gl->window(), 1280, 720);
    app_.emplace(demo_app());
    app_->surface_config.width = 1280;
    app_->surface_config.height = 720;
    ASSERT_NO_FATAL_FAILURE(give_surface(*app_));
    ui::set_item_rect_sink(&rects_);
  }
  void TearDown() override { ui::set_item_rect_sink(nullptr); }

  App& app() { return *app_; }

  // The same item in every inventory slot; the slot's tier as given.
  void carry(std::uint8_t tier_of_target, bool second_in_place) {
    net::ev::InventorySlot carried;
    for (std::size_t slot = 0; slot < net::kInventorySlots; ++slot)
      carried.slots[slot] = net::SlotItem{.item_id = k_item, .count = std::nullopt};
    carried.slots[k_target_slot]->tier = tier_of_target;
    if (!second_in_place) carried.slots[k_second_slot].reset();
    app().world_events.hud.inventory = carried;
  }

  // Whole frames of the program (every phase but the dump); the last one read back.
  Surface draw_frames(int count = 3) {
    Surface drawn;
    for (int i = 0; i < count; ++i) {
      rects_.slots.clear();
      FrameScratch scratch;
      run_frame_without_dump(app(), scratch);
      if (i + 1 < count) continue;
      if (!scratch.surface_texture) {
        ADD_FAILURE() << "the frame drew nothing";
        return drawn;
      }
      drawn.pixels = test::read_texture(gpu_.device, gpu_.queue, *scratch.surface_texture);
      drawn.width = static_cast<int>(scratch.surface_texture->size().width);
      drawn.height = static_cast<int>(scratch.surface_texture->size().height);
    }
    return drawn;
  }

  SlotRects rects_;
  std::optional<App> app_;
};

TEST_F(ForgeTargetFrameGl, the_slot_a_fused_item_lands_in_runs_the_gold_border_and_no_other_slot_does) {
  // The player puts the items of slots 6 and 8 into the fuse and confirms: the first becomes the
  // target, waiting for the forged item.
  carry(0, true);
  ForgeState forge = new_forge_state();
  forge.tab = ForgeTab::Fuse;
  reset_forge_slots(forge);
  add_forge_item(forge, net::ItemLocation::inventory(k_target_slot), k_item);
  add_forge_item(forge, net::ItemLocation::inventory(k_second_slot), k_item);
  collect_forge_items(forge, app().world_events.hud.inventory->slots, {});
  std::vector<ForgeAction> actions;
  confirm_forge(forge, actions);
  ASSERT_EQ(forge.target.location, net::ItemLocation::inventory(k_target_slot));
  // The server fuses them: the item in slot 6 is now of tier 1, the one in slot 8 is gone and the
  // forge's slots are empty again.
  ForgeResult success;
  success.operation = static_cast<std::uint8_t>(ForgeTab::Fuse);
  success.state = 1;
  success.reveal = true;
  success.result_item = k_item;
  success.result_tier = 1;
  success.result_text_a = "Fused";
  apply_forge_result(forge, success);
  carry(1, false);
  app().interaction.forge = std::move(forge);

  const Surface frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  ASSERT_EQ(rects_.slots.size(), net::kInventorySlots) << "the inventory window shows every slot";
  for (const auto& [slot, rect] : rects_.slots) {
    const int border = frame.count(rect, k_border_gold, 16, 4);
    if (slot == k_target_slot) {
      EXPECT_GT(border, 10) << "the target's slot runs the border";
    } else {
      EXPECT_EQ(border, 0) << "slot " << slot;
    }
    // Every slot but the emptied one shows its item: the rectangles are where the slots are drawn.
    if (slot != k_second_slot) {
      EXPECT_GT(frame.count(rect, k_item_brown, 3), 20) << "slot " << slot;
    }
  }
}

TEST_F(ForgeTargetFrameGl, without_a_standing_target_no_slot_runs_the_border) {
  // The target's item is gone from its slot (moved or used): the source check drops the target.
  carry(1, false);
  ForgeState forge = new_forge_state();
  forge.tab = ForgeTab::Fuse;
  reset_forge_slots(forge);
  forge.target = ForgeTarget{net::ItemLocation::inventory(k_second_slot), k_item, 0, 1, ForgeTargetState::Confirmed};
  forge.reveal.phase = ForgeRevealPhase::Armed;
  forge.reveal.name = "Fused";
  app().interaction.forge = std::move(forge);

  const Surface frame = draw_frames();
  ASSERT_FALSE(frame.pixels.empty());
  ASSERT_EQ(rects_.slots.size(), net::kInventorySlots);
  for (const auto& [slot, rect] : rects_.slots)
    EXPECT_EQ(frame.count(rect, k_border_gold, 16, 4), 0) << "slot " << slot;
}

}  // namespace
}  // namespace kavra::app
