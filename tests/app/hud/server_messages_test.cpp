// Server text messages filed by class into the chat tabs and the on-screen slots; how long a
// slot's text stays; where the slots' texts go over the game view.
#include "app/hud/server_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/hud/chat_model.hpp"
#include "app/hud/screen_messages.hpp"

namespace kavra::app::hud {
namespace {

using namespace std::chrono_literals;
// Files texts into a fresh GameHud and checks the chat lines, the screen slots and their places.
// The message class decides tab, slot and colour; expiry then empties a slot once its text has
// stayed long enough; the layout works from text sizes and the view alone. Times are passed in as
// arguments, so the tests count from this fixed point and do not wait.
const std::chrono::steady_clock::time_point t0{std::chrono::hours(2)};

TEST(ServerMessages, EachClassReachesItsTabAndSlotInItsColour) {
  struct Case {
    std::uint8_t cls;
    ServerMessageLine line;
    std::optional<std::size_t> slot;
    std::uint32_t colour;
  };
  using enum ServerMessageLine;
  // Class 23 reaches only a slot and leaves no chat line. Classes 0 and 200 stand for those
  // without a rule of their own: Server Log, white, no slot.
  const std::vector<Case> cases = {
      {1, Local, std::nullopt, chat_rgb(255, 255, 0)},
      {4, Local, std::nullopt, chat_rgb(159, 157, 253)},
      {17, Local, std::nullopt, chat_rgb(243, 101, 0)},
      {18, ServerLog, 2, chat_rgb(245, 94, 94)},
      {19, ServerLog, 1, chat_rgb(255, 255, 255)},
      {20, ServerLog, 3, chat_rgb(255, 255, 255)},
      {21, ServerLog, 3, chat_rgb(255, 255, 255)},
      {22, ServerLog, 0, chat_rgb(0, 235, 0)},
      {23, None, 3, chat_rgb(255, 255, 255)},
      {24, Local, std::nullopt, chat_rgb(159, 157, 253)},
      {25, Local, std::nullopt, chat_rgb(245, 94, 94)},
      {0, ServerLog, std::nullopt, chat_rgb(255, 255, 255)},
      {200, ServerLog, std::nullopt, chat_rgb(255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.cls});
    ui::GameHud hud;
    // The text holds printf, format and ImGui id marks; it must arrive unchanged, as text and not
    // as a format string.
    push_server_message(hud, c.cls, "%s %n {} ##x", t0);
    const std::vector<ui::ChatLine>& lines =
        c.line == Local ? hud.chat_state.local_lines : hud.chat_state.server_log_lines;
    // Adding both tabs together also catches a line filed in the wrong tab or in both.
    EXPECT_EQ(hud.chat_state.local_lines.size() + hud.chat_state.server_log_lines.size(), c.line == None ? 0u : 1u);
    if (c.line != None) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].display, "%s %n {} ##x");
      EXPECT_EQ(lines[0].speaker, std::nullopt);
      EXPECT_EQ(lines[0].color, c.colour);
    }
    for (std::size_t slot = 0; slot < ui::kScreenMessageSlots; ++slot) {
      // An empty optional equals no index, so for a class without a slot this demands that all of
      // them are empty.
      EXPECT_EQ(hud.screen_messages[slot].has_value(), c.slot == slot) << slot;
    }
    if (c.slot) {
      EXPECT_EQ(hud.screen_messages[*c.slot]->text, "%s %n {} ##x");
      EXPECT_EQ(hud.screen_messages[*c.slot]->color, c.colour);
    }
  }
}

TEST(ServerMessages, ASecondTextReplacesTheSlotAndRestartsItsTime) {
  ui::GameHud hud;
  push_server_message(hud, 19, "first", t0);
  push_server_message(hud, 19, "second", t0 + 3s);
  EXPECT_EQ(hud.screen_messages[1]->text, "second");
  EXPECT_EQ(hud.screen_messages[1]->shown_at, t0 + 3s);
  // The second text is short and gets the minimum of 4 s from t0 + 3 s, so it lasts until t0 + 7
  // s. With the first text's time kept, it would already be gone here.
  expire_screen_messages(hud.screen_messages, t0 + 5s);
  EXPECT_TRUE(hud.screen_messages[1].has_value());
  expire_screen_messages(hud.screen_messages, t0 + 7s);
  EXPECT_FALSE(hud.screen_messages[1].has_value());
  // Replacing the slot's text does not touch the chat: both lines stay in the log.
  EXPECT_EQ(hud.chat_state.server_log_lines.size(), 2u);
}

TEST(ServerMessages, ATextStaysATenthOfASecondPerByteButAtLeastFourSeconds) {
  struct Case {
    std::string text;
    std::chrono::milliseconds stays;
  };
  // "é" is two bytes: 20 of them are 40 bytes.
  std::string accents;
  for (int i = 0; i < 20; ++i) accents += "\xC3\xA9";
  // 39 bytes would give 3900 ms and are raised to 4000; 41 give 4100. The accented text has 21
  // characters but 41 bytes, so counting characters would wrongly give the minimum.
  const std::vector<Case> cases = {{std::string(39, 'a'), 4000ms},
                                   {std::string(41, 'a'), 4100ms},
                                   {std::string(50, 'a'), 5000ms},
                                   {accents + "a", 4100ms},
                                   {"", 4000ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(screen_message_duration(c.text), c.stays);
    ui::GameHud hud;
    show_screen_message(hud, 3, c.text, 0, t0);
    // The end is exclusive: the text is still there a nanosecond before its time is up and gone
    // exactly at it.
    expire_screen_messages(hud.screen_messages, t0 + c.stays - 1ns);
    EXPECT_TRUE(hud.screen_messages[3].has_value());
    expire_screen_messages(hud.screen_messages, t0 + c.stays);
    EXPECT_FALSE(hud.screen_messages[3].has_value());
  }
}

TEST(ScreenMessageLayout, CentredSlotsStackAsOneBlockWithOneGapPerNeighbour) {
  // The rectangle is given by its edges: left, top, right, bottom.
  const ui::Rect view{100.0f, 50.0f, 500.0f, 450.0f};  // centre (300, 250)
  std::array<std::optional<ui::Vec2f>, 4> sizes{};
  sizes[0] = ui::Vec2f{80.0f, 20.0f};
  sizes[2] = ui::Vec2f{40.0f, 30.0f};
  const auto places = layout_screen_messages(sizes, view);
  // Block 20 + 2 + 30 = 52 high, its top at 250 − 26.
  ASSERT_TRUE(places[0] && places[2]);
  EXPECT_EQ(*places[0], (ui::Vec2f{260.0f, 224.0f}));
  // 224 + 20 + 2 = 246, and 300 − 40 / 2 = 280. The empty slot 1 in between adds neither height
  // nor a second gap.
  EXPECT_EQ(*places[2], (ui::Vec2f{280.0f, 246.0f}));
  EXPECT_FALSE(places[1] || places[3]);

  sizes = {};
  sizes[1] = ui::Vec2f{100.0f, 18.0f};
  sizes[3] = ui::Vec2f{200.0f, 18.0f};
  const auto alone = layout_screen_messages(sizes, view);
  // 250 − 18 / 2 = 241: slot 3 is not part of the centred block, which would otherwise start at
  // 231.
  EXPECT_EQ(*alone[1], (ui::Vec2f{250.0f, 241.0f}));
  // The status line's bottom sits 4 points above the view's bottom.
  EXPECT_EQ(*alone[3], (ui::Vec2f{200.0f, 428.0f}));
}

}  // namespace
}  // namespace kavra::app::hud
