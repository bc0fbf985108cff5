// The demo village's answers to the requests as the program encodes them: a look at a creature's
// tile, whispered and yelled speech, the shop paid in the coins carried with the capacity
// following, the connection's probes, the guild led by the player, the requests nobody serves in
// the village, attack, follow, trade, the outfit, the kill task and a house bid, the equipment
// statistics following what Ana wears, one story in every window, Lena's calls, a character's
// things and place kept until its next login, and the demo's login through the program's own
// login exchange.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cyclopedia/title_progress.hpp"
#include "net/commands.hpp"
#include "net/commerce.hpp"
#include "net/cyclopedia_reader.hpp"
#include "net/encode.hpp"
#include "net/guild_reader.hpp"
#include "net/login.hpp"
#include "net/market_reader.hpp"
#include "net/session.hpp"
#include "tests/support/demo_login.hpp"
#include "tests/support/demo_village.hpp"
#include "tests/support/fake_crypto.hpp"
#include "tests/support/family_messages.hpp"
#include "tests/support/test_rsa.hpp"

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
  const ByteVec body = test::guild_in_guild_body("Ana", test::demo_village_looks());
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
       family(0xEC, test::title_list_body(9, test::demo_village_looks()))},
      {"a title not earned", net::cmd::CyclopediaRequest{net::cyclopedia_query::ChooseTitle{1}}, {not_possible}},
      {"channels", net::cmd::RequestChannels{}, {WireBuilder().u8(0xAB).u8(0).take()}},
      {"message to", net::cmd::OpenPrivateChat{"Mira"}, {text_message(23, "A player with this name is not online.")}},
      {"private message",
       net::cmd::Say{net::SpeakType::PrivateTo, "Mira", "hello"},
       {text_message(23, "A player with this name is not online.")}},
      {"add VIP", net::cmd::AddVip{"Mira"}, {text_message(23, "A player with this name does not exist.")}},
      {"message to the guild's member",
       net::cmd::OpenPrivateChat{"Bo"},
       {text_message(23, "A player with this name is not online.")}},
      {"private message to the guild's member",
       net::cmd::Say{net::SpeakType::PrivateTo, "Bo", "hello"},
       {text_message(23, "A player with this name is not online.")}},
  };
  for (const Case& c : cases) EXPECT_EQ(village.answer(request(c.command)), c.answer) << c.what;
}

TEST_F(DemoVillageAnswers, ATransferToBoTakesTheCoinsAndOthersAreRefusedWithTheDialogsText) {
  struct Case {
    const char* what;
    const char* recipient;
    std::uint32_t amount;
    net::StoreStatus result;
    std::optional<std::uint32_t> balance;  // the account's coins sent before the result
  };
  const std::vector<Case> cases = {
      {"to Bo", "Bo", 50, {"You sent 50 Pelmora Coins to Bo.", true}, 50},
      {"to a name nobody bears", "Nils", 10, {"A character with this name does not exist.", false}, std::nullopt},
      {"more than the account holds", "bo", 60, {"You do not have that many Pelmora Coins.", false}, std::nullopt},
      {"to a character of the account",
       "Ana",
       10,
       {"Coins cannot be sent to a character of your own account.", false},
       std::nullopt},
      {"the rest to Bo", "bo", 50, {"You sent 50 Pelmora Coins to Bo.", true}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<ByteVec> answer = village.answer(request(net::cmd::SendCoins{c.recipient, c.amount}));
    ASSERT_FALSE(answer.empty()) << c.what;
    // The result comes last, read as the program reads it.
    ASSERT_EQ(answer.back()[0], 0xDB) << c.what;
    const auto result = test::read_payload<net::ev::SendCoinsResult>(
        net::parse_send_coins_result, ByteVec(answer.back().begin() + 1, answer.back().end()));
    ASSERT_TRUE(result.has_value()) << c.what;
    EXPECT_EQ(result->status, c.result) << c.what;
    const std::vector<ByteVec> before(answer.begin(), answer.end() - 1);
    const std::vector<ByteVec> balance =
        c.balance ? std::vector<ByteVec>{test::demo_village_coin_balance(*c.balance)} : std::vector<ByteVec>{};
    EXPECT_EQ(before, balance) << c.what;
  }
  // The store opened and the next login count the coins left.
  EXPECT_TRUE(holds(village.answer(request(net::cmd::OpenStore{})), test::demo_village_coin_balance(0)));
  village.answer(request(net::cmd::Logout{}));
  EXPECT_TRUE(holds(village.enter("Ana"), test::demo_village_coin_balance(0)));
}

TEST_F(DemoVillageAnswers, CreaturesOutfitsTasksAndBidsGetASmallServersAnswer) {
  const auto family = [](std::uint8_t opcode, const ByteVec& body) {
    ByteVec m{opcode};
    m.insert(m.end(), body.begin(), body.end());
    return m;
  };
  const ByteVec cancelled = WireBuilder().u8(0xA3).take();
  const test::FamilyLooks looks = test::demo_village_looks();
  constexpr std::uint32_t k_rat = 0x40000001;
  constexpr std::uint32_t k_wolf = 0x40000002;
  const auto apple_at = [](core::Position at) { return net::ItemLocation::ground(at, 1); };
  struct Case {
    const char* what;
    net::ClientCommand command;
    std::vector<ByteVec> answer;
  };
  // In order: the task is cancelled before it is started again.
  const std::vector<Case> cases = {
      {"attack the rat", net::cmd::Attack{k_rat}, {text_message(23, "Nobody fights in the demo village."), cancelled}},
      {"attack the wolf",
       net::cmd::Attack{k_wolf},
       {text_message(23, "Nobody fights in the demo village."), cancelled}},
      {"attack Lena",
       net::cmd::Attack{village::k_shopkeeper_id},
       {text_message(23, "You may not attack this person."), cancelled}},
      {"follow the rat",
       net::cmd::Follow{k_rat},
       {text_message(23, "Nobody is followed in the demo village."), cancelled}},
      {"follow Lena",
       net::cmd::Follow{village::k_shopkeeper_id},
       {text_message(23, "Nobody is followed in the demo village."), cancelled}},
      {"attack nobody", net::cmd::Attack{0}, {}},
      {"trade with Lena",
       net::cmd::RequestTrade{apple_at(core::Position{16, 12, 7}), village::k_apple, village::k_shopkeeper_id},
       {text_message(23, "Lena trades only through her shop.")}},
      {"set outfit",
       net::cmd::RequestOutfit{},
       {WireBuilder()
            .u8(0xC8)
            .u16(village::k_human)
            .u8(116)
            .u8(107)
            .u8(114)
            .u8(115)
            .u16(village::k_human)
            .u16(village::k_last_outfit)
            .take()}},
      {"an outfit chosen",
       net::cmd::SetOutfit{130, 1, 2, 3, 4},
       {WireBuilder().u8(0x8E).u32(village::k_player_id).u16(130).u8(1).u8(2).u8(3).u8(4).take()}},
      {"the outfit window again",
       net::cmd::RequestOutfit{},
       {WireBuilder()
            .u8(0xC8)
            .u16(130)
            .u8(1)
            .u8(2)
            .u8(3)
            .u8(4)
            .u16(village::k_human)
            .u16(village::k_last_outfit)
            .take()}},
      {"cancel the task",
       net::cmd::CyclopediaRequest{net::cyclopedia_query::CancelKillTask{}},
       {family(0xE2, test::kill_tasks_body(0, looks))}},
      {"cancel it again",
       net::cmd::CyclopediaRequest{net::cyclopedia_query::CancelKillTask{}},
       {text_message(23, "Sorry, not possible.")}},
      {"start it again",
       net::cmd::CyclopediaRequest{net::cyclopedia_query::StartKillTask{"Rat hunt"}},
       {family(0xE2, test::kill_tasks_body(1, looks))}},
      {"bid on the house",
       net::cmd::CyclopediaRequest{net::cyclopedia_query::BidOnHouse{17, 60'000}},
       {text_message(23, "Houses cannot be bought in the demo village.")}},
      {"the store",
       net::cmd::OpenStore{},
       {family(0xE9, test::store_offers_body(looks)), test::demo_village_coin_balance()}},
      {"add the guild's member as a VIP",
       net::cmd::AddVip{"Bo"},
       {WireBuilder().u8(0xD2).u32(village::k_guild_member_id).str("Bo").u8(0).take()}},
      {"add him again", net::cmd::AddVip{"Bo"}, {text_message(23, "This player is already in your list.")}},
  };
  for (const Case& c : cases) EXPECT_EQ(village.answer(request(c.command)), c.answer) << c.what;
  // The outfit chosen is Ana's as the map describes her, and Bo is in the list at the next login.
  const auto creatures = village.creatures();
  const auto ana =
      std::ranges::find(creatures, village::k_player_id, [](const auto& entry) { return entry.second.id; });
  ASSERT_NE(ana, creatures.end());
  EXPECT_EQ(ana->second.looktype, 130);
  village.answer(request(net::cmd::Logout{}));
  EXPECT_TRUE(
      holds(village.enter("Ana"), WireBuilder().u8(0xD2).u32(village::k_guild_member_id).str("Bo").u8(0).take()));
}

// The equipment statistics message (0xE0): attack, defense, armor, no bonuses.
ByteVec equipment(std::uint16_t attack, std::uint16_t defense) {
  return WireBuilder().u8(0xE0).u16(attack).u16(defense).u16(0).u8(0).take();
}

TEST_F(DemoVillageAnswers, TheEquipmentStatisticsComeOnArrivalAndFollowWhatAnaWears) {
  const test::DemoItemStats sword = test::demo_village_item_stats(village::k_sword);
  const test::DemoItemStats shield = test::demo_village_item_stats(village::k_shield);
  ASSERT_GT(sword.attack, 0);
  ASSERT_GT(shield.defense, sword.defense);
  EXPECT_TRUE(holds(arrival, equipment(sword.attack, shield.defense)));
  // The left hand (inventory index 5) is the shield's; put on the ground, then taken back.
  const net::ItemLocation ground = net::ItemLocation::ground(core::Position{17, 12, 7}, 1);
  const std::vector<ByteVec> off =
      village.answer(request(net::cmd::MoveThing{net::ItemLocation::inventory(5), ground, village::k_shield, 1}));
  EXPECT_TRUE(holds(off, equipment(sword.attack, sword.defense)));
  const std::vector<ByteVec> on =
      village.answer(request(net::cmd::MoveThing{ground, net::ItemLocation::inventory(5), village::k_shield, 1}));
  EXPECT_TRUE(holds(on, equipment(sword.attack, shield.defense)));
  // A look changes nothing worn: no statistics.
  const std::vector<ByteVec> looked = village.answer(request(look_at(village::k_start)));
  EXPECT_FALSE(std::ranges::any_of(looked, [](const ByteVec& m) { return m[0] == 0xE0; }));
  // At the next login the statistics of what she wears then.
  village.answer(request(net::cmd::MoveThing{net::ItemLocation::inventory(5), ground, village::k_shield, 1}));
  village.answer(request(net::cmd::Logout{}));
  EXPECT_TRUE(holds(village.enter("Ana"), equipment(sword.attack, sword.defense)));
}

// The body of the one message of `opcode` among `messages`.
ByteVec body_of(const std::vector<ByteVec>& messages, std::uint8_t opcode) {
  for (const ByteVec& m : messages) {
    if (!m.empty() && m[0] == opcode) return ByteVec(m.begin() + 1, m.end());
  }
  ADD_FAILURE() << "no message " << int{opcode};
  return {};
}

TEST_F(DemoVillageAnswers, EveryWindowTellsOneStoryDrawnWithTheVillagesItems) {
  using net::cyclopedia_query::ListBestiary;
  using net::cyclopedia_query::ListKillTasks;
  using net::cyclopedia_query::ListTitles;
  using net::cyclopedia_query::ShowBestiaryPage;
  const auto ask = [&](const net::ClientCommand& command, std::uint8_t opcode) {
    return body_of(village.answer(request(command)), opcode);
  };
  const auto bestiary = test::read_payload<net::ev::BestiaryList>(
      net::parse_bestiary_list, ask(net::cmd::CyclopediaRequest{ListBestiary{}}, 0xE1));
  const auto tasks = test::read_payload<net::ev::KillTasks>(net::parse_kill_tasks,
                                                            ask(net::cmd::CyclopediaRequest{ListKillTasks{}}, 0xE2));
  const auto page = test::read_payload<net::ev::BestiaryDetail>(
      net::parse_bestiary_detail, ask(net::cmd::CyclopediaRequest{ShowBestiaryPage{"Rat"}}, 0xEB));
  const auto titles = test::read_payload<net::ev::TitleList>(net::parse_title_list,
                                                             ask(net::cmd::CyclopediaRequest{ListTitles{}}, 0xEC));
  const auto store =
      test::read_payload<net::ev::StoreOffers>(net::parse_store_offers, ask(net::cmd::OpenStore{}, 0xE9));
  const auto guild = test::read_payload<net::ev::GuildInfo>(
      net::parse_guild_info, ask(net::cmd::GuildRequest{net::guild_request::GuildRefresh{}}, 0xE7));
  ASSERT_TRUE(bestiary && tasks && page && titles && store && guild);

  // The rat's kills: the bestiary's and its task's.
  ASSERT_EQ(tasks->tasks.size(), 1u);
  const auto rat = std::ranges::find(bestiary->entries, "Rat", &net::BestiaryEntry::name);
  ASSERT_NE(rat, bestiary->entries.end());
  EXPECT_EQ(rat->kills, tasks->tasks[0].current_kills);
  // The loot and the store's pictures are the village's items, the horse's its own.
  ASSERT_TRUE(page->detail.loot.has_value());
  for (const net::LootEntry& loot : *page->detail.loot) {
    EXPECT_EQ(test::demo_village_item_name(loot.item_id), loot.item_name) << loot.item_id;
  }
  for (const net::StoreOffer& offer : store->offers.offers) {
    EXPECT_FALSE(test::demo_village_item_name(offer.icon_item_id).empty()) << offer.name;
  }
  const auto horse = std::ranges::find(store->offers.offers, "Horse", &net::StoreOffer::name);
  ASSERT_NE(horse, store->offers.offers.end());
  EXPECT_EQ(test::demo_village_item_name(horse->icon_item_id), "horse");
  // The store's VIP days are the login's premium days.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  EXPECT_EQ((store->offers.vip_until - now.count()) / 86'400, village::k_premium_days);
  // The coins the store counts arrive with its offers and on arrival.
  EXPECT_TRUE(holds(arrival, test::demo_village_coin_balance()));
  // A title asks for no more bestiary entries than the village has, and its row counts towards
  // that many.
  std::size_t bestiary_titles = 0;
  for (const net::TitleEntry& title : titles->titles.titles) {
    if (title.description.find("bestiary") == std::string::npos) continue;
    ++bestiary_titles;
    const std::string goal = "Complete " + std::to_string(bestiary->entries.size()) + " bestiary entries.";
    EXPECT_EQ(title.description, goal);
    EXPECT_EQ(title_second_line(title, bestiary->entries),
              goal + "  (0 / " + std::to_string(bestiary->entries.size()) + ")");
  }
  EXPECT_EQ(bestiary_titles, 1u);
  // Ana leads the guild at her level.
  const auto* in_guild = std::get_if<net::InGuild>(&guild->info);
  ASSERT_NE(in_guild, nullptr);
  const auto ana = std::ranges::find(in_guild->members, "Ana", &net::GuildMember::name);
  ASSERT_NE(ana, in_guild->members.end());
  EXPECT_EQ(ana->level, village::k_player_level);
  EXPECT_NE(std::ranges::find(in_guild->members, std::string(village::k_guild_member), &net::GuildMember::name),
            in_guild->members.end());
}

TEST(DemoVillageLenasCall, SheCallsOnceWhenAnaComesWithinSightThenKeepsQuietForMinutes) {
  const test::FakePos near = village::k_start;
  const test::FakePos far{30, 22, 7};
  const test::FakePos edge{village::k_shopkeeper_at.x + village::k_sight_x, village::k_shopkeeper_at.y, 7};
  const test::FakePos past_edge{edge.x + 1, edge.y, 7};
  const std::size_t quiet = village::k_call_quiet_beats;
  struct Case {
    const char* what;
    std::vector<std::pair<std::size_t, test::FakePos>> beats;  // from this beat on, the player there
    std::size_t until;
    std::vector<std::size_t> calls;
  };
  const std::vector<Case> cases = {
      {"in sight on arrival and staying", {{0, near}}, 3 * quiet, {0}},
      {"out of sight, then coming", {{0, far}, {10, near}}, 100, {10}},
      {"at the edge of her sight and just past it", {{0, past_edge}, {5, edge}}, 50, {5}},
      {"back soon after: quiet", {{0, near}, {5, far}, {20, near}}, 200, {0}},
      {"back after the quiet time", {{0, near}, {5, far}, {quiet + 1, near}}, quiet + 50, {0, quiet + 1}},
      {"staying in sight through the quiet time, then away and back",
       {{0, near}, {quiet + 10, far}, {quiet + 12, near}},
       quiet + 20,
       {0, quiet + 12}},
  };
  for (const Case& c : cases) {
    test::ShopkeeperCall call;
    std::vector<std::size_t> calls;
    test::FakePos at = c.beats.front().second;
    for (std::size_t beat = 0; beat < c.until; ++beat) {
      for (const auto& [from, where] : c.beats) {
        if (from == beat) at = where;
      }
      if (call.next(at)) calls.push_back(beat);
    }
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

TEST(DemoVillageLenasCall, TheVillagesLifeCallsOnlyOnceInTenMinutesWithAnaBesideHer) {
  test::DemoVillageLife life;
  int calls = 0;
  for (int beat = 0; beat < 700; ++beat) {
    for (const ByteVec& m : life.next(village::k_start, "Ana")) {
      const std::string text(m.begin(), m.end());
      calls += m[0] == 0xAA && text.find(village::k_shopkeeper_call) != std::string::npos ? 1 : 0;
    }
  }
  EXPECT_EQ(calls, 1);
}

TEST(DemoVillageLenasCall, ALogoutAndLoginSoonAfterHerCallDoNotBringItBack) {
  Village village;
  const auto calls_in = [&village](int beats) {
    int calls = 0;
    for (int beat = 0; beat < beats; ++beat) {
      for (const ByteVec& m : village.beat()) {
        const std::string text(m.begin(), m.end());
        calls += m[0] == 0xAA && text.find(village::k_shopkeeper_call) != std::string::npos ? 1 : 0;
      }
    }
    return calls;
  };
  village.enter("Ana");
  EXPECT_EQ(calls_in(20), 1);
  // Ana logs out and in again, and then Mira enters: both stand beside Lena within her quiet time.
  village.enter("Ana");
  EXPECT_EQ(calls_in(20), 0);
  village.enter("Mira");
  EXPECT_EQ(calls_in(20), 0);
  // Once her quiet time is over, a character entering is called again.
  EXPECT_EQ(calls_in(static_cast<int>(village::k_call_quiet_beats)), 0);
  village.enter("Ana");
  EXPECT_EQ(calls_in(20), 1);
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

  // Another character starts afresh, with a new character's empty backpack; Ana finds the village
  // as she left it.
  village.enter("Mira");
  EXPECT_EQ(village.player, village::k_start);
  EXPECT_TRUE(village.box(Village::Box::Backpack).items.empty());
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

// The requests the program's login exchange sends, answered by the demo's login server.
class DemoLoginAnswers : public ::testing::Test {
 protected:
  std::expected<net::LoginReply, net::LoginError> exchange(std::string_view account, std::string_view password,
                                                           std::optional<std::string> created = std::nullopt) {
    net::LoginServer server;
    server.host = "127.0.0.1";
    server.port = login.port();
    server.rsa_modulus = test::test_rsa_modulus();
    if (!created) return net::fetch_character_list(server, account, password);
    return net::create_character(server, account, password, net::NewCharacter{*created, 1});
  }
  static std::vector<std::string> names(const std::expected<net::LoginReply, net::LoginError>& reply) {
    std::vector<std::string> out;
    if (reply) {
      for (const net::CharacterEntry& entry : reply->characters) out.push_back(entry.name);
    }
    return out;
  }

  // The village the login reads the characters' outfits from, as the demo's game server holds it.
  Village village;
  test::DemoLogin accounts{7172, village};
  test::FakeLoginServer login{[this](const test::LoginRequestSeen& seen) { return accounts.answer(seen); }};
};

// What an arrival says of the player: the id of the self information (0x0A), and the health, its
// maximum and the level of the statistics (0xA0).
struct ArrivalFacts {
  std::uint32_t id = 0;
  int health = 0;
  int max_health = 0;
  int level = 0;
};
ArrivalFacts arrival_facts(const std::vector<ByteVec>& messages) {
  ArrivalFacts out;
  for (const ByteVec& m : messages) {
    if (m.size() >= 5 && m[0] == 0x0A) out.id = m[1] | m[2] << 8 | m[3] << 16 | static_cast<std::uint32_t>(m[4]) << 24;
    if (m.size() >= 13 && m[0] == 0xA0) {
      out.health = m[1] | m[2] << 8;
      out.max_health = m[3] | m[4] << 8;
      out.level = m[11] | m[12] << 8;
    }
  }
  return out;
}

TEST_F(DemoLoginAnswers, ACreatedCharacterEntersTheVillageAsTheListShowsItAndAnaStaysAsSheWas) {
  const auto first = exchange("ann@example.org", "secret");
  ASSERT_TRUE(first.has_value() && first->account_id.has_value());
  const auto created = exchange(std::to_string(*first->account_id), "secret", "Mira");
  ASSERT_TRUE(created.has_value());
  const auto mira_row = std::ranges::find(created->characters, "Mira", &net::CharacterEntry::name);
  ASSERT_NE(mira_row, created->characters.end());
  ASSERT_TRUE(mira_row->details.has_value());
  const net::CharacterDetails& listed = *mira_row->details;

  const ArrivalFacts ana = arrival_facts(village.enter("Ana"));
  village.answer(request(net::cmd::Logout{}));
  const ArrivalFacts mira = arrival_facts(village.enter("Mira"));
  // Her own id, the list's level, a new character's full health, and the outfit the list shows.
  EXPECT_EQ(ana.id, village::k_player_id);
  EXPECT_NE(mira.id, ana.id);
  EXPECT_EQ(mira.level, static_cast<int>(listed.level));
  EXPECT_EQ(mira.level, 1);
  EXPECT_EQ(mira.health, mira.max_health);
  EXPECT_LT(mira.max_health, ana.max_health);
  const auto creatures = village.creatures();
  const auto own = std::ranges::find(creatures, mira.id, [](const auto& entry) { return entry.second.id; });
  ASSERT_NE(own, creatures.end());
  EXPECT_EQ(own->second.name, "Mira");
  EXPECT_EQ(own->second.looktype, listed.looktype);
  EXPECT_EQ((std::array{own->second.head, own->second.body, own->second.legs, own->second.feet}),
            (std::array{listed.head, listed.body, listed.legs, listed.feet}));
  EXPECT_EQ(village.answer(request(look_at(village::k_start))),
            std::vector<ByteVec>{text_message(22, "You see yourself.")});
  // A new character's belongings: an empty backpack, nothing in the hands.
  EXPECT_TRUE(village.backpack_worn());
  EXPECT_TRUE(village.box(Village::Box::Backpack).items.empty());
  EXPECT_FALSE(village.worn[5].has_value() || village.worn[6].has_value());
  EXPECT_EQ(village.gold(), 0u);

  // Ana comes back as she was, and Mira again with the same id.
  village.answer(request(net::cmd::Logout{}));
  const ArrivalFacts ana_again = arrival_facts(village.enter("Ana"));
  EXPECT_EQ(ana_again.id, village::k_player_id);
  EXPECT_EQ(ana_again.level, village::k_player_level);
  EXPECT_EQ(ana_again.max_health, ana.max_health);
  EXPECT_EQ(village.gold(), village::k_start_gold);
  EXPECT_TRUE(village.worn[5].has_value() && village.worn[6].has_value());
  village.answer(request(net::cmd::Logout{}));
  EXPECT_EQ(arrival_facts(village.enter("Mira")).id, mira.id);
}

// The outfit a list row shows: looktype, then head, body, legs and feet.
std::optional<std::array<int, 5>> listed_outfit(const std::expected<net::LoginReply, net::LoginError>& reply,
                                                std::string_view name) {
  if (!reply) return std::nullopt;
  const auto row = std::ranges::find(reply->characters, name, &net::CharacterEntry::name);
  if (row == reply->characters.end() || !row->details) return std::nullopt;
  const net::CharacterDetails& d = *row->details;
  return std::array<int, 5>{d.looktype, d.head, d.body, d.legs, d.feet};
}

TEST_F(DemoLoginAnswers, AfterALogoutTheListShowsTheOutfitEachCharacterWearsInTheVillage) {
  const std::array<int, 5> ana_began{village::k_human, 116, 107, 114, 115};
  const auto first = exchange("ann@example.org", "secret");
  EXPECT_EQ(listed_outfit(first, "Ana"), ana_began);
  const std::string number = std::to_string(test::k_demo_account_id);
  const auto created = exchange(number, "secret", "Mira");
  const auto mira_began = listed_outfit(created, "Mira");
  ASSERT_TRUE(mira_began.has_value());

  // Ana changes her outfit in the village and logs out, as the program asks the game server to;
  // the game server's threads run the village under its lock.
  const auto play = [this](const std::string& who, const net::cmd::SetOutfit& outfit) {
    const std::lock_guard lock(village.mutex);
    village.enter(who);
    village.answer(request(outfit));
    village.answer(request(net::cmd::Logout{}));
  };
  play("Ana", net::cmd::SetOutfit{130, 1, 2, 3, 4});
  const auto after_ana = exchange(number, "secret");
  EXPECT_EQ(listed_outfit(after_ana, "Ana"), (std::array<int, 5>{130, 1, 2, 3, 4}));
  EXPECT_EQ(listed_outfit(after_ana, "Mira"), mira_began);

  // Then Mira plays in one of her own: Ana's, kept while Mira plays, stays in the list.
  play("Mira", net::cmd::SetOutfit{135, 5, 6, 7, 8});
  const auto after_mira = exchange(number, "secret");
  EXPECT_EQ(listed_outfit(after_mira, "Ana"), (std::array<int, 5>{130, 1, 2, 3, 4}));
  EXPECT_EQ(listed_outfit(after_mira, "Mira"), (std::array<int, 5>{135, 5, 6, 7, 8}));
}

TEST_F(DemoLoginAnswers, TheAccountByItsEmailOrItsNumberLogsInOthersAreRefused) {
  struct Case {
    const char* account;
    const char* password;
    bool accepted;
  };
  for (const Case c :
       {Case{"ann@example.org", "secret", true}, Case{"Ann@Example.org", "secret", true}, Case{"7", "secret", true},
        Case{"ann@example.org", "wrong", false}, Case{"ann@example.org", "", false}, Case{"7", "wrong", false},
        Case{"8", "secret", false}, Case{"bob@example.org", "secret", false}}) {
    const auto reply = exchange(c.account, c.password);
    ASSERT_EQ(reply.has_value(), c.accepted) << c.account << " " << c.password;
    if (c.accepted) {
      EXPECT_EQ(reply->account_id, std::optional<std::uint32_t>(test::k_demo_account_id));
      EXPECT_EQ(reply->premium_days, village::k_premium_days);
      EXPECT_EQ(names(reply), std::vector<std::string>{"Ana"});
    } else {
      EXPECT_EQ(reply.error().message, test::k_demo_login_refused) << c.account << " " << c.password;
    }
  }
}

TEST_F(DemoLoginAnswers, ACharacterCreatedUnderTheAccountsNumberJoinsTheListFetchedAgain) {
  // The program sends the number the login's reply gave in place of the typed e-mail.
  const auto first = exchange("ann@example.org", "secret");
  ASSERT_TRUE(first.has_value() && first->account_id.has_value());
  const std::string number = std::to_string(*first->account_id);
  EXPECT_EQ(names(exchange(number, "secret", "Mira")), (std::vector<std::string>{"Ana", "Mira"}));
  EXPECT_EQ(names(exchange(number, "secret")), (std::vector<std::string>{"Ana", "Mira"}));
  const auto again = exchange(number, "secret", "Mira");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "A character with this name already exists.");
  const auto wrong = exchange(number, "wrong", "Nils");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().message, test::k_demo_login_refused);
}

}  // namespace
}  // namespace kavra::app
