#include "app/screens/character_screen.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

net::CharacterDetails details(std::string vocation, std::uint32_t level) {
  net::CharacterDetails made;
  made.vocation = std::move(vocation);
  made.level = level;
  return made;
}

std::vector<net::CharacterEntry> named(std::vector<std::string> names) {
  std::vector<net::CharacterEntry> list;
  for (std::string& name : names) {
    net::CharacterEntry entry;
    entry.name = std::move(name);
    entry.world = "Zoruvi";
    list.push_back(std::move(entry));
  }
  return list;
}

struct ReplaceCase {
  std::vector<std::string> old_names;
  std::size_t selected;
  std::vector<std::string> new_names;
  std::size_t expected;
};

TEST(ReplaceCharacterList, TheSelectionFollowsTheSelectedNameByteForByte) {
  const ReplaceCase cases[] = {
      {{"Ann", "Bob", "Cid"}, 1, {"Cid", "Ann", "Bob"}, 2},
      {{"Ann", "Bob"}, 1, {"Ann", "bob", "Bob "}, 0},  // no exact match
      {{"Ann", "Bob"}, 1, {"Ann", "Bob", "Bob"}, 1},   // the first match
      {{"Ann", "Bob"}, 7, {"Ann", "Bob"}, 0},          // selection outside the old list
      {{}, 0, {"Ann"}, 0},
      {{"Ann"}, 0, {}, 0},
  };
  for (const ReplaceCase& c : cases) {
    CharacterScreen screen = new_character_screen(named(c.old_names));
    screen.selected = c.selected;
    screen.portraits_dirty = false;
    screen.scroll_to_selected = true;
    replace_character_list(screen, named(c.new_names));
    EXPECT_EQ(screen.selected, c.expected);
    EXPECT_EQ(screen.characters, named(c.new_names));
    EXPECT_TRUE(screen.portraits_dirty);
    EXPECT_TRUE(screen.scroll_to_selected);  // left as it was
  }
}

struct CreatedCase {
  std::vector<std::string> old_names;
  std::size_t selected;
  std::vector<std::string> new_names;
  std::size_t expected;
  bool scrolled;
};

TEST(SelectCreatedCharacter, SelectsTheFirstNewNameAndAlwaysClosesTheForm) {
  const CreatedCase cases[] = {
      {{"Ann", "Bob"}, 0, {"Ann", "Dee", "Bob", "Eve"}, 1, true},
      {{"Ann", "Bob"}, 1, {"Bob", "Ann"}, 0, false},  // all known: follows the old name
      {{}, 0, {"Eve", "Dee"}, 0, true},
      {{"Ann", "Bob"}, 1, {}, 0, false},
  };
  for (const CreatedCase& c : cases) {
    CharacterScreen screen = new_character_screen(named(c.old_names));
    screen.selected = c.selected;
    screen.create_form.emplace();
    screen.create_form->name = "Dee";
    screen.create_form->creating = true;
    select_created_character(screen, named(c.new_names));
    EXPECT_EQ(screen.selected, c.expected);
    EXPECT_EQ(screen.scroll_to_selected, c.scrolled);
    EXPECT_EQ(screen.characters, named(c.new_names));
    EXPECT_FALSE(screen.create_form.has_value());
    EXPECT_TRUE(screen.portraits_dirty);
  }
}

TEST(CharacterScreen, StartsDirtyAndTheRenderedPortraitsCleanIt) {
  CharacterScreen screen = new_character_screen(named({"Ann"}));
  EXPECT_TRUE(screen.portraits_dirty);
  EXPECT_EQ(screen.selected, 0u);
  EXPECT_FALSE(screen.entering || screen.scroll_to_selected || screen.error || screen.create_form);
  set_character_portraits(screen, {{"Ann", ui::IconTexture{.uv = {0.0f, 0.0f, 0.0625f, 0.0625f}}}});
  EXPECT_FALSE(screen.portraits_dirty);
  EXPECT_EQ(screen.portraits.size(), 1u);
}

TEST(CharacterRowDetail, ReadsVocationAndLevelOrTheWorld) {
  const struct {
    std::optional<std::string> vocation;
    std::string expected;
  } cases[] = {
      {"Knight", "Knight level 8"}, {"", "No vocation level 8"}, {"None", "No vocation level 8"},
      {"none", "none level 8"},     {std::nullopt, "Zoruvi"},
  };
  for (const auto& c : cases) {
    net::CharacterEntry entry;
    entry.name = "Ann";
    entry.world = "Zoruvi";
    if (c.vocation) entry.details = details(*c.vocation, 8);
    EXPECT_EQ(character_row_detail(entry), c.expected);
  }
}

TEST(CharacterListHeight, IsTheScreenLessItsFrameWithinLimits) {
  for (const auto& [screen, list] : {std::pair{300.0f, 84.0f}, {200.0f, 80.0f}, {1000.0f, 264.0f}, {400.0f, 184.0f}}) {
    EXPECT_EQ(character_list_height(screen), list) << screen;
  }
}

TEST(MoveCharacterSelection, StopsAtTheEndsAndBothKeysCancel) {
  const struct {
    std::size_t from;
    bool up, down;
    std::size_t to;
    bool scrolled;
  } cases[] = {
      {1, true, true, 1, true},  {0, true, false, 0, false}, {2, false, true, 2, false},
      {1, true, false, 0, true}, {1, false, true, 2, true},  {0, true, true, 1, true},
  };
  for (const auto& c : cases) {
    CharacterScreen screen = new_character_screen(named({"Ann", "Bob", "Cid"}));
    screen.selected = c.from;
    move_character_selection(screen, c.up, c.down);
    EXPECT_EQ(screen.selected, c.to) << c.from << c.up << c.down;
    EXPECT_EQ(screen.scroll_to_selected, c.scrolled) << c.from << c.up << c.down;
  }
  CharacterScreen empty = new_character_screen({});
  move_character_selection(empty, true, true);
  EXPECT_EQ(empty.selected, 0u);
}

}  // namespace
}  // namespace kavra::app
