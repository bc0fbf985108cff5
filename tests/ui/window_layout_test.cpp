#include "ui/window_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kavra::ui {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool has_line(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(WindowLayoutFile, DefaultsWriteFortyTwoLines) {
  const std::string text = write_window_layout(WindowLayout{});
  const auto lines = lines_of(text);
  ASSERT_EQ(lines.size(), 42u);
  EXPECT_EQ(lines.front(), "stats.open=true");
  EXPECT_EQ(lines[1], "stats.opacity=1");
  EXPECT_EQ(lines.back(), "quest_tracker.quests=");
  for (std::string_view expected :
       {"skills.hidden=", "skills.open=false", "game.open=true", "ui.scale=100", "ui.creature_info=2", "ui.fps_limit=0",
        "battle.sort=none,asc", "battle.skull=any", "battle.vocations=none,sorcerer,druid,paladin,knight",
        "tracker.creatures=", "tracker.task=false"}) {
    EXPECT_TRUE(has_line(lines, expected)) << expected;
  }
  EXPECT_EQ(text.find("screen.size="), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(WindowLayoutFile, EmptyTextAndTheDefaultTextReadAsTheDefaults) {
  EXPECT_EQ(parse_window_layout(""), WindowLayout{});
  EXPECT_EQ(parse_window_layout(write_window_layout(WindowLayout{})), WindowLayout{});
}

WindowLayout populated_layout() {
  WindowLayout l;
  l.stats.pos = Vec2f{12.5f, -20.0f};
  l.stats.size = Vec2f{300.0f, 0.1f};
  l.stats.opacity = 0.75f;
  l.inventory.open = false;
  l.skills.open = true;
  l.skills.pos = Vec2f{1e20f, 3.0f};
  l.minimap.size = Vec2f{180.0f, 180.0f};
  l.game.pos = Vec2f{0.0f, 0.0f};
  l.game.size = Vec2f{1024.5f, 768.25f};
  l.battle.open = true;
  l.battle.pos = Vec2f{1600.0f, 40.0f};
  l.battle.opacity = 2.5f;
  l.tracker.size = Vec2f{230.0f, 0.0f};  // as high as its rows
  l.quest_tracker.size = Vec2f{200.0f, 300.0f};
  l.battle_show_players = false;
  l.battle_vocations = {false, true, false, false, true};
  l.battle_skull = SkullFilter::Without;
  l.skills_hidden = {true, false, false, true, false, false, false, true};
  l.screen_size = Vec2f{1920.0f, 1080.0f};
  l.battle_sort = BattleSortKey::Distance;
  l.battle_sort_ascending = false;
  l.ui.scale = 175;
  l.ui.fps_limit = 60;
  l.ui.creature_info = 0;
  l.ui.textured_background = false;
  l.ui.minimal = true;
  l.ui.performance = true;
  l.ui.snap_windows = false;
  l.ui.lock_windows = true;
  l.tracker_creatures = {"rat", "cave rat"};
  l.tracker_task = true;
  l.quest_tracker_quests = {"The Way, of Stone", "Deep Well"};
  ContainerLayout bag;
  bag.index = 3;
  bag.root = {3, 2853};
  bag.steps = {{0, 1987}, {255, 65535}};
  bag.pos = Vec2f{10.0f, 20.0f};
  bag.height = 240.5f;
  l.containers.push_back(bag);
  ContainerLayout backpack;
  backpack.index = 0;
  backpack.root = {1, 2};
  l.containers.push_back(backpack);
  return l;
}

TEST(WindowLayoutFile, AValidLayoutReadsBackEqual) {
  const WindowLayout layout = populated_layout();
  const std::string text = write_window_layout(layout);
  EXPECT_EQ(parse_window_layout(text), layout) << text;
  const auto lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "container.3.path=3:2853/0:1987/255:65535"));
  EXPECT_TRUE(has_line(lines, "container.3.pos=10,20"));
  EXPECT_TRUE(has_line(lines, "container.3.height=240.5"));
  EXPECT_TRUE(has_line(lines, "battle.sort=distance,desc"));
  EXPECT_TRUE(has_line(lines, "screen.size=1920,1080"));
  EXPECT_TRUE(has_line(lines, "skills.hidden=magic,sword,fishing"));
  EXPECT_TRUE(has_line(lines, "quest_tracker.quests=The Way, of Stone|Deep Well"));
  const auto big =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("skills.pos="); });
  ASSERT_NE(big, lines.end());
  EXPECT_EQ(big->find_first_of("eE"), std::string::npos) << "floats are written without an exponent: " << *big;
  EXPECT_TRUE(has_line(lines, "stats.size=300,0.1"));
  EXPECT_TRUE(has_line(lines, "tracker.size=230,0"));
}

TEST(WindowLayoutFile, NamesFromOutsideStayOnOneLine) {
  WindowLayout layout;
  layout.tracker_creatures = {"rat\ncontainer.1.path=1:1", "bat\r"};
  layout.quest_tracker_quests = {"quest\r\nui.scale=200"};
  const std::string text = write_window_layout(layout);
  EXPECT_EQ(lines_of(text).size(), 42u);
  const WindowLayout read = parse_window_layout(text);
  EXPECT_TRUE(read.containers.empty());
  EXPECT_EQ(read.ui.scale, 100);
  EXPECT_EQ(read.tracker_creatures, (std::vector<std::string>{"rat container.1.path=1:1", "bat"}));
  EXPECT_EQ(read.quest_tracker_quests, (std::vector<std::string>{"quest  ui.scale=200"}));
}

struct LineCase {
  const char* text;
  std::function<bool(const WindowLayout&)> holds;
};

TEST(WindowLayoutFile, ReadingRulesAndRefusals) {
  const WindowLayout d;
  const LineCase cases[] = {
      {"ui.scale=120", [&](const WindowLayout& l) { return l.ui.scale == 100; }},
      {"ui.scale= 125", [&](const WindowLayout& l) { return l.ui.scale == 100; }},
      {"ui.scale=+150", [&](const WindowLayout& l) { return l.ui.scale == 150; }},
      {"ui.fps_limit=30", [&](const WindowLayout& l) { return l.ui.fps_limit == 30; }},
      {"ui.fps_limit=45", [&](const WindowLayout& l) { return l.ui.fps_limit == 0; }},
      {"ui.creature_info= 1 ", [&](const WindowLayout& l) { return l.ui.creature_info == 1; }},
      {"ui.creature_info=3", [&](const WindowLayout& l) { return l.ui.creature_info == 2; }},
      {"ui.creature_info=+1", [&](const WindowLayout& l) { return l.ui.creature_info == 2; }},
      {"ui.minimal=True", [&](const WindowLayout& l) { return !l.ui.minimal; }},
      {"ui.minimal=true", [&](const WindowLayout& l) { return l.ui.minimal; }},
      {"ui.snap_windows=no", [&](const WindowLayout& l) { return l.ui.snap_windows; }},
      {"ui.snap_windows=false", [&](const WindowLayout& l) { return !l.ui.snap_windows; }},
      {"ui.lock_windows=true", [&](const WindowLayout& l) { return l.ui.lock_windows; }},
      {"chat.size=300,200\nchat.size=300,0", [&](const WindowLayout& l) { return !l.chat.size; }},
      // A tracker's height 0 is "as high as its rows", as in its default place; its width stays.
      {"tracker.size=230,0\nquest_tracker.size=250,0",
       [&](const WindowLayout& l) {
         return l.tracker.size == Vec2f{230, 0} && l.quest_tracker.size == Vec2f{250, 0};
       }},
      {"tracker.size=230,200\ntracker.size=0,0", [&](const WindowLayout& l) { return !l.tracker.size; }},
      {"quest_tracker.size=250,-1", [&](const WindowLayout& l) { return !l.quest_tracker.size; }},
      {"chat.size= 300 , 200 ",
       [&](const WindowLayout& l) {
         return l.chat.size == Vec2f{300, 200};
       }},
      {"chat.pos=-20,5",
       [&](const WindowLayout& l) {
         return l.chat.pos == Vec2f{-20, 5};
       }},
      {"chat.pos=inf,5", [&](const WindowLayout& l) { return !l.chat.pos; }},
      {"chat.pos=5,NaN", [&](const WindowLayout& l) { return !l.chat.pos; }},
      {"chat.pos=1e39,5", [&](const WindowLayout& l) { return !l.chat.pos; }},
      {"chat.pos=5", [&](const WindowLayout& l) { return !l.chat.pos; }},
      {"chat.pos=1,2\nchat.pos=x,3",
       [&](const WindowLayout& l) {
         return l.chat.pos == Vec2f{1, 2};
       }},
      {"stats.opacity=2.5", [&](const WindowLayout& l) { return l.stats.opacity == 2.5f; }},
      {"stats.opacity=nan", [&](const WindowLayout& l) { return l.stats.opacity == 1.0f; }},
      {"stats.opacity= 0.5", [&](const WindowLayout& l) { return l.stats.opacity == 1.0f; }},
      {"stats.open=yes", [&](const WindowLayout& l) { return !l.stats.open; }},
      {"battle.open=true", [&](const WindowLayout& l) { return l.battle.open; }},
      {"battle.pos=7,8",
       [&](const WindowLayout& l) {
         return l.battle.pos == Vec2f{7, 8};
       }},
      {"battle.sort=level,desc", [&](const WindowLayout& l) { return !l.battle_sort && l.battle_sort_ascending; }},
      {"battle.sort=name,DESC",
       [&](const WindowLayout& l) { return l.battle_sort == BattleSortKey::Name && l.battle_sort_ascending; }},
      {"battle.sort= health , desc ",
       [&](const WindowLayout& l) { return l.battle_sort == BattleSortKey::Health && !l.battle_sort_ascending; }},
      {"battle.sort=name", [&](const WindowLayout& l) { return !l.battle_sort; }},
      {"battle.vocations=druid, knight ,wizard",
       [&](const WindowLayout& l) {
         return l.battle_vocations == std::array<bool, 5>{false, false, true, false, true};
       }},
      {"battle.vocations=", [&](const WindowLayout& l) { return l.battle_vocations == std::array<bool, 5>{}; }},
      {"battle.skull= with", [&](const WindowLayout& l) { return l.battle_skull == SkullFilter::With; }},
      {"battle.skull=With", [&](const WindowLayout& l) { return l.battle_skull == SkullFilter::Any; }},
      {"battle.show_players=0", [&](const WindowLayout& l) { return l.battle_show_players; }},
      {"battle.show_monsters=false", [&](const WindowLayout& l) { return !l.battle_show_monsters; }},
      {"skills.hidden=fist\nskills.hidden= axe ,bogus",
       [&](const WindowLayout& l) {
         return l.skills_hidden == std::array<bool, 8>{false, true, false, false, true, false, false, false};
       }},
      {"tracker.creatures=rat, ,cave rat,",
       [&](const WindowLayout& l) {
         return l.tracker_creatures == std::vector<std::string>{"rat", "cave rat"};
       }},
      {"quest_tracker.quests=a|b, c| |",
       [&](const WindowLayout& l) {
         return l.quest_tracker_quests == std::vector<std::string>{"a", "b, c"};
       }},
      {"tracker.task=true", [&](const WindowLayout& l) { return l.tracker_task; }},
      {"screen.size=1920,1080\r\n",
       [&](const WindowLayout& l) {
         return l.screen_size == Vec2f{1920, 1080};
       }},
      {"screen.size=0,1080", [&](const WindowLayout& l) { return !l.screen_size; }},
      {"ui=1\n=stats.open=false\nui.=3\n.x=1", [&](const WindowLayout& l) { return l == d; }},
      {"  stats.open=false  \r\n", [&](const WindowLayout& l) { return !l.stats.open; }},
      {"unknown.open=false\nstats.bogus=1", [&](const WindowLayout& l) { return l == d; }},
  };
  for (const LineCase& c : cases) {
    EXPECT_TRUE(c.holds(parse_window_layout(c.text))) << c.text;
  }
}

TEST(WindowLayoutFile, ContainerLines) {
  {
    const WindowLayout l = parse_window_layout("container.3.pos=10,20\ncontainer.3.path=3:2853/0:1987\n");
    ASSERT_EQ(l.containers.size(), 1u);
    EXPECT_EQ(l.containers[0].pos, std::nullopt) << "a pos line before the path line is skipped";
  }
  {
    const WindowLayout l =
        parse_window_layout("container.3.path=3:2853/0:1987\ncontainer.3.pos=10,20\ncontainer.3.path=1:1\n");
    ASSERT_EQ(l.containers.size(), 1u);
    const ContainerLayout& c = l.containers[0];
    EXPECT_EQ(c.index, 3);
    EXPECT_EQ(c.root, (ContainerPathStep{3, 2853}));
    EXPECT_EQ(c.steps, (std::vector<ContainerPathStep>{{0, 1987}}));
    EXPECT_EQ(c.pos, (Vec2f{10, 20}));
    EXPECT_EQ(c.height, std::nullopt);
  }
  for (const char* refused : {"container.1.path=3:2853/", "container.1.path=300:1", "container.1.path=1:70000",
                              "container.1.path=1", "container.1.path=1:2/3", "container.+1x.path=1:2",
                              "container. 1.path=1:2", "container.1", "container.256.path=1:2"}) {
    EXPECT_TRUE(parse_window_layout(refused).containers.empty()) << refused;
  }
  {
    const WindowLayout l = parse_window_layout(
        "container.1.path= 1 : 2 / 3:4 \ncontainer.1.height=120\ncontainer.1.height=abc\n"
        "container.2.path=5:6\ncontainer.2.height= 80 \ncontainer.+7.path=7:7");
    ASSERT_EQ(l.containers.size(), 3u);
    EXPECT_EQ(l.containers[0].steps, (std::vector<ContainerPathStep>{{3, 4}}));
    EXPECT_EQ(l.containers[0].height, std::nullopt);
    EXPECT_EQ(l.containers[1].height, 80.0f);
    EXPECT_EQ(l.containers[2].index, 7);
  }
}

TEST(WindowLayoutFile, ParseSizePair) {
  EXPECT_EQ(parse_size_pair("300,200"), (Vec2f{300, 200}));
  EXPECT_EQ(parse_size_pair(" 1.5 ,\t2 "), (Vec2f{1.5f, 2}));
  EXPECT_EQ(parse_size_pair("300,0"), std::nullopt);
  EXPECT_EQ(parse_size_pair("-1,5"), std::nullopt);
  EXPECT_EQ(parse_size_pair("300"), std::nullopt);
  EXPECT_EQ(parse_size_pair("inf,5"), std::nullopt);
}

TEST(WindowLayoutFile, GeometryBlockLines) {
  WindowGeometry g;
  g.open = true;
  g.opacity = 0.1f;
  g.pos = Vec2f{-3.5f, 4};
  std::string out = "x\n";
  write_window_geometry(g, "chat", out);
  EXPECT_EQ(out, "x\nchat.open=true\nchat.opacity=0.1\nchat.pos=-3.5,4\n");
}

TEST(WindowLayoutFile, FileIsWrittenAndReadBack) {
  const auto dir = std::filesystem::path(testing::TempDir()) / "window_layout_test";
  std::filesystem::create_directories(dir);
  const WindowLayout layout = populated_layout();
  ASSERT_TRUE(save_window_layout_file(dir / "Knight.layout", layout).has_value());
  const auto read = load_window_layout_file(dir / "Knight.layout");
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, layout);
  const auto missing = load_window_layout_file(dir / "Nobody.layout");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().find("Nobody.layout"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace kavra::ui
