// Long offer names in the Store, through whole frames of the program in the game at 1920 × 1080 and
// the interface sizes 100 % and 200 %: the server's coin balance (0xDF) and offers (0xE9) read by the
// program's own dispatcher, the pointer as the program receives it, and the frame drawn by the
// program's renderer and read back. A name keeps to the room its card's first row leaves it (left of
// the price in the plain layout, the card's width, less "not enough coins" where that shows, in the VIP
// layout): the price is drawn as it is beside a short name, no pixel of the name lies past the room,
// the name ends in "…", and with the pointer on it a hover text shows it whole (200 characters too,
// more than any row shows of a name), wrapped inside the client.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_state.hpp"
#include "core/text.hpp"
#include "net/dispatch.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

using test::ByteVec;
using test::WireBuilder;

constexpr int k_offer_names_width = 1920;
constexpr int k_offer_names_height = 1080;

// The first offer's id and price; the offers beside it cost more, so that its price is the one text
// of its kind.
constexpr std::uint16_t k_first_offer = 11;
constexpr std::string_view k_first_price = "250 coins";

const std::string k_name_of_43 = "Premium Mount: Crimson Warhorse with Saddle";
const std::string k_name_of_64 = "Premium Mount: Crimson Warhorse with Saddle, Bridle and Lantern!";
// Longer than any place shows of a name: the row shows its start, the hover text all of it.
const std::string k_name_of_200 = [] {
  std::string name = k_name_of_64;
  while (name.size() < 200) name += " " + k_name_of_64;
  name.resize(200);
  return name;
}();

// Where the room of the first card's name ends on the right.
enum class RoomEnd : std::uint8_t { Price, CardEdge, ShortOfCoins };

struct OfferNamesCase {
  const char* name;
  int percent;  // the interface size
  bool vip;     // every offer is VIP time: the VIP layout
  bool can_afford;
  RoomEnd room_end;
};

void PrintTo(const OfferNamesCase& c, std::ostream* out) { *out << c.name; }

// The Store's offers as the server sends them: the first named `first_name`, then two short ones.
ByteVec store_offers_message(std::string_view first_name, bool vip) {
  WireBuilder out;
  out.u8(0xE9).u32(0).u8(3);
  const std::uint8_t kind = vip ? 1 : 0;
  const auto offer = [&](std::uint16_t id, std::string_view name, std::uint32_t price) {
    out.u16(id).str("Services").str(name).str("Faster regeneration;More room in the depot").u32(price).u16(0).u8(kind);
  };
  offer(k_first_offer, first_name, 250);
  offer(12, "Torch", 300);
  offer(13, "Rope", 300);
  return out.bytes();
}

// A frame read back: RGBA pixels, row after row from the top.
struct OfferNamesFrame {
  std::vector<std::uint8_t> rgba;

  std::array<std::uint8_t, 3> at(int x, int y) const {
    const auto i = (static_cast<std::size_t>(y) * k_offer_names_width + static_cast<std::size_t>(x)) * 4;
    return {rgba.at(i), rgba.at(i + 1), rgba.at(i + 2)};
  }
};

// A rectangle of whole pixels.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1 and y1 past the last
};

// The pixels of `box` where the two frames differ.
int differing_pixels(const OfferNamesFrame& a, const OfferNamesFrame& b, const PixelBox& box) {
  int differing = 0;
  for (int y = std::max(box.y0, 0); y < std::min(box.y1, k_offer_names_height); ++y) {
    for (int x = std::max(box.x0, 0); x < std::min(box.x1, k_offer_names_width); ++x) {
      if (a.at(x, y) != b.at(x, y)) ++differing;
    }
  }
  return differing;
}

// The pixels of `box` drawn brighter than the store's darkest fills: text.
int bright_pixels(const OfferNamesFrame& frame, const PixelBox& box) {
  int bright = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) {
      if (frame.at(x, y)[0] > 0x80) ++bright;
    }
  }
  return bright;
}

class StoreOfferNames : public testing::SessionAppGlTest, public ::testing::WithParamInterface<OfferNamesCase> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_offer_names_width, k_offer_names_height));
    app().character_name = "Ana";
    model_.emplace(net::SessionInputs{}, session_->events);
    deliver(WireBuilder().u8(0xDF).u32(GetParam().can_afford ? 100'000 : 0).u32(0).bytes());
    driver().click("Store");
    driver().frame(2);
    if (GetParam().percent != 100) {
      hud().ui.scale = GetParam().percent;
      driver().frame(4);
    }
    ASSERT_NE(shown_window("###store_window"), nullptr) << "the Store is not shown";
  }

  // The message read by the program's dispatcher into the session, then whole frames.
  void deliver(const ByteVec& message) {
    net::MessageReader reader(message);
    reader.skip(1);
    const net::DispatchResult result =
        net::dispatch_message(message[0], reader, *model_, link_, std::chrono::steady_clock::now());
    EXPECT_EQ(result, net::DispatchResult::go_on()) << "opcode " << int(message[0]);
    driver().frame(3);
  }

  // The Store with `first_name` on its first offer, the pointer away from it, as the renderer draws it.
  OfferNamesFrame drawn_with(std::string_view first_name) {
    deliver(store_offers_message(first_name, GetParam().vip));
    point_at(ImVec2(4.0f, 4.0f));
    driver().frame(3);
    return {testing::read_back_ui(gpu_, app(), k_offer_names_width, k_offer_names_height)};
  }

  // The widget of this label noted in the first card: left of its buy button's right end (14 points
  // in from the card's), and no higher than a card above that button's bottom.
  std::optional<test::WidgetRect> in_first_card(std::string_view label) {
    const test::WidgetRect buy = driver().widget("buy " + std::to_string(k_first_offer));
    for (const test::WidgetRect& w : driver().widgets()) {
      if (w.label == label && w.max.x <= buy.max.x + 0.5f && w.min.y >= buy.max.y - 118.0f && w.max.y <= buy.max.y) {
        return w;
      }
    }
    return std::nullopt;
  }

  // Points to whole pixels: a box that holds every pixel the rectangle touches.
  PixelBox pixel_box(ImVec2 min, ImVec2 max) {
    const ImVec2 a = pixels(min);
    const ImVec2 b = pixels(max);
    return PixelBox{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)),
                    static_cast<int>(std::ceil(b.x)), static_cast<int>(std::ceil(b.y))};
  }

  // Every line of text drawn by the Store and its regions in the last frame.
  std::vector<std::string> store_lines() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::vector<std::string> lines;
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (!window->Active || window->Hidden || window->RootWindow == nullptr) continue;
      if (!std::string_view(window->RootWindow->Name).contains("###store_window")) continue;
      for (const std::string& line : test::drawn_lines(*window->DrawList, *ImGui::GetIO().Fonts)) {
        lines.push_back(test::without_blanks(line));
      }
    }
    return lines;
  }

  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

TEST_P(StoreOfferNames, a_long_name_keeps_to_its_room_ends_in_an_ellipsis_and_shows_whole_on_hover) {
  const OfferNamesCase& c = GetParam();
  const OfferNamesFrame beside_short = drawn_with("Lantern");
  const std::optional<test::WidgetRect> short_name = in_first_card("Lantern");
  const std::optional<test::WidgetRect> price = in_first_card(k_first_price);
  ASSERT_TRUE(short_name.has_value()) << "no short name in the first card";
  ASSERT_TRUE(price.has_value()) << "no price in the first card";
  const test::WidgetRect buy = driver().widget("buy " + std::to_string(k_first_offer));

  // The room's right end, as the short name's card lays its row out.
  float room_right = buy.max.x;
  if (c.room_end == RoomEnd::Price) room_right = price->min.x;
  if (c.room_end == RoomEnd::ShortOfCoins) {
    const std::optional<test::WidgetRect> short_of_coins = in_first_card("not enough coins");
    ASSERT_TRUE(short_of_coins.has_value());
    ASSERT_NEAR(short_of_coins->centre().y, short_name->centre().y, 1.0f) << "on the name's row";
    room_right = short_of_coins->min.x;
  }
  // The name's row, from the room's right end to the window's.
  const ImGuiWindow* store = shown_window("###store_window");
  ASSERT_NE(store, nullptr);
  const PixelBox past_room =
      pixel_box(ImVec2(room_right, short_name->min.y - 2.0f), ImVec2(store->Rect().Max.x, short_name->max.y + 2.0f));
  const PixelBox price_box =
      pixel_box(ImVec2(price->min.x - 2.0f, price->min.y - 2.0f), ImVec2(price->max.x + 2.0f, price->max.y + 2.0f));
  // The frame is read from the top down: the price and the short name are drawn where they were noted.
  ASSERT_GT(bright_pixels(beside_short, price_box), 0) << "no price drawn at its place";
  ASSERT_GT(bright_pixels(beside_short, pixel_box(short_name->min, short_name->max)), 0) << "no name drawn";

  for (const std::string& name : {k_name_of_43, k_name_of_64, k_name_of_200}) {
    SCOPED_TRACE(std::to_string(core::char_count(name)) + " characters");
    const OfferNamesFrame beside_long = drawn_with(name);
    EXPECT_EQ(differing_pixels(beside_short, beside_long, price_box), 0) << "the price is not drawn as before";
    EXPECT_EQ(differing_pixels(beside_short, beside_long, past_room), 0) << "the name is drawn past its room";

    // The row shows the name's start and "…" (beside "not enough coins" only a few letters fit).
    const std::string start = test::without_blanks(name.substr(0, 6));
    const std::vector<std::string> lines = store_lines();
    const auto row = std::ranges::find_if(lines, [&](const std::string& line) { return line.contains(start); });
    ASSERT_NE(row, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_TRUE(row->contains("\u2026")) << *row;
    EXPECT_FALSE(row->contains(test::without_blanks(name))) << *row;

    // The pointer on the name: a hover text shows it whole, inside the client.
    point_at(ImVec2(short_name->min.x + 20.0f, short_name->centre().y));
    driver().frame(3);
    const ImGuiWindow* hover = shown_window(ImHashStr("##Tooltip_00"));
    ASSERT_NE(hover, nullptr) << "no hover text";
    std::string hover_text;
    for (const std::string& line : test::drawn_lines(*hover->DrawList, *ImGui::GetIO().Fonts)) hover_text += line;
    EXPECT_EQ(test::without_blanks(hover_text), test::without_blanks(name));
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    EXPECT_TRUE(ImRect(ImVec2(0.0f, 0.0f), display).Contains(hover->Rect()));
  }
}

const OfferNamesCase k_offer_names_cases[] = {
    {"plain_at_100", 100, false, true, RoomEnd::Price},
    {"plain_at_200", 200, false, true, RoomEnd::Price},
    {"vip_at_100", 100, true, true, RoomEnd::CardEdge},
    {"vip_at_200", 200, true, true, RoomEnd::CardEdge},
    {"vip_short_of_coins_at_100", 100, true, false, RoomEnd::ShortOfCoins},
};

INSTANTIATE_TEST_SUITE_P(At1920By1080, StoreOfferNames, ::testing::ValuesIn(k_offer_names_cases),
                         [](const ::testing::TestParamInfo<OfferNamesCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
