// The guild window driven through the headless toolkit driver the way a frame runs it: the window
// and its requests sent during the UI pass, the server's guild states taken in after it.
#include "app/cyclopedia/guild_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_helpers.hpp"
#include "tests/app/commerce/trade_sent.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

namespace fx = guild_fixture;
using Bytes = std::vector<std::uint8_t>;

// Each test changes the guild state by hand, by clicks or through a queued server state, then
// checks three things: the widgets drawn, the colours painted and the messages sent. One body runs
// in every driver frame: it draws the window, sends the requests the window returned and then
// takes in the queued states, so an arrived state becomes visible one frame later. The tests share
// the window state, the recording client and the queue through the fixture. Reading the sent
// messages also empties the record, so each check covers what was sent since the previous one.
constexpr ImU32 k_gold = 0xffa0d9e8;
// Packed with red in the lowest byte: this is red 0xd9, green 0x9a, blue 0x7a, the colour of a
// bank balance below the founding cost.
constexpr ImU32 k_short = 0xff7a9ad9;
constexpr ImU32 k_selected_row = 0xff1f3033;

class GuildWindow : public ::testing::Test {
 protected:
  // The order inside the body matters. Requests are drawn and sent before the queue is applied, so
  // a click in this frame acts on the state the player was looking at. The queue is cleared
  // afterwards because its entries have been moved from and must not be applied again.
  void SetUp() override {
    driver.set_body([this] {
      std::vector<GuildAction> requests = show_guild_window(state, {});
      send_guild_requests(net.client(), requests);
      for (ui::GuildInfo& info : arriving) apply_guild_info(state, std::move(info));
      arriving.clear();
    });
  }

  // Opening gets its request from the toggle itself and not from drawing, so that request is sent
  // here, outside the frame body.
  void toggle() {
    std::vector<GuildAction> requests = toggle_guild_window(state);
    send_guild_requests(net.client(), requests);
    driver.frame(2);
  }

  // Opens the window on a state the server sent.
  void open_on(ui::GuildInfo info) {
    // This is a toggle, so the window must be closed beforehand; on an open window the call would
    // close it. The opening request is then read and dropped, so a test's first check of the
    // messages starts from an empty record.
    toggle();
    arrive(std::move(info));
    (void)sent();
  }

  // Two frames are needed: the first still draws the old state and takes in the new one at its
  // end, the second draws the new one.
  void arrive(ui::GuildInfo info) {
    arriving.push_back(std::move(info));
    driver.frame(2);
  }

  Messages sent() { return sent_messages(net); }

  // The click puts the caret in the box found by its hint and the text is added to what it already
  // holds: "Raid at 8" with " sharp  " typed becomes "Raid at 8 sharp  ". A test that wants a
  // fresh value clears the state's string first.
  void type_into(std::string_view hint, std::string_view text) {
    driver.click(hint);
    driver.type_text(text);
    driver.frame();
  }

  // Whether the last frame painted anything in the packed colour inside the widget's rectangle,
  // grown by `margin` points on every side (a negative margin keeps clear of a neighbour's edge).
  bool painted_in(std::string_view label, ImU32 colour, float margin = 1.0f) const {
    // The search goes over raw vertices, so text and fills both count, and clip rectangles are not
    // consulted. Without any draw data the loop does not run and the answer is false.
    const test::WidgetRect box = driver.widget(label);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
        if (v.col == colour && v.pos.x >= box.min.x - margin && v.pos.x <= box.max.x + margin &&
            v.pos.y >= box.min.y - margin && v.pos.y <= box.max.y + margin) {
          return true;
        }
      }
    }
    return false;
  }

  // The top and bottom of everything the last frame painted in the packed colour.
  std::pair<float, float> painted_rows(ImU32 colour) const {
    // The span starts inverted, so a colour that was not painted gives (1e9, -1e9), which cannot
    // equal the edges of a real row.
    std::pair<float, float> span{1e9f, -1e9f};
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
        if (v.col != colour) continue;
        span.first = std::min(span.first, v.pos.y);
        span.second = std::max(span.second, v.pos.y);
      }
    }
    return span;
  }

  // The member rows of the last frame, top to bottom.
  std::vector<std::string> rows() const {
    // The rows come in the order the driver recorded the widgets, without sorting by position. The
    // 7 characters cut off are "member " with its space.
    std::vector<std::string> names;
    for (const test::WidgetRect& w : driver.widgets()) {
      if (w.label.starts_with("member ")) names.push_back(w.label.substr(7));
    }
    return names;
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  GuildWindowState state;
  // States waiting for the end of the next frame's body, which applies them in order and empties
  // the list.
  std::vector<ui::GuildInfo> arriving;
};

// [SECTION] Opening

TEST_F(GuildWindow, TheFirstOpeningLoadsAndEveryOpeningAsksOnce) {
  // A closed window draws nothing, so the loading text must be absent before the first toggle.
  driver.frame();
  EXPECT_FALSE(driver.has_widget("Loading..."));
  toggle();
  EXPECT_TRUE(driver.has_widget("Loading..."));
  EXPECT_TRUE(driver.has_widget("Found a guild or join one"));
  EXPECT_EQ(sent(), (Messages{{0xF9, 0x00}}));
  // Further frames of an open window must not repeat the request.
  driver.frame(3);
  EXPECT_TRUE(sent().empty());

  // The title bar's close button closes without a request; the next opening asks again and shows
  // the last state until the answer comes.
  arrive(fx::guild(1, fx::five_members()));
  driver.click("x");
  EXPECT_FALSE(state.open);
  EXPECT_FALSE(driver.has_widget("Oakshield"));
  EXPECT_TRUE(sent().empty());
  toggle();
  EXPECT_EQ(sent(), (Messages{{0xF9, 0x00}}));
  EXPECT_TRUE(driver.has_widget("Oakshield"));
  EXPECT_FALSE(driver.has_widget("Loading..."));
}

// [SECTION] Outside a guild

TEST_F(GuildWindow, FoundingNeedsTheCostAndAThreeLetterName) {
  // One gold below the cost, the boundary case: the balance is painted in the warning colour and
  // the button does nothing even with a valid name.
  open_on(fx::outside(999, 1000));
  EXPECT_TRUE(driver.has_widget("Needs level 8; costs 1,000 gold from your bank."));
  EXPECT_TRUE(painted_in("Your bank: 999 gold.", k_short));
  state.found_name = "Oakshield";
  driver.click("Found guild");
  EXPECT_TRUE(sent().empty());

  arrive(fx::outside(1000, 1000));
  EXPECT_FALSE(painted_in("Your bank: 1,000 gold.", k_short));
  // Length is judged after trimming: " ab " has four characters but two letters, so it is refused
  // like "ab".
  for (const char* name : {"ab", " ab "}) {
    state.found_name = name;
    driver.click("Found guild");
    EXPECT_TRUE(sent().empty()) << '"' << name << '"';
  }
  state.found_name = "abc";
  driver.click("Found guild");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x01, "abc")}));

  // Founding leaves the name in its box, so the "abc" sent before has to be cleared or the typed
  // text would be appended to it.
  state.found_name.clear();
  type_into("Guild name (3 to 20 letters)", "  Oak Grove ");
  driver.click("Found guild");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x01, "Oak Grove")}));
  // The request carries the trimmed name while the box keeps the spaces as typed.
  EXPECT_EQ(state.found_name, "  Oak Grove ");
}

TEST_F(GuildWindow, InvitationsAreAnsweredOnTheFirstClick) {
  open_on(fx::outside(0, 1000));
  EXPECT_TRUE(driver.has_widget("No invitations."));
  // Each invitation is a guild id, a name and a member count. The id forms the button labels and
  // goes into the answer, and the counts 1 and 0 check the singular and plural texts.
  arrive(fx::outside(0, 1000, {{7, "Oakshield", 1}, {9, "Ironroot", 0}}));
  EXPECT_TRUE(driver.has_widget("1 member"));
  EXPECT_TRUE(driver.has_widget("0 members"));
  EXPECT_FALSE(driver.has_widget("No invitations."));
  driver.click("Join 7");
  EXPECT_EQ(sent(), (Messages{fx::id_request(0x04, 7)}));
  driver.click("Decline 9");
  EXPECT_EQ(sent(), (Messages{fx::id_request(0x05, 9)}));
}

// [SECTION] Rights by rank

TEST_F(GuildWindow, AMemberReadsTheMessageAndManagesNothing) {
  // Rank 1 with an empty message and one pending invitation: the name "Fenn" is listed, but
  // without a button to revoke it.
  open_on(fx::guild(1, fx::five_members(), "", {"Fenn"}));
  EXPECT_TRUE(driver.has_widget("No message of the day."));
  EXPECT_FALSE(driver.has_widget("Message of the day (shown in the guild channel)"));
  EXPECT_TRUE(driver.has_widget("Only the leader and vice-leaders invite."));
  EXPECT_FALSE(driver.has_widget("Character name"));
  EXPECT_TRUE(driver.has_widget("Fenn"));
  EXPECT_FALSE(driver.has_widget("Revoke Fenn"));
  EXPECT_TRUE(driver.has_widget("Leave guild"));
  EXPECT_FALSE(driver.has_widget("To leave, make someone else leader first."));
  EXPECT_TRUE(driver.has_widget("You are Recruit. Founded Jan 1, 1970."));

  // The four buttons are drawn for a selected member even when the player lacks the right to use
  // them, so they can be clicked here. An enabled "Kick" would send nothing on its first click and
  // just arm, which is why the armed state is checked as well as the messages.
  driver.click("member arel");
  for (const char* button : {"Promote", "Demote", "Make leader", "Kick"}) driver.click(button);
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(state.armed);

  arrive(fx::guild(1, fx::five_members(), "Raid at 8"));
  EXPECT_TRUE(painted_in("Raid at 8", k_gold));
}

TEST_F(GuildWindow, TheManagementButtonsFollowTheRightsTable) {
  struct Case {
    std::uint8_t own;
    const char* member;
    std::vector<std::string> enabled;
  };
  // Rank 3 is the leader, 2 a vice-leader and 1 a member. A vice-leader may kick Cato but has no
  // button for ezra or the leader Dara. The leader promotes Cato, who is below vice-leader, and
  // demotes Bryn, who already is one.
  const std::vector<Case> cases = {
      {2, "Cato", {"Kick"}},
      {2, "ezra", {}},
      {2, "Dara", {}},
      {3, "Cato", {"Promote", "Make leader", "Kick"}},
      {3, "Bryn", {"Demote", "Make leader", "Kick"}},
  };
  for (const Case& c : cases) {
    // A fresh state closes the window, so the toggle in open_on opens it again; it also drops the
    // previous case's selection and armed action.
    state = GuildWindowState{};
    open_on(fx::guild(c.own, fx::five_members()));
    driver.click(std::string("member ") + c.member);
    std::vector<std::string> enabled;
    for (const char* button : {"Promote", "Demote", "Make leader", "Kick"}) {
      driver.click(button);
      // A button counts as enabled if its click sent a message, as "Promote" does, or armed a
      // confirmation, as "Kick" does.
      if (!sent().empty() || state.armed) enabled.emplace_back(button);
      // Without this an action armed by one button would make the next one look enabled too: for
      // Bryn, "Make leader" arms just before "Kick" is tried.
      state.armed.reset();
    }
    EXPECT_EQ(enabled, c.enabled) << "rank " << int(c.own) << " on " << c.member;
  }
  // These read the window as the last case left it, so that case has to be one of the leader's.
  EXPECT_TRUE(driver.has_widget("Disband guild"));
  EXPECT_TRUE(driver.has_widget("To leave, make someone else leader first."));
}

// [SECTION] Confirmation

TEST_F(GuildWindow, KickIsConfirmedOnTheSameMemberOnly) {
  open_on(fx::guild(3, fx::five_members()));
  driver.click("member Cato");
  driver.click("Kick");
  // The first click sends nothing and relabels the same button; the second sends the request and
  // restores the label.
  EXPECT_TRUE(driver.has_widget("Confirm?"));
  EXPECT_FALSE(driver.has_widget("Kick"));
  EXPECT_TRUE(sent().empty());
  driver.click("Confirm?");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x07, "Cato")}));
  EXPECT_TRUE(driver.has_widget("Kick"));

  // Armed for Cato, then arel is selected: arel's button reads "Kick" and arms for arel.
  driver.click("Kick");
  // Selecting another member must not carry the confirmation over, or the next click would kick
  // arel without being asked about.
  driver.click("member arel");
  EXPECT_TRUE(driver.has_widget("Kick"));
  driver.click("Kick");
  EXPECT_TRUE(sent().empty());
  driver.click("Confirm?");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x07, "arel")}));

  // A guild state between the two clicks disarms.
  driver.click("Make leader");
  EXPECT_TRUE(driver.has_widget("Confirm?"));
  // The same guild again, unchanged, is enough to disarm. The selection of arel survives it, as
  // the request at the end shows.
  arrive(fx::guild(3, fx::five_members()));
  EXPECT_TRUE(driver.has_widget("Make leader"));
  driver.click("Make leader");
  EXPECT_TRUE(sent().empty());
  driver.click("Confirm?");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x0A, "arel")}));
}

TEST_F(GuildWindow, LeavingIsConfirmedAndTheOtherActionsGoAtOnce) {
  open_on(fx::guild(1, fx::five_members()));
  driver.click("Leave guild");
  EXPECT_TRUE(sent().empty());
  driver.click("Click again to confirm");
  // Leaving and disbanding act on the player's own guild, so their requests are just two bytes,
  // without a name.
  EXPECT_EQ(sent(), (Messages{{0xF9, 0x06}}));
  EXPECT_TRUE(driver.has_widget("Leave guild"));

  arrive(fx::guild(3, fx::five_members(), "", {"Fenn"}));
  driver.click("member Cato");
  driver.click("Promote");
  driver.click("Revoke Fenn");
  state.invite_name = "Gale";
  driver.click("Invite");
  state.motd_draft = "Hi";
  driver.click("Save");
  // Nothing read the record between the clicks, so all four messages are compared at once, in
  // click order. Each came from a single click.
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x08, "Cato"), fx::text_request(0x03, "Fenn"),
                              fx::text_request(0x02, "Gale"), fx::text_request(0x0B, "Hi")}));
  arrive(fx::guild(3, fx::five_members()));
  driver.click("member Bryn");
  driver.click("Demote");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x09, "Bryn")}));
  EXPECT_FALSE(state.armed);
  driver.click("Disband guild");
  driver.click("Click again to confirm");
  EXPECT_EQ(sent(), (Messages{{0xF9, 0x0C}}));
}

// [SECTION] Message of the day and invitations

TEST_F(GuildWindow, SaveKeepsTheBoxUntilTheServerEchoesTheMessage) {
  open_on(fx::guild(2, fx::five_members(), "Raid at 8"));
  // The draft was filled from the server's message, so nothing differs and there is nothing to
  // save.
  driver.click("Save");
  EXPECT_TRUE(sent().empty());
  type_into("Message of the day (shown in the guild channel)", " sharp  ");
  EXPECT_EQ(state.motd_draft, "Raid at 8 sharp  ");
  driver.click("Save");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x0B, "Raid at 8 sharp")}));
  // The request is trimmed but the draft keeps its trailing spaces; the box is replaced when the
  // server's changed message arrives, not when Save is clicked.
  EXPECT_EQ(state.motd_draft, "Raid at 8 sharp  ");

  arrive(fx::guild(2, fx::five_members(), "Raid at 8 sharp"));
  EXPECT_EQ(state.motd_draft, "Raid at 8 sharp");
  driver.click("Save");
  EXPECT_TRUE(sent().empty());

  // An unsaved edit survives a state whose message did not change.
  type_into("Message of the day (shown in the guild channel)", "!");
  // The arriving message equals the one already held, so the draft with its added "!" is left
  // alone. Refilling the box on every state would wipe what the player is typing.
  arrive(fx::guild(2, fx::five_members(), "Raid at 8 sharp"));
  EXPECT_EQ(state.motd_draft, "Raid at 8 sharp!");
}

TEST_F(GuildWindow, InviteSendsTheTrimmedNameAndEmptiesTheBox) {
  open_on(fx::guild(2, fx::five_members()));
  EXPECT_TRUE(driver.has_widget("No pending invitations."));
  // An empty name sends nothing.
  driver.click("Invite");
  EXPECT_TRUE(sent().empty());
  type_into("Character name", "  Gale ");
  driver.click("Invite");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x02, "Gale")}));
  EXPECT_EQ(state.invite_name, "");
}

TEST_F(GuildWindow, SixPendingInvitationsAreListedAndTheRestCounted) {
  // Seven names against a list of six: P1 to P6 get a row and a revoke button each, and the
  // remainder 7 - 6 = 1 becomes the count line.
  open_on(fx::guild(2, fx::five_members(), "", {"P1", "P2", "P3", "P4", "P5", "P6", "P7"}));
  for (const char* name : {"P1", "P2", "P3", "P4", "P5", "P6"}) {
    EXPECT_TRUE(driver.has_widget(name)) << name;
    EXPECT_TRUE(driver.has_widget(std::string("Revoke ") + name)) << name;
  }
  EXPECT_FALSE(driver.has_widget("P7"));
  EXPECT_TRUE(driver.has_widget("and 1 more"));
  driver.click("Revoke P6");
  EXPECT_EQ(sent(), (Messages{fx::text_request(0x03, "P6")}));
}

// [SECTION] Texts

TEST_F(GuildWindow, TheHeaderCountsMembersAndNamesThePlayersRank) {
  ui::InGuild guild = fx::guild(2, {fx::member("Cato", 1, 5, true), fx::member("Dara", 3, 9, false)});
  // Seconds since the start of 1970: 86400 is exactly one day, hence Jan 2 in the header.
  guild.founded = 86400;
  open_on(guild);
  EXPECT_TRUE(driver.has_widget("Oakshield"));
  EXPECT_TRUE(driver.has_widget("You are a Vice-Leader. Founded Jan 2, 1970."));
  const test::WidgetRect members = driver.widget("Members:");
  const test::WidgetRect online = driver.widget("Online:");
  EXPECT_LT(members.max.x, online.min.x);
  // "Members:" 2, then "Online:" 1, on the title bar beside its close button.
  EXPECT_NEAR(members.centre().y, driver.widget("x").centre().y, 1.0f);
  EXPECT_LT(online.max.x, driver.widget("x").min.x);
  // Ties a number to its key by position, because "1" or "2" alone could be drawn elsewhere: the
  // number must start to the right of the key and less than 10 points from its end.
  const auto right_of = [&](const test::WidgetRect& key, const char* value) {
    const test::WidgetRect box = driver.widget(value);
    return box.min.x > key.max.x && box.min.x < key.max.x + 10;
  };
  EXPECT_TRUE(right_of(members, "2"));
  EXPECT_TRUE(right_of(online, "1"));
}

TEST_F(GuildWindow, ASelectedMemberWhoLeftIsDeselected) {
  open_on(fx::guild(3, fx::five_members()));
  EXPECT_TRUE(driver.has_widget("Select a member in the list."));
  driver.click("member Cato");
  EXPECT_EQ(state.selected_member, "Cato");
  EXPECT_FALSE(driver.has_widget("Select a member in the list."));
  std::vector<ui::GuildMember> without = fx::five_members();
  // Removes Cato, whom the test expects to find first in the fixture's list.
  without.erase(without.begin());
  arrive(fx::guild(3, without));
  EXPECT_FALSE(state.selected_member);
  EXPECT_TRUE(driver.has_widget("Select a member in the list."));
}

// [SECTION] Member table

TEST_F(GuildWindow, TheHeaderSortsAndTheSelectionFollowsItsMember) {
  open_on(fx::guild(3, fx::five_members()));
  // The default order is rank from the top down, with ties by name ignoring case: Bryn before
  // ezra, arel before Cato.
  EXPECT_EQ(rows(), (std::vector<std::string>{"Dara", "Bryn", "ezra", "arel", "Cato"}));
  EXPECT_TRUE(driver.has_widget("RANK v"));
  driver.click("member Cato");

  struct Step {
    const char* click;
    const char* marked;
    std::vector<std::string> order;
  };
  // The steps build on each other, since a click looks for the header's current text. A new column
  // starts with "v", and clicking it again turns the order round and the mark to "^". For levels
  // "v" is highest first, for names it is a to z.
  const std::vector<Step> steps = {
      {"LEVEL", "LEVEL v", {"Dara", "Bryn", "Cato", "arel", "ezra"}},
      {"LEVEL v", "LEVEL ^", {"ezra", "arel", "Cato", "Bryn", "Dara"}},
      {"NAME", "NAME v", {"arel", "Bryn", "Cato", "Dara", "ezra"}},
      {"STATUS", "STATUS v", {"Bryn", "Cato", "arel", "Dara", "ezra"}},
      {"VOCATION", "VOCATION v", {"arel", "Cato", "ezra", "Bryn", "Dara"}},
  };
  for (const Step& step : steps) {
    driver.click(step.click);
    EXPECT_TRUE(driver.has_widget(step.marked)) << step.click;
    EXPECT_FALSE(driver.has_widget("RANK v")) << step.click;
    EXPECT_EQ(rows(), step.order) << step.click;
    // The selection's fill covers Cato's row and nothing else.
    const test::WidgetRect cato = driver.widget("member Cato");
    // A second filled row would widen the span, so equality with Cato's top and bottom proves that
    // no other row is filled.
    EXPECT_EQ(painted_rows(k_selected_row), std::make_pair(cato.min.y, cato.max.y)) << step.click;
    // The leader's name in gold, whatever the order; nobody else's.
    EXPECT_TRUE(painted_in("member Dara", k_gold, -1)) << step.click;
    EXPECT_FALSE(painted_in("member Bryn", k_gold, -1)) << step.click;
  }
  // The order survives a new guild state and closing the window.
  arrive(fx::guild(3, fx::five_members()));
  driver.click("x");
  toggle();
  EXPECT_TRUE(driver.has_widget("VOCATION v"));
}

TEST_F(GuildWindow, ANewMemberListIsShownInTheTablesOrder) {
  open_on(fx::guild(3, fx::five_members()));
  driver.click("LEVEL");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Dara", "Bryn", "Cato", "arel", "ezra"}));
  // As many members as before, listed in another order and with other levels: the rows follow them.
  arrive(fx::guild(
      3, {fx::member("ezra", 2, 90, false), fx::member("Dara", 3, 80, false), fx::member("arel", 1, 70, false),
          fx::member("Cato", 1, 50, true), fx::member("Finn", 1, 60, true)}));
  // By the new levels: ezra 90, Dara 80, arel 70, Finn 60, Cato 50. The count is still five, so an
  // order kept until the number of members changes would show the wrong rows here.
  EXPECT_EQ(rows(), (std::vector<std::string>{"ezra", "Dara", "arel", "Finn", "Cato"}));
  driver.click("LEVEL v");
  EXPECT_EQ(rows(), (std::vector<std::string>{"Cato", "Finn", "arel", "Dara", "ezra"}));
}

TEST_F(GuildWindow, NamesEqualButForCaseKeepTheServersOrderAndAPrefixComesFirst) {
  // Ranks and levels are all equal, so names alone decide. "ann" and "Ann" tie when case is
  // ignored and stay as the server listed them, with "Anna" after both although it was sent
  // between them.
  open_on(fx::guild(1, {fx::member("ann", 1, 1, false), fx::member("Anna", 1, 1, false), fx::member("Ann", 1, 1, false),
                        fx::member("an", 1, 1, false)}));
  driver.click("NAME");
  EXPECT_EQ(rows(), (std::vector<std::string>{"an", "ann", "Ann", "Anna"}));
}

}  // namespace
}  // namespace kavra::app
