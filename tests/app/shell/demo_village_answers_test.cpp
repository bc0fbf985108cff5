// The demo village's answers to the requests as the program encodes them: a look at a creature's
// tile, whispered and yelled speech, the shop paid in the coins carried with the capacity
// following, the connection's probes, the guild led by the player, the requests nobody serves in
// the village, a character's things and place kept until its next login, and the demo's login.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "net/commands.hpp"
#include "net/commerce.hpp"
#include "net/encode.hpp"
#include "net/session.hpp"
#include "tests/support/demo_login.hpp"
#include "tests/support/demo_village.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::app {
namespace {

namespace village = test::village;
using test::ByteVec;
using test::WireBuilder;
using Village = test::DemoVillageServer::Village;

// The request the program sends for a command.
ByteVec request(const net::ClientCommand& command) {
  const auto encoded = net::encode_command(command, 0);
  EXPECT_TRUE(encoded.has_value() && encoded->has_value());
  return encoded && *encoded ? ByteVec((*encoded)->begin(), (*encoded)->end()) : ByteVec{};
}

ByteVec text_message(std::uint8_t kind, std::string_view text) {
  return WireBuilder().u8(0xB4).u8(kind).str(text).take();
}

bool holds(const std::vector<ByteVec>& messages, const ByteVec& message) {
  return std::ranges::find(messages, message) != messages.end();
}

// The capacity a statistics message (0xA0) gives, from its third field.
std::optional<int> capacity_of(const std::vector<ByteVec>& messages) {
  for (const ByteVec& m : messages) {
    if (m.size() >= 7 && m[0] == 0xA0) return m[5] | m[6] << 8;
  }
  return std::nullopt;
}

net::cmd::Look look_at(test::FakePos at) {
  // The map's "Look" names no item: item 0 at stack position 0 of the tile.
  return net::cmd::Look{net::ItemLocation::ground(core::Position{at.x, at.y, static_cast<std::int8_t>(at.z)}, 0), 0};
}

class DemoVillageAnswers : public ::testing::Test {
 protected:
  void SetUp() override { arrival = village.enter("Ana"); }
  Village village;
  std::vector<ByteVec> arrival;
};

TEST_F(DemoVillageAnswers, ALookAtATileNamesTheCreatureStandingThere) {
  EXPECT_EQ(village.answer(request(look_at(village::k_shopkeeper_at))),
            std::vector<ByteVec>{text_message(22, "You see Lena.")});
  EXPECT_EQ(village.answer(request(look_at(village::k_start))),
            std::vector<ByteVec>{text_message(22, "You see yourself.")});
  EXPECT_EQ(village.answer(request(look_at({17, 10, 7}))), std::vector<ByteVec>{text_message(22, "You see grass.")});
}

TEST_F(DemoVillageAnswers, SpeechComesBackOfTheKindItWasSaid) {
  struct Case {
    net::SpeakType kind;
    std::uint8_t wire;
  };
  for (const Case c : {Case{net::SpeakType::Say, 1}, Case{net::SpeakType::Whisper, 2}, Case{net::SpeakType::Yell, 3}}) {
    const std::vector<ByteVec> answer = village.answer(request(net::cmd::Say{c.kind, std::nullopt, "hello"}));
    ASSERT_EQ(answer.size(), 1u) << int{c.wire};
    EXPECT_EQ(answer[0],
              test::demo_village_speech(village.statements + 4999, "Ana", c.wire, village::k_start, "hello"));
  }
}

TEST_F(DemoVillageAnswers, TheShopIsPaidInTheCoinsCarriedAndTheCapacityFollows) {
  const std::optional<int> start = capacity_of(arrival);
  ASSERT_TRUE(start.has_value());
  // Up to Lena (the crossing's road west, three tiles from her), and a greeting.
  for (int i = 0; i < 3; ++i) village.answer(request(net::cmd::Walk{core::Direction::West}));
  ASSERT_EQ(village.player, (test::FakePos{13, 12, 7}));
  const std::vector<ByteVec> greeted = village.answer(request(net::cmd::Say{net::SpeakType::Say, std::nullopt, "hi"}));
  EXPECT_TRUE(holds(greeted, test::demo_village_shop(village::k_start_gold)));

  // An apple for 5 of the 20 coins: the backpack's coins and the shop's gold fall by 5, the
  // capacity by what the apple weighs less the coins.
  const std::vector<ByteVec> bought = village.answer(request(net::cmd::NpcBuy{village::k_apple, 0, 1, 0, 0}));
  EXPECT_EQ(village.gold(), village::k_start_gold - 5u);
  EXPECT_TRUE(holds(bought, test::demo_village_shop(village::k_start_gold - 5)));
  EXPECT_TRUE(holds(bought, text_message(22, "Bought 1x apple for 5 gold.")));
  const int apple_less_coins = (test::demo_village_item_weight(village::k_apple) -
                                5 * static_cast<int>(test::demo_village_item_weight(village::k_coins))) /
                               100;
  EXPECT_EQ(capacity_of(bought), *start - apple_less_coins);

  // Two apples sold for 2 each: the coins rise, and the capacity with the apples gone.
  const std::vector<ByteVec> sold = village.answer(request(net::cmd::NpcSell{village::k_apple, 0, 2, 0}));
  EXPECT_EQ(village.gold(), village::k_start_gold - 5u + 4u);
  EXPECT_TRUE(holds(sold, test::demo_village_shop(village::k_start_gold - 1)));
  ASSERT_TRUE(capacity_of(sold).has_value());
  EXPECT_GT(*capacity_of(sold), *capacity_of(bought));

  // The sword costs more than the coins carried.
  EXPECT_EQ(village.answer(request(net::cmd::NpcBuy{village::k_sword, 0, 1, 0, 0})),
            std::vector<ByteVec>{text_message(23, "You don't have enough money.")});
}

TEST_F(DemoVillageAnswers, LenaHearsOnlyWithinThreeTiles) {
  for (int i = 0; i < 2; ++i) village.answer(request(net::cmd::Walk{core::Direction::East}));
  const std::vector<ByteVec> far = village.answer(request(net::cmd::Say{net::SpeakType::Say, std::nullopt, "trade"}));
  EXPECT_EQ(far.size(), 1u) << "only the echo";
}

TEST_F(DemoVillageAnswers, ProbesAreAnsweredAndThePlayerLeadsTheGuild) {
  EXPECT_EQ(village.answer(ByteVec{net::kPingOpcode}), std::vector<ByteVec>{ByteVec{net::kPingOpcode}});
  const std::vector<ByteVec> guild =
      village.answer(request(net::cmd::GuildRequest{net::guild_request::GuildRefresh{}}));
  ASSERT_EQ(guild.size(), 1u);
  ByteVec expected{0xE7};
  const ByteVec body = test::guild_in_guild_body("Ana");
  expected.insert(expected.end(), body.begin(), body.end());
  EXPECT_EQ(guild[0], expected);
}

TEST_F(DemoVillageAnswers, RequestsNobodyServesHereAreRefusedOrAnsweredEmpty) {
  const auto family = [](std::uint8_t opcode, const ByteVec& body) {
    ByteVec m{opcode};
    m.insert(m.end(), body.begin(), body.end());
    return std::vector<ByteVec>{m};
  };
  const ByteVec not_possible = text_message(23, "Sorry, not possible.");
  struct Case {
    const char* what;
    net::ClientCommand command;
    std::vector<ByteVec> answer;
  };
  const std::vector<Case> cases = {
      {"coin purchase", net::cmd::PixRequest{static_cast<std::uint16_t>(net::PixRequestKind::Buy), 1},
       family(0xF2, test::pix_payment_body(5, "Coins cannot be bought in the demo village."))},
      {"store purchase", net::cmd::StoreBuy{1, ""},
       family(0xEA, test::store_status_body(0, "The store sells nothing in the demo village."))},
      {"guild promotion", net::cmd::GuildRequest{net::guild_request::PromoteMember{"Bo"}}, {not_possible}},
      {"a title shown", net::cmd::CyclopediaRequest{net::cyclopedia_query::ChooseTitle{9}},
       family(0xEC, test::title_list_body(9))},
      {"a title not earned", net::cmd::CyclopediaRequest{net::cyclopedia_query::ChooseTitle{1}}, {not_possible}},
      {"channels", net::cmd::RequestChannels{}, {WireBuilder().u8(0xAB).u8(0).take()}},
      {"message to", net::cmd::OpenPrivateChat{"Mira"}, {text_message(23, "A player with this name is not online.")}},
      {"private message",
       net::cmd::Say{net::SpeakType::PrivateTo, "Mira", "hello"},
       {text_message(23, "A player with this name is not online.")}},
      {"add VIP", net::cmd::AddVip{"Mira"}, {text_message(23, "A player with this name does not exist.")}},
  };
  for (const Case& c : cases) EXPECT_EQ(village.answer(request(c.command)), c.answer) << c.what;
}

TEST_F(DemoVillageAnswers, ACharacterFindsItsThingsAndPlaceAtItsNextLogin) {
  village.answer(request(net::cmd::Walk{core::Direction::East}));
  const std::optional<int> start = capacity_of(arrival);
  // The apples out of the backpack (window 0) onto the ground beside Ana.
  // The back is the inventory's third slot (index 2).
  const std::vector<ByteVec> opened =
      village.answer(request(net::cmd::UseItem{net::ItemLocation::inventory(2), village::k_backpack}));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0][0], 0x6E);
  village.answer(
      request(net::cmd::MoveThing{net::ItemLocation::container(0, 0),
                                  net::ItemLocation::ground(core::Position{18, 12, 7}, 0), village::k_apple, 2}));
  ASSERT_EQ(village.box(Village::Box::Backpack).items.size(), 2u);
  village.answer(request(net::cmd::Logout{}));
  EXPECT_FALSE(village.in_world);

  // Another character starts afresh; Ana finds the village as she left it.
  village.enter("Mira");
  EXPECT_EQ(village.player, village::k_start);
  EXPECT_EQ(village.box(Village::Box::Backpack).items.size(), 3u);
  const std::vector<ByteVec> back = village.enter("Ana");
  EXPECT_EQ(village.player, (test::FakePos{17, 12, 7}));
  EXPECT_EQ(village.box(Village::Box::Backpack).items.size(), 2u);
  EXPECT_EQ(village.spot({18, 12, 7})->items.front().id, village::k_apple);
  ASSERT_TRUE(capacity_of(back).has_value());
  EXPECT_EQ(*capacity_of(back), *start + 3) << "two apples of 1.5 oz left behind";
}

TEST(DemoVillageLifeAround, NoCreatureStepsOntoThePlayer) {
  // The player on each tile of the rat's round and the wolf's visit in turn, for a while each.
  const std::vector<test::FakePos> places = {{16, 14, 7}, {16, 16, 7}, {16, 18, 7},
                                             {28, 12, 7}, {24, 12, 7}, {21, 12, 7}};
  for (const test::FakePos player : places) {
    test::DemoVillageLife life;
    for (int beat = 0; beat < 70; ++beat) {
      life.next(player, "Ana");
      for (const auto& [at, creature] : life.creatures()) {
        EXPECT_NE(at, player) << creature.name << " on the player at beat " << beat;
      }
    }
  }
}

TEST(DemoLoginAnswers, TheAccountLogsInOthersAreRefusedAndCreatedCharactersJoinTheList) {
  test::DemoLogin accounts(7172);
  const auto payload = [&](std::string marker, std::string email, std::string password,
                           std::optional<std::string> name = std::nullopt) {
    test::LoginRequestSeen seen;
    seen.marker = std::move(marker);
    seen.email = std::move(email);
    seen.password = std::move(password);
    seen.name = std::move(name);
    const test::LoginAction action = accounts.answer(seen);
    const auto* reply = std::get_if<test::LoginAction::Reply>(&action.what);
    return reply ? reply->payload : ByteVec{};
  };
  const ByteVec refused = test::LoginReplyBuilder().error(test::k_demo_login_refused).payload();
  EXPECT_EQ(payload("CR", "ann@example.org", "wrong"), refused);
  EXPECT_EQ(payload("CR", "ann@example.org", ""), refused);
  EXPECT_EQ(payload("CR", "bob@example.org", "secret"), refused);
  EXPECT_EQ(payload("CR", "ann@example.org", "secret"), test::demo_village_login_reply(7172).payload());
  EXPECT_EQ(payload("DR", "ann@example.org", "secret", "Mira"),
            test::demo_village_login_reply(7172, {"Mira"}).payload());
  EXPECT_EQ(payload("CR", "ann@example.org", "secret"), test::demo_village_login_reply(7172, {"Mira"}).payload());
  EXPECT_EQ(payload("DR", "ann@example.org", "secret", "Mira"),
            test::LoginReplyBuilder().error("A character with this name already exists.").payload());
}

}  // namespace
}  // namespace kavra::app
