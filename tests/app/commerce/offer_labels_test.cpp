/*
 * Checks the seller and amount texts of a market offer, and how its item icon is drawn. The text
 * tests run tables of offers through the label functions and need no window. The icon tests share
 * a fixture whose draw method runs real toolkit frames, then searches the finished vertices for
 * the picture's texture id and two exact colours. It returns the picture's bounds and leaves the
 * colour results in fields, so a test reads those fields after the draw they belong to.
 */
#include "app/commerce/offer_labels.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>

#include "tests/support/ui_driver.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {
namespace {

net::MarketOffer coin_offer(std::uint32_t coins) {
  net::MarketOffer offer;
  offer.coins = coins;
  return offer;
}

// Uses the one id that the fixture's lookup knows; coins keeps its default, since the item marks
// this kind of offer.
net::MarketOffer item_offer(std::uint16_t amount, std::string name) {
  net::MarketOffer offer;
  net::MarketItem item;
  item.name = std::move(name);
  item.item_id = 3264;
  item.amount = amount;
  offer.item = std::move(item);
  return offer;
}

// Ownership is decided before the name: an own offer reads "You" even with an empty seller, and
// "Anonymous" appears only when the offer is someone else's and has no name. One offer is reused,
// so both fields are set on each pass.
TEST(SellerLabel, OwnOffersReadYouWhateverTheSellerHolds) {
  net::MarketOffer offer;
  struct Case {
    bool own;
    const char* seller;
    SellerLabel label;
  };
  const Case cases[] = {
      {true, "Brisa", {"You", 0xffe8d9a0}},
      {true, "", {"You", 0xffe8d9a0}},
      {false, "Brisa", {"Brisa", 0xff9ec49a}},
      {false, "", {"Anonymous", 0xff777777}},
  };
  for (const Case& c : cases) {
    offer.own = c.own;
    offer.seller = c.seller;
    EXPECT_EQ(seller_label(offer), c.label) << c.own << " " << c.seller;
  }
}

// An amount equal to or above the whole drops the "of" part: 5 of 1,000 keeps it, while 1,000 and
// 5,000 both give just "1,000 Pelmora Coins".
TEST(OfferAmountText, APrefixOnlyWhenBuyingLessThanTheWhole) {
  struct Case {
    net::MarketOffer offer;
    std::uint64_t amount;
    const char* text;
  };
  const Case cases[] = {
      {coin_offer(1000), 5, "5 of 1,000 Pelmora Coins"},
      {coin_offer(1000), 1000, "1,000 Pelmora Coins"},
      {coin_offer(1000), 5000, "1,000 Pelmora Coins"},
      {coin_offer(2500000), 1250000, "1,250,000 of 2,500,000 Pelmora Coins"},
      {item_offer(20, "Dragon Shield"), 3, "3 of 20x Dragon Shield"},
      {item_offer(20, "Dragon Shield"), 20, "20x Dragon Shield"},
      {item_offer(20, "Dragon Shield"), 21, "20x Dragon Shield"},
  };
  for (const Case& c : cases) EXPECT_EQ(offer_amount_text(c.offer, c.amount), c.text);
}

// The market icon drawn in a headless frame; the picture is found by its texture id.
class MarketItemIcon : public ::testing::Test {
 protected:
  // The picture's square, or none when it was not drawn.
  std::optional<ImRect> draw(ui::WidgetRect rect, std::uint8_t rarity, bool known) {
    net::MarketItem item;
    item.item_id = 3264;
    item.rarity = rarity;
    const ItemIconLookup lookup = [known](std::uint16_t id) -> std::optional<ui::IconTexture> {
      if (!known || id != 3264) return std::nullopt;
      return ui::IconTexture{kPicture};
    };
    // The body captures this call's locals by reference, so the frames that use it have to run
    // before the method returns.
    driver.set_body([&] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(400, 300));
      ImGui::Begin("icons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      draw_market_item_icon(*ImGui::GetWindowDrawList(), rect, item, lookup);
      ImGui::End();
    });
    driver.frame(2);
    std::optional<ImRect> picture;
    // A test may draw several times, and a flag left from an earlier call would pass for a result
    // of this one.
    tile_drawn = false;
    frame_drawn = false;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList* list = data->CmdLists[i];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        for (unsigned e = 0; e < cmd.ElemCount; ++e) {
          // Indices count from the command's own vertex offset, so both offsets are needed to
          // reach the right vertex.
          const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset];
          if (cmd.TextureId == kPicture) {
            // The box starts on the first vertex found; a default ImRect sits at the origin and
            // would stretch the result to 0, 0.
            if (!picture) picture = ImRect(v.pos, v.pos);
            picture->Add(v.pos);
          }
          if (v.col == ui::imgui_color(0xff161616)) tile_drawn = true;
          if (v.col == ui::imgui_color(0xfff28c33)) frame_drawn = true;
        }
      }
    }
    return picture;
  }

  static inline ImTextureID const kPicture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x5eed});
  test::UiDriver driver;
  bool tile_drawn = false;
  bool frame_drawn = false;
};

// The side is the smaller of 40, the width and the height, and the rest is split evenly. A
// 64-point square leaves 24, so the picture starts at 112; an 80 by 30 slot gives a side of 30 and
// starts at 100 + 50 / 2 = 125.
TEST_F(MarketItemIcon, ThePictureIsAtMostFortyPointsInTheMiddle) {
  struct Case {
    ui::WidgetRect rect;
    ImRect expected;
  };
  const Case cases[] = {
      {{100, 100, 164, 164}, ImRect(112, 112, 152, 152)},
      {{100, 100, 124, 124}, ImRect(100, 100, 124, 124)},
      {{100, 100, 180, 130}, ImRect(125, 100, 155, 130)},
  };
  for (const Case& c : cases) {
    const std::optional<ImRect> picture = draw(c.rect, 0, true);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->Min.x, c.expected.Min.x);
    EXPECT_EQ(picture->Min.y, c.expected.Min.y);
    EXPECT_EQ(picture->Max.x, c.expected.Max.x);
    EXPECT_EQ(picture->Max.y, c.expected.Max.y);
    EXPECT_TRUE(tile_drawn);
  }
}

// With no texture the lookup returns nothing, yet tile and frame are still expected. The second
// draw shows that the frame depends on rarity: 4 has this colour, 0 does not.
TEST_F(MarketItemIcon, AnUnknownPictureStillGetsItsTileAndRarityFrame) {
  EXPECT_FALSE(draw({100, 100, 164, 164}, 4, false).has_value());
  EXPECT_TRUE(tile_drawn);
  EXPECT_TRUE(frame_drawn);

  draw({100, 100, 164, 164}, 0, false);
  EXPECT_FALSE(frame_drawn);
}

}  // namespace
}  // namespace kavra::app
