/*
 * Checks the readers for guild, forge and lootbox messages against bodies built by hand or by the
 * shared test helpers. Where the decoded values matter, a body goes through read_payload, which
 * gives the typed event. Where the number of bytes consumed or a refusal matters, it goes through
 * run_reader. Together the tests show that the readers follow the wire form closely but do not
 * judge values: odd ranks, states and prizes are passed on, and code that uses them has to check
 * them.
 */
#include "net/guild_reader.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "net/cyclopedia_queries.hpp"
#include "net/events.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::net {
namespace {

using test::read_payload;
using test::run_reader;
using test::WireBuilder;

// ---- Guild -----------------------------------------------------------------------------------

TEST(GuildInfo, FlagNotZeroReadsTheInGuildForm) {
  auto info = read_payload<ev::GuildInfo>(parse_guild_info, test::guild_in_guild_body());
  ASSERT_TRUE(info);
  const InGuild* g = std::get_if<InGuild>(&info->info);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->value, 4242u);
  EXPECT_EQ(g->name, "Night Watch");
  EXPECT_EQ(g->message_of_the_day, "Meet at dusk.");
  EXPECT_EQ(g->founded, 1'600'000'000u);
  EXPECT_EQ(g->own_rank, 3);
  // The order is that of the message, and the last field tells the two members apart as true and
  // false.
  EXPECT_EQ(g->members, (std::vector<GuildMember>{{"Ada", 3, "Leader", 80, "Knight", true},
                                                  {"Bo", 7, "Recruit", 12, "Sorcerer", false}}));
  EXPECT_EQ(g->pending_invitations, std::vector<std::string>{"Cy"});
}

// The guild window's rules treat it as a member (guild_rules_test).
TEST(GuildInfo, AnUnknownRankIsKeptAsRead) {
  auto info = read_payload<ev::GuildInfo>(parse_guild_info, test::guild_in_guild_body());
  ASSERT_TRUE(info);
  const GuildMember& bo = std::get<InGuild>(info->info).members.at(1);
  EXPECT_EQ(bo.rank, 7);
}

TEST(GuildInfo, FlagZeroReadsTheNotInGuildForm) {
  auto info = read_payload<ev::GuildInfo>(parse_guild_info, test::guild_not_in_guild_body());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->info, GuildInfo(NotInGuild{{{258, "Night Watch", 31}}, 50, 1'000'000, 2'500'000}));

  // An empty guild list must still leave the reader at the right place for the three numbers
  // behind it, which have 16, 64 and 64 bits.
  WireBuilder none;
  none.u8(0).u8(0).u16(20).u64(500).u64(7);
  info = read_payload<ev::GuildInfo>(parse_guild_info, none);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->info, GuildInfo(NotInGuild{{}, 20, 500, 7}));
}

TEST(GuildMembers, AreTheInGuildMembersInOrderAndNoneOutsideAGuild) {
  auto info = read_payload<ev::GuildInfo>(parse_guild_info, test::guild_in_guild_body());
  ASSERT_TRUE(info);
  std::vector<std::string> names;
  for (const GuildMember& m : iter_guild_members(info->info)) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Bo"}));
  // Outside a guild the result is an empty range, so callers can loop without checking the form
  // first.
  EXPECT_TRUE(iter_guild_members(GuildInfo(NotInGuild{})).empty());
}

// ---- Forge -----------------------------------------------------------------------------------

TEST(ForgeResult, KindZeroIsOneByteAndTheEmptyResult) {
  // The 0x1E stands for the start of the next message. Kind 0 has no fields, so taking more than
  // one byte would swallow it.
  test::ByteVec body{0x00, 0x1E};
  std::size_t consumed = 0;
  auto event = run_reader(parse_forge_result, body, &consumed);
  ASSERT_TRUE(event);
  EXPECT_EQ(consumed, 1u);
  EXPECT_EQ(*event->get_if<ev::ForgeResult>(), ev::ForgeResult{});
}

TEST(ForgeResult, KindTwoCarriesTheRequestTail) {
  auto result = read_payload<ev::ForgeResult>(parse_forge_result, test::forge_result_body(2));
  // Both layers are checked before the outcome is used, since kind 0 gives a result without one.
  ASSERT_TRUE(result && result->outcome);
  ForgeOutcome expected;
  expected.kind = 2;
  expected.forge_dust = 40;
  expected.gold = 90'000;
  expected.operation = 4;
  expected.lines = {{true, 2, "sword", ""}, {false, 0, "", ""}};
  expected.available = true;
  expected.dust_cost = 30;
  expected.gold_cost = 5000;
  expected.dust_gain = 0;
  expected.chance = 65;
  expected.description = "Fuse two items.";
  expected.status_text = "Done.";
  expected.state = 1;
  expected.reveal = true;
  expected.result_item = 3264;
  expected.result_tier = 3;
  expected.result_text_a = "It worked";
  expected.result_text_b = "tier 3";
  // Only kind 2 has this tail. It comes after all the common fields, so a reader that skipped it
  // would leave bytes behind.
  expected.request_tail = ForgeRequestTail{7, 0};
  EXPECT_EQ(*result->outcome, expected);
}

TEST(ForgeResult, OtherKindsHaveNoTail) {
  const auto body = test::forge_result_body(1);
  std::size_t consumed = 0;
  auto event = run_reader(parse_forge_result, body, &consumed);
  ASSERT_TRUE(event);
  // Consuming the whole body shows that nothing is left over and that no tail was looked for.
  EXPECT_EQ(consumed, body.size());
  const auto& outcome = event->get_if<ev::ForgeResult>()->outcome;
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, 1);
  EXPECT_FALSE(outcome->request_tail);
}

TEST(ForgeResult, KindTwoCutInsideItsTailYieldsNothing) {
  const auto whole = test::forge_result_body(2);
  // Three bytes are missing at the end, after the common fields were complete. The event is still
  // refused as a whole, not delivered without its tail.
  EXPECT_FALSE(run_reader(parse_forge_result, test::ByteVec(whole.begin(), whole.end() - 3)).has_value());
}

TEST(ForgeResult, AnOutOfRangeStateIsStoredUnchanged) {
  WireBuilder w;
  w.u8(1).u32(0).u64(0).u8(9).u8(0);                   // kind 1, dust, gold, operation 9, no lines
  w.u8(0).u16(0).u32(0).u16(0).u8(0).str("").str("");  // available .. status text
  w.u8(42).u8(0).u16(0).u8(0).str("").str("");         // state 42, reveal .. result texts
  auto result = read_payload<ev::ForgeResult>(parse_forge_result, w);
  ASSERT_TRUE(result && result->outcome);
  // The reader does no range check, so 42 arrives as sent and whoever acts on the state must
  // handle unknown values.
  EXPECT_EQ(result->outcome->state, 42);
  EXPECT_EQ(result->outcome->operation, 9);
}

// ---- Lootbox ---------------------------------------------------------------------------------

TEST(LootboxReward, ReadsTheRoll) {
  auto reward = read_payload<ev::LootboxReward>(parse_lootbox_reward, test::lootbox_body(1));
  ASSERT_TRUE(reward);
  // Prize 1 is the second entry of the reel when counted from 0.
  EXPECT_EQ(reward->roll, (LootboxRoll{"Summer box", {{3264, 1, "sword"}, {3031, 0, "gold coin"}}, 1, "Well done"}));
}

TEST(LootboxReward, APrizeEqualToTheReelLengthIsDelivered) {
  auto reward = read_payload<ev::LootboxReward>(parse_lootbox_reward, test::lootbox_body(2));
  ASSERT_TRUE(reward);
  // With two entries the valid positions are 0 and 1, so prize 2 lies just past the end. Code that
  // uses it as an index must compare it with the reel's size first.
  EXPECT_EQ(reward->roll.prize, 2);
  EXPECT_EQ(reward->roll.reel.size(), 2u);
}

TEST(GuildForgeLootboxReaders, DoNotLog) {
  log::CaptureLog capture;
  // The readers share one function type, so a single loop can run them. For the guild and forge
  // readers, the first 9 selects a form with many fields and one byte is left, so the input is cut
  // short and still nothing may be logged.
  for (auto read : {parse_guild_info, parse_forge_result, parse_lootbox_reward}) {
    (void)run_reader(read, WireBuilder().u8(9).u8(9));
  }
  EXPECT_TRUE(capture.records().empty());
}

}  // namespace
}  // namespace kavra::net
