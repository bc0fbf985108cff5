// The VIP list, its "Add VIP" and icon dialogs and the ignore list: the orders, what the windows
// show, and what the game-view layer does with their answers.
#include "app/windows/vip_list.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/keyed_tables.hpp"
#include "app/hud/chat_model.hpp"
#include "app/windows/ignore_list.hpp"
#include "app/windows/vip_list_app.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Follows the VIP data from sorting, through the window bodies, to the act_on functions that turn
// a body's outputs into changed state and network commands. VipWindow stops at the outputs and
// collects them, the VipAnswers tests start from hand-made outputs, and the add and icon dialogs
// run both halves in one frame. Those dialogs are open while an optional holds a value; acting on
// the answer clears it. Names sort without regard to case, but an icon belongs to the exact
// spelling of a name.
std::vector<std::string> names(const std::vector<net::VipEntry>& entries) {
  std::vector<std::string> out;
  for (const net::VipEntry& e : entries) out.push_back(e.name);
  return out;
}

// The ids 1 to 10 are made-up handles with no texture behind them, usable as long as nothing draws
// them on a real renderer.
std::vector<ui::IconTexture> ten_icons() {
  std::vector<ui::IconTexture> icons;
  for (std::uintptr_t i = 1; i <= 10; ++i) icons.push_back({reinterpret_cast<ImTextureID>(i)});
  return icons;
}

TEST(VipOrder, TypeStatusAndName) {
  const std::vector<net::VipEntry> entries{
      {1, "Bob", false}, {2, "amy", true}, {3, "Cid", true}, {4, "Dan", false}, {5, "eve", false}};
  const VipIconTable icons{{"Dan", 2}, {"Cid", 7}, {"eve", 2}, {"bob", 9}};
  struct Case {
    VipSort sort;
    std::vector<std::string> order;
  };
  // In byte order "Bob" would come before "amy"; here case is ignored. Status puts the online amy
  // and Cid first, and each group is ordered by name.
  const Case cases[] = {
      // Icon 7, then the two with icon 2 by name, then those without ("bob" is another name).
      {VipSort::Type, {"Cid", "Dan", "eve", "amy", "Bob"}},
      {VipSort::Status, {"amy", "Cid", "Bob", "Dan", "eve"}},
      {VipSort::Name, {"amy", "Bob", "Cid", "Dan", "eve"}},
  };
  for (const Case& c : cases) {
    // Each case sorts a fresh copy, so no order benefits from the one before it.
    std::vector<net::VipEntry> sorted = entries;
    sort_vips(sorted, c.sort, icons);
    EXPECT_EQ(names(sorted), c.order) << static_cast<int>(c.sort);
  }
  // Without icons, sorting by type falls back to the name alone: Cid is online and still stays
  // behind the offline Bob.
  std::vector<net::VipEntry> no_icons = entries;
  sort_vips(no_icons, VipSort::Type, {});
  EXPECT_EQ(names(no_icons), (std::vector<std::string>{"amy", "Bob", "Cid", "Dan", "eve"}));
}

class VipWindow : public ::testing::Test {
 protected:
  VipWindow() {
    driver.set_body([this] {
      out = {};
      // The inputs refer to the fixture's members, which is how a menu click inside the body
      // changes sort and hide_offline although the struct itself is const.
      const VipListInputs in{opacity, hide_offline, sort, entries, icons, images, nullptr};
      ImGui::SetNextWindowPos(ImVec2(10, 10));
      ImGui::SetNextWindowSize(ImVec2(220, 300));
      ImGui::Begin("vip", nullptr, ImGuiWindowFlags_NoTitleBar);
      vip_list_window_body(in, out);
      ImGui::End();
      // Keeps just the frames that carry one of these orders, so the size of seen counts orders,
      // not frames. A close is not recorded here.
      if (out.message_to || out.remove_vip || out.add_vip || out.edit_icon || out.open_ignore_list) seen.push_back(out);
    });
  }

  // Moving, pressing and releasing each get their own frame, so the window sees the pointer over
  // the widget before button 1 goes down. The two frames at the end let the menu appear before a
  // test looks up its entries.
  void right_click(std::string_view label) {
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    driver.pointer_down(1);
    driver.frame();
    driver.pointer_up(1);
    driver.frame(2);
  }

  test::UiDriver driver;
  float opacity = 1.0f;
  bool hide_offline = false;
  VipSort sort = VipSort::Status;
  std::vector<net::VipEntry> entries{{21, "Ann", true}, {22, "Bo", false}};
  // "bo" differs from the entry "Bo" in case, so that row must show no icon.
  VipIconTable icons{{"Ann", 3}, {"bo", 5}};
  std::vector<ui::IconTexture> images = ten_icons();
  VipListOutputs out;
  std::vector<VipListOutputs> seen;
};

TEST_F(VipWindow, RowsIconsByExactNameAndTheEmptyAndHiddenCases) {
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("vip_row Ann"));
  EXPECT_TRUE(driver.has_widget("vip_row Bo"));
  EXPECT_TRUE(driver.has_widget("vip_icon 3 Ann"));
  EXPECT_FALSE(driver.has_widget("vip_icon 5 Bo"));
  EXPECT_FALSE(driver.has_widget("No VIPs"));

  // Bo is offline and therefore hidden, but the list is not empty: "No VIPs" depends on the
  // entries, not on the rows drawn.
  entries = {{22, "Bo", false}};
  hide_offline = true;
  driver.frame();
  EXPECT_FALSE(driver.has_widget("vip_row Bo"));
  EXPECT_FALSE(driver.has_widget("No VIPs"));
  entries.clear();
  driver.frame();
  EXPECT_TRUE(driver.has_widget("No VIPs"));
}

TEST_F(VipWindow, DoubleClickAndMessageToBothAskForThePrivateTab) {
  driver.frame(2);
  const ImVec2 at = driver.widget("vip_row Bo").centre();
  driver.move_pointer(at.x, at.y);
  driver.frame();
  // Press and release fall in separate frames at the same spot, so they register as two clicks.
  // The first one alone must report nothing, hence the single entry in seen.
  for (int i = 0; i < 2; ++i) {
    driver.pointer_down();
    driver.frame();
    driver.pointer_up();
    driver.frame();
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message_to, "Bo");

  seen.clear();
  right_click("vip_row Bo");
  ASSERT_TRUE(driver.has_widget("Message to Bo"));
  driver.click("Message to Bo");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message_to, "Bo");
}

TEST_F(VipWindow, TheMenusSortHideAddAndRemove) {
  driver.frame(2);
  right_click("vip_list_bg");
  ASSERT_TRUE(driver.has_widget("Sort by type"));
  EXPECT_FALSE(driver.has_widget("Copy Name"));
  driver.click("Sort by type");
  EXPECT_EQ(sort, VipSort::Type);
  // Choosing an entry closed the menu, so it is opened again for each choice. Sorting and hiding
  // change the members directly and add nothing to seen.
  right_click("vip_list_bg");
  driver.click("Hide offline VIPs");
  EXPECT_TRUE(hide_offline);
  right_click("vip_list_bg");
  driver.click("Add new VIP");
  // Offline VIPs are hidden by now; Ann is online, so her row can still be clicked.
  right_click("vip_row Ann");
  driver.click("Remove Ann");
  driver.click("Ignored...");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].add_vip);
  EXPECT_EQ(seen[1].remove_vip, 21u);
  EXPECT_TRUE(seen[2].open_ignore_list);
}

VipListOutputs removing(std::uint32_t id) {
  VipListOutputs out;
  out.remove_vip = id;
  return out;
}

TEST(VipAnswers, RemoveDropsTheEntryLocallyAndKeepsTheOrder) {
  test::RecordingNetClient net;
  std::vector<net::VipEntry> entries{{1, "A", true}, {2, "B", true}, {3, "C", false}};
  VipListState state;
  const VipIconTable icons{{"B", 4}};
  bool vip_open = true;
  bool ignore_open = false;
  VipListTargets targets{entries, state, icons, vip_open, ignore_open};
  act_on_vip_list(removing(2), targets, net.client());
  EXPECT_EQ(names(entries), (std::vector<std::string>{"A", "C"}));
  // An id that is not in the list leaves the entries alone, yet the command is still sent.
  act_on_vip_list(removing(99), targets, net.client());
  EXPECT_EQ(entries.size(), 2u);
  const std::vector<net::ClientCommand> sent = net.take_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<net::cmd::RemoveVip>(sent[0]).creature_id, 2u);
  EXPECT_EQ(std::get<net::cmd::RemoveVip>(sent[1]).creature_id, 99u);

  // One set of outputs may carry several orders, and all of them are carried out. The editor
  // starts from the icon table's 4 for "B", even though the entry itself was removed above.
  VipListOutputs many;
  many.closed = many.open_ignore_list = many.add_vip = true;
  many.edit_icon = "B";
  act_on_vip_list(many, targets, net.client());
  EXPECT_FALSE(vip_open);
  EXPECT_TRUE(ignore_open);
  EXPECT_EQ(state.add_vip_name, "");
  EXPECT_EQ(state.icon_edit, (VipIconEdit{"B", 4}));
}

TEST(VipAnswers, MessageToOpensThePrivateTab) {
  test::RecordingNetClient net;
  std::vector<net::VipEntry> entries;
  VipListState state;
  bool vip_open = true;
  bool ignore_open = false;
  ui::ChatState chat;
  ui::HudWindow chat_window;
  // The two chat pointers come last and are needed for a message; the removal test leaves them
  // out.
  VipListTargets targets{entries, state, {}, vip_open, ignore_open, &chat, &chat_window};
  VipListOutputs message;
  message.message_to = "Zed";
  act_on_vip_list(message, targets, net.client());
  ASSERT_EQ(chat.tabs.size(), 1u);
  EXPECT_EQ(chat.tabs[0].name, "Zed");
  EXPECT_EQ(chat.selected_tab, ui::kFirstOwnTab);
  EXPECT_TRUE(chat_window.open);
}

class AddVipWindow : public ::testing::Test {
 protected:
  AddVipWindow() {
    driver.set_body([this] {
      if (!name) return;
      AddVipOutputs out;
      ImGui::Begin("Add VIP###add_vip_window");
      add_vip_window_body(*name, out);
      ImGui::End();
      // Must come after the body: it may clear name, which the body edits through a reference.
      // From the next frame on, the early return above keeps the closed dialog from being drawn.
      act_on_add_vip(out, ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)), false, name, net.client());
    });
  }
  test::UiDriver driver;
  test::RecordingNetClient net;
  std::optional<std::string> name = std::string();
};

TEST_F(AddVipWindow, EnterSubmitsTheTrimmedNameAndBlankNamesSendNothing) {
  driver.frame(2);
  driver.click("add_vip_name");
  driver.type_text("  Zed  ");
  driver.frame();
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  EXPECT_FALSE(name.has_value());
  const std::vector<net::ClientCommand> sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<net::cmd::AddVip>(sent[0]).name, "Zed");

  // Giving name a value opens the dialog again, and a frame has to draw it before "Ok" can be
  // clicked. A blank name closes it without a command.
  name = "   ";
  driver.frame();
  driver.click("Ok");
  EXPECT_FALSE(name.has_value());
  EXPECT_TRUE(net.take_sent().empty());
}

TEST_F(AddVipWindow, TheFieldTakesThirtyCharacters) {
  driver.frame(2);
  driver.click("add_vip_name");
  // Of the 40 characters typed the field keeps the first 30 and drops the rest.
  driver.type_text(std::string(40, 'x'));
  driver.frame(2);
  ASSERT_TRUE(name.has_value());
  EXPECT_EQ(name->size(), 30u);
  driver.click("Cancel");
  EXPECT_FALSE(name.has_value());
  EXPECT_TRUE(net.take_sent().empty());
}

// Reads in binary so that line ends are compared byte for byte; a file that cannot be opened gives
// an empty string.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VipIconEditor, AChoiceIsStoredAndSavedAndZeroRemovesTheEntry) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  const std::filesystem::path file = dir.path() / "vip_icons.cfg";
  // Set before anything saves or loads, so that the icons go to the temporary folder and not to
  // the player's own file.
  env.set("KAVRA_VIP_ICON_FILE", file.string());
  test::UiDriver driver;
  const std::vector<ui::IconTexture> images = ten_icons();
  std::optional<VipIconEdit> edit = VipIconEdit{"Ann", 3};
  VipIconTable icons{{"Ann", 3}, {"Bob", 2}};
  driver.set_body([&] {
    if (!edit) return;
    VipIconOutputs out;
    ImGui::Begin("Edit###edit_vip_icon_window");
    edit_vip_icon_window_body(images, edit->icon, out);
    ImGui::End();
    // Stores the choice, saves the file and clears edit, so it runs after the body has finished
    // reading edit->icon.
    act_on_vip_icon_edit(out, false, false, edit, icons);
  });
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("vip_icon_choice 3 selected"));
  driver.click("vip_icon_choice 0");
  EXPECT_FALSE(edit.has_value());
  EXPECT_EQ(icons, (VipIconTable{{"Bob", 2}}));
  EXPECT_EQ(file_text(file), "Bob=2\n");

  // A name holding "=" is saved and comes back at the next start with its icon; a name with a
  // control character keeps its icon for the session only.
  edit = VipIconEdit{"a=b=", 0};
  driver.frame();
  driver.click("vip_icon_choice 10");
  edit = VipIconEdit{"tab\there", 0};
  driver.frame();
  driver.click("vip_icon_choice 4");
  EXPECT_EQ(icons, (VipIconTable{{"Bob", 2}, {"a=b=", 10}, {"tab\there", 4}}));
  EXPECT_EQ(load_vip_icons(), (VipIconTable{{"Bob", 2}, {"a=b=", 10}}));

  edit = VipIconEdit{"Bob", 2};
  driver.frame();
  driver.click("Cancel");
  EXPECT_FALSE(edit.has_value());
  EXPECT_EQ(icons, (VipIconTable{{"Bob", 2}, {"a=b=", 10}, {"tab\there", 4}}));
}

TEST(VipIconFile, NamesWithControlCharactersStayOutOfIt) {
  // A line of the file is name=icon, so a line break inside a name would split it. Control
  // characters, 0x7F included, keep an entry out; "=" and the UTF-8 bytes above 0x7F do not.
  const VipIconTable table{{"Ann", 1},       {"a=b", 2},        {"new\nline", 3},
                           {"tab\there", 4}, {"Zo\xC3\xAB", 5}, {"del\x7F", 6}};
  EXPECT_EQ(vip_icons_to_save(table), (VipIconTable{{"Ann", 1}, {"a=b", 2}, {"Zo\xC3\xAB", 5}}));
}

TEST(IgnoreWindow, ListsInByteOrderAndRemovesExactlyTheClickedName) {
  test::UiDriver driver;
  ui::ChatState chat;
  float opacity = 1.0f;
  driver.set_body([&] {
    IgnoreListOutputs out;
    // The body draws from a copy of the names, and the removal waits until the window has ended,
    // so the list does not change while it is drawn.
    const std::vector<std::string> ignored = hud::ignored_names(chat);
    ImGui::SetNextWindowSize(ImVec2(220, 300));
    ImGui::Begin("ignore", nullptr, ImGuiWindowFlags_NoTitleBar);
    ignore_list_window_body(opacity, ignored, out);
    ImGui::End();
    if (out.remove) hud::unignore(chat, *out.remove);
  });
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("No ignored players"));

  // Capitals come before small letters in byte order, so "Zed" stands ahead of "bob", unlike in
  // the VIP list.
  for (const char* name : {"bob", "Zed", "Bobby", "Amy"}) hud::ignore(chat, name);
  driver.frame();
  std::vector<std::string> shown;
  for (const test::WidgetRect& w : driver.widgets()) {
    // Cuts the 8 characters of "ignored " and leaves the name; the widgets come in the order they
    // were drawn.
    if (w.label.starts_with("ignored ")) shown.push_back(w.label.substr(8));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Amy", "Bobby", "Zed", "bob"}));

  driver.click("Remove Bobby");
  EXPECT_EQ(hud::ignored_names(chat), (std::vector<std::string>{"Amy", "Zed", "bob"}));
  const std::size_t before = chat.local_lines.size();
  // The line is added because Bobby is no longer ignored, while "bob" stays on the list.
  hud::push_speech(chat, "Bobby", "hello again", net::SpeakType::Say);
  EXPECT_EQ(chat.local_lines.size(), before + 1);
}

}  // namespace
}  // namespace kavra::app
