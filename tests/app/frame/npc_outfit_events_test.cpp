// The NPC windows and the outfit window in the event drain: speech and trade answers routed into
// the conversations, the shop events, and what the end of a session and the player's own outfit do.
#include "app/frame/npc_outfit_events.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/context_actions.hpp"
#include "app/hud/chat_model.hpp"
#include "render/outfit_icon.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using net::SpeakType;
using testing::SessionTest;
using Lines = std::vector<std::string>;

// Tells the player's own outfit events from those of other creatures, such as 0x40000010 below.
constexpr std::uint32_t k_own_id = 0x10000002;

// Starts each test in the game as Arel. The routing rests on two values: the character name tells
// the player's own speech from an NPC's, and the player id tells whose outfit has changed. Both
// are set after enter_game(), so they hold whatever it leaves there.
class NpcOutfitEvents : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    app.character_name = "Arel";
    app.game_frame.player_id = k_own_id;
  }
  // Drains after each event, so its effect is complete before the next one is sent or checked.
  void send(net::NetEventPayload payload) {
    game_session->events.send(std::move(payload));
    drain();
  }
  void speech(std::string speaker, std::string text) {
    send(net::ev::CreatureSpeech{std::move(speaker), std::move(text), {100, 100, 7}, SpeakType::Say});
  }
  // Opening the window is not enough: the greeting is what makes this the NPC last spoken to,
  // which the trade and shop answers go by. It adds no line yet; "You: hi" appears when the server
  // echoes the speech.
  void talk_to(const std::string& npc) {
    windows::open_npc_window(windows(), npc);
    say_text(app, npc, "hi");
  }
  // Shares its name with the namespace. `windows::` still finds the namespace, because a lookup
  // before `::` ignores functions.
  std::vector<windows::NpcWindow>& windows() { return app.interaction.npc_windows; }
  // Needs the game screen, since the HUD pointer is used unchecked; do not call it after a
  // disconnection.
  Lines chat_lines() {
    Lines lines;
    for (const auto& line : screen_hud(app.screen)->chat_state.local_lines) lines.push_back(line.display);
    return lines;
  }
  Lines server_lines() {
    Lines lines;
    for (const auto& line : screen_hud(app.screen)->chat_state.server_log_lines) lines.push_back(line.display);
    return lines;
  }
};

TEST_F(NpcOutfitEvents, TheEchoOfALineSaidToAnNpcGoesToItsWindowOnce) {
  talk_to("Ferrin");
  speech("Arel", "hi");
  // This line was not said to an NPC, so it must reach the chat, although an NPC window is open.
  speech("Arel", "hello everybody");
  EXPECT_EQ(windows()[0].lines, Lines{"You: hi"});
  EXPECT_EQ(chat_lines(), Lines{"Arel: hello everybody"});
  // Both speeches still bubble over the map.
  EXPECT_EQ(app.speech_texts.size(), 2u);
}

TEST_F(NpcOutfitEvents, AnNpcAnswerGoesToItsOpenWindowElseToTheChatAndABubble) {
  talk_to("Ferrin");
  speech("Ferrin", "Welcome, Arel.");
  EXPECT_EQ(windows()[0].lines, Lines{"Ferrin: Welcome, Arel."});
  EXPECT_TRUE(chat_lines().empty());

  // The farewell closes the window at once, before its echo arrives. The echo still belongs to
  // that conversation and is added to the closed window, while Ferrin's reply goes to the chat.
  say_text(app, "Ferrin", "Bye");
  EXPECT_FALSE(windows()[0].open);
  speech("Arel", "Bye");
  speech("Ferrin", "Good bye.");
  EXPECT_EQ(windows()[0].lines, (Lines{"Ferrin: Welcome, Arel.", "You: Bye"}));
  EXPECT_EQ(chat_lines(), Lines{"Ferrin: Good bye."});
  // "Welcome, Arel.", "Bye" and "Good bye." each made a bubble, wherever their text was shown.
  EXPECT_EQ(app.speech_texts.size(), 3u);
  EXPECT_EQ(app.speech_texts.back().text, "Good bye.");
}

TEST_F(NpcOutfitEvents, TradeAnswersGoToTheGreetedNpcsOpenWindowAndToTheServerMessages) {
  talk_to("Ferrin");
  talk_to("Sola");
  // Both messages have type 22, so it is the wording that marks the first as a trade answer. It
  // goes to Sola, greeted last, and not to Ferrin, whose window is open too.
  send(net::ev::TextMessage{"Bought 2x rope for 100 gold.", 22});
  send(net::ev::TextMessage{"You see a rope.", 22});
  EXPECT_TRUE(windows()[0].lines.empty());
  EXPECT_EQ(windows()[1].lines, Lines{"Bought 2x rope for 100 gold."});
  EXPECT_EQ(server_lines(), (Lines{"Bought 2x rope for 100 gold.", "You see a rope."}));

  // With the window of the NPC last spoken to closed, the answer reaches only the HUD.
  windows()[1].open = false;
  send(net::ev::TextMessage{"You don't have enough money.", 22});
  EXPECT_EQ(windows()[1].lines, Lines{"Bought 2x rope for 100 gold."});
  EXPECT_EQ(server_lines().back(), "You don't have enough money.");
}

TEST_F(NpcOutfitEvents, ShopEventsFeedTheWindowOfTheNpcLastSpokenTo) {
  const net::NpcShopItem rope{"rope", 50, 8, 3003, 0};
  // Opened without a greeting, so nobody has been spoken to yet and the shop has no window to go
  // to.
  windows::open_npc_window(windows(), "Ferrin");
  send(net::ev::NpcShopOpened{{rope}, 300});
  EXPECT_EQ(windows()[0].shop, std::nullopt);

  talk_to("Ferrin");
  send(net::ev::NpcShopOpened{{rope}, 300});
  ASSERT_TRUE(windows()[0].shop.has_value());
  EXPECT_EQ(windows()[0].shop->gold, 300u);
  send(net::ev::NpcShopDepotItems{net::DepotItems{1200, {{3003, 0, 7}}}});
  EXPECT_EQ(windows()[0].shop->depot, (windows::DepotStock{{{3003, 0, 7}}, 1200}));
  // An empty answer takes away the depot stock but leaves the shop itself open; only NpcShopClosed
  // removes the shop, and even then the conversation window stays.
  send(net::ev::NpcShopDepotItems{std::nullopt});
  EXPECT_EQ(windows()[0].shop->depot, std::nullopt);
  send(net::ev::NpcShopClosed{});
  EXPECT_EQ(windows()[0].shop, std::nullopt);
  EXPECT_TRUE(windows()[0].open);
}

TEST_F(NpcOutfitEvents, TheEndOfTheSessionDropsEveryNpcWindowAndClosesTheOutfitWindow) {
  talk_to("Ferrin");
  talk_to("Sola");
  send(net::ev::OutfitWindow{130, 1, 2, 3, 4, 128, 134});
  EXPECT_EQ(app.window_states.outfit_window.phase, windows::OutfitPhase::Open);
  EXPECT_EQ(app.outfit_preview, (OutfitPreviewRequest{130, render::outfit_colour_word(1, 2, 3, 4)}));
  send(net::ev::Disconnected{"connection lost"});
  EXPECT_TRUE(windows().empty());
  EXPECT_EQ(app.window_states.outfit_window.phase, windows::OutfitPhase::Closed);
  EXPECT_EQ(app.outfit_preview, std::nullopt);
}

TEST_F(NpcOutfitEvents, ASentOutfitClosesWithThePlayersOwnOutfitAndItsPreviewStops) {
  send(net::ev::OutfitWindow{130, 1, 2, 3, 4, 128, 134});
  // Set by hand in place of the player sending the choice. The window then waits for the server to
  // confirm it, and another creature wearing the same look type 130 must not count as that.
  app.window_states.outfit_window.phase = windows::OutfitPhase::Sent;
  net::Outfit look;
  look.looktype = 130;
  send(net::ev::CreatureOutfit{0x40000010, look});
  EXPECT_EQ(app.window_states.outfit_window.phase, windows::OutfitPhase::Sent);
  EXPECT_TRUE(app.outfit_preview.has_value());
  send(net::ev::CreatureOutfit{k_own_id, look});
  EXPECT_EQ(app.window_states.outfit_window.phase, windows::OutfitPhase::Closed);
  EXPECT_EQ(app.outfit_preview, std::nullopt);
  EXPECT_FALSE(app.frame.player.invisible);
}

TEST_F(NpcOutfitEvents, ThePlayersOwnOutfitTellsWhetherThePlayerIsInvisible) {
  net::Outfit invisible;
  invisible.invisible = true;
  send(net::ev::CreatureOutfit{k_own_id, invisible});
  EXPECT_TRUE(app.frame.player.invisible);
  net::CreatureInfo own;
  own.id = k_own_id;
  own.outfit.looktype = 128;
  // The way back comes through the other event that carries an outfit, so both have to update the
  // flag.
  send(net::ev::CreaturesUpdated{{own}});
  EXPECT_FALSE(app.frame.player.invisible);
}

}  // namespace
}  // namespace kavra::app
