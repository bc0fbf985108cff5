/*
 * Exercises NetClient as the meeting point of commands going out to a session and events coming
 * back. start_session() hands out a command receiver, an event sink and a generation number; the
 * tests make requests on the client, empty the receiver and look inside the command variants. In
 * the other direction, the sinks of sessions and log-in attempts feed one queue that poll_events()
 * empties, and is_current() judges an event by the generation or attempt it carries. One worker
 * thread takes part, and it is joined before anything else is sent, so the expected orders are
 * fixed.
 */
#include "net/client.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "net/events.hpp"
#include "tests/support/event_names.hpp"

namespace kavra::net {
namespace {

using core::Direction;

// Takes what is queued without waiting. The loop ends on an empty channel as well as on a closed
// one, so a test that must tell the two apart calls try_recv() once more and looks at its error.
std::vector<ClientCommand> drain(core::Receiver<ClientCommand>& rx) {
  std::vector<ClientCommand> out;
  while (auto c = rx.try_recv()) out.push_back(std::move(*c));
  return out;
}

TEST(NetClient, RequestsBeforeTheFirstSessionAreDropped) {
  NetClient client;
  EXPECT_FALSE(client.send_command(cmd::Logout{}));
  client.walk(Direction::North);
  client.say(SpeakType::Say, std::nullopt, "hi");
  EXPECT_TRUE(client.poll_events().empty());

  // The session starts after the requests, so an empty receiver shows that they were dropped and
  // not held back for the next session.
  auto session = client.start_session();
  EXPECT_TRUE(drain(session.commands).empty()) << "nothing queued before the session reaches it";
}

TEST(NetClient, EmptyRoutesAndIdListsSendNothing) {
  NetClient client;
  auto session = client.start_session();
  client.auto_walk({});
  client.custom_fb({});
  EXPECT_TRUE(drain(session.commands).empty());
  // The one-step route shows that the channel works, so the silence above comes from the empty
  // lists.
  client.auto_walk({Direction::East});
  EXPECT_EQ(drain(session.commands).size(), 1u);
}

TEST(NetClient, OnlyTheNewestSessionReceivesCommands) {
  NetClient client;
  auto first = client.start_session();
  client.walk(Direction::North);
  auto second = client.start_session();
  // Starting a session raises the generation by one, which is what later tells the events of the
  // two sessions apart.
  EXPECT_EQ(second.generation, first.generation + 1);
  client.walk(Direction::South);

  auto old_commands = drain(first.commands);
  ASSERT_EQ(old_commands.size(), 1u) << "what was queued before the switch still reaches the old session";
  EXPECT_EQ(std::get<cmd::Walk>(old_commands[0]).direction, Direction::North);
  // The error tells something only after the drain: commands queued before the switch come out
  // first, and then the closed channel shows as Disconnected.
  EXPECT_EQ(first.commands.try_recv().error(), core::RecvError::Disconnected)
      << "the replaced session sees its channel closed and can end itself";

  auto new_commands = drain(second.commands);
  ASSERT_EQ(new_commands.size(), 1u);
  EXPECT_EQ(std::get<cmd::Walk>(new_commands[0]).direction, Direction::South);
}

TEST(NetClient, RequestsAfterTheSessionEndedAreDropped) {
  NetClient client;
  { auto session = client.start_session(); }  // the session releases its receiver when it ends
  // A session did start here, but its receiver went away with the inner scope, so send_command()
  // has nobody to deliver to and returns false.
  EXPECT_FALSE(client.send_command(cmd::Logout{}));
}

TEST(NetClient, PollReturnsEventsOfAllProducersInSendOrderWithoutBlocking) {
  NetClient client;
  EXPECT_TRUE(client.poll_events().empty());

  auto session = client.start_session();
  EventSink login = client.begin_login_attempt(EventSource::LogIn);
  session.events.send(ev::EnteredWorld{5, {100, 100, 7}});
  login.send(ev::AccountId{7});
  std::thread worker([&] { session.events.send(ev::MapChanged{{101, 100, 7}}); });
  // Joining before the next send fixes the order. Without it MapChanged and CharacterList could
  // arrive either way round.
  worker.join();
  login.send(ev::CharacterList{});

  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_TRUE(events[0].is<ev::EnteredWorld>());
  EXPECT_TRUE(events[1].is<ev::AccountId>());
  EXPECT_TRUE(events[2].is<ev::MapChanged>());
  EXPECT_TRUE(events[3].is<ev::CharacterList>());
  EXPECT_EQ(events[0].generation, session.generation);
  EXPECT_EQ(events[0].source, EventSource::Session);
  EXPECT_EQ(events[1].source, EventSource::LogIn);
  // Attempts count from 1, so the first log-in carries attempt 1 while session events are told
  // apart by their generation.
  EXPECT_EQ(events[1].attempt, 1u);
  EXPECT_TRUE(client.poll_events().empty());
}

TEST(NetClient, EventsOfSupersededSessionsAndAttemptsAreRecognisable) {
  NetClient client;
  auto old_session = client.start_session();
  auto new_session = client.start_session();
  // The replaced session's sink still delivers. Nothing is filtered in the queue, so whoever polls
  // must ask is_current() before acting on an event.
  old_session.events.send(ev::Disconnected{"old"});
  new_session.events.send(ev::Disconnected{"new"});

  EventSink first_login = client.begin_login_attempt(EventSource::LogIn);
  EventSink refresh = client.begin_login_attempt(EventSource::RefreshList);
  EventSink second_login = client.begin_login_attempt(EventSource::LogIn);
  first_login.send(ev::CharacterList{});
  second_login.send(ev::CharacterList{});
  refresh.send(ev::CharacterListRefreshed{});

  const auto events = client.poll_events();
  ASSERT_EQ(events.size(), 5u);
  // Events come in the order of sending, not of beginning: old session, new session, first log-in,
  // second log-in, refresh.
  EXPECT_FALSE(client.is_current(events[0]));
  EXPECT_TRUE(client.is_current(events[1]));
  EXPECT_FALSE(client.is_current(events[2])) << "a later log-in supersedes the first";
  EXPECT_TRUE(client.is_current(events[3]));
  EXPECT_TRUE(client.is_current(events[4])) << "a refresh is not superseded by a log-in";
}

TEST(NetClient, MoveCreatureQueuesAGroundMoveOfTheCreatureItem) {
  NetClient client;
  auto session = client.start_session();
  client.move_creature({100, 100, 7}, {101, 100, 7});
  auto commands = drain(session.commands);
  ASSERT_EQ(commands.size(), 1u);
  const auto& move = std::get<cmd::MoveThing>(commands[0]);
  EXPECT_EQ(move.from, ItemLocation::ground({100, 100, 7}, 0));
  EXPECT_EQ(move.to, ItemLocation::ground({101, 100, 7}, 0));
  // 99 is 0x63, the thing id that the turn messages in dispatch_test.cpp carry in front of a
  // creature id.
  EXPECT_EQ(move.item_id, 99);
  EXPECT_EQ(move.count, 1);
}

TEST(NetClient, MoveInContainerGoesToTheEndSlot) {
  NetClient client;
  auto session = client.start_session();
  client.move_in_container(2, 5, 3031, 4);
  auto commands = drain(session.commands);
  ASSERT_EQ(commands.size(), 1u);
  const auto& move = std::get<cmd::MoveThing>(commands[0]);
  EXPECT_EQ(move.from, ItemLocation::container(2, 5));
  // The item stays in container 2. Slot 254 is not among the arguments (2, 5, 3031, 4); the client
  // supplies it.
  EXPECT_EQ(move.to, ItemLocation::container(2, 254));
}

TEST(NetClient, RequestMethodsBuildTheirCommands) {
  NetClient client;
  auto session = client.start_session();
  client.npc_buy(1, 2, 3, false, true);
  client.look_on_ground({1, 2, 7}, 9, 3);
  client.use_with_on_ground(ItemLocation::inventory(1), 5, {1, 2, 7}, 6, 2);
  client.add_vip("Bo");
  client.set_shared_experience(true);
  auto commands = drain(session.commands);
  ASSERT_EQ(commands.size(), 5u);
  // The two booleans are false and true in that order, so a 1 here shows that flag_b comes from
  // the last one, turned into a number.
  EXPECT_EQ(std::get<cmd::NpcBuy>(commands[0]).flag_b, 1);
  EXPECT_EQ(std::get<cmd::Look>(commands[1]).location, ItemLocation::ground({1, 2, 7}, 3));
  EXPECT_EQ(std::get<cmd::UseWith>(commands[2]).to, ItemLocation::ground({1, 2, 7}, 2));
  EXPECT_EQ(std::get<cmd::AddVip>(commands[3]).name, "Bo");
  EXPECT_TRUE(std::get<cmd::SetSharedExperience>(commands[4]).enabled);
}

TEST(NetEvents, NamesAndNumbersAreFixed) {
  EXPECT_EQ(test::event_name(ev::CharacterList{}), "CharacterList");
  EXPECT_EQ(test::event_name(ev::EnteredWorld{}), "EnteredWorld");
  EXPECT_EQ(test::event_name(ev::VipListChanged{}), "VipListChanged");
  // index() is the position of the alternative in the payload variant. An alternative inserted in
  // front of these moves the numbers, so a new event has to go behind them.
  EXPECT_EQ(NetEventPayload(ev::VipListChanged{}).index(), 74u);
  EXPECT_EQ(test::event_name(ev::TilesDescribed{}), "TilesDescribed");
  EXPECT_EQ(NetEventPayload(ev::TilesDescribed{}).index(), 75u);
  EXPECT_EQ(NetEventPayload(ev::CreaturesUpdated{}).index(), 22u);
  EXPECT_EQ(NetEventPayload(ev::ForgeResult{}).index(), 63u);
}

}  // namespace
}  // namespace kavra::net
