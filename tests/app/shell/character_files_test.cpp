/*
 * Checks the small text files the client keeps for its user: window layouts, hotkeys, VIP icons,
 * presets, key bindings and window state. The tests cover three stages: where a file goes, how its
 * text is written and parsed, and what happens when the disk or the content gets in the way.
 * Parsers skip a bad line and keep the rest, while loaders log one warning for each file. A file
 * that is not valid text is not overwritten on saving, so its content is not lost. SettingsDir
 * supplies temporary folders and the environment that points at them.
 */
#include "app/shell/character_files.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

namespace fs = std::filesystem;

// The toolkit's memory of window areas, as a table.
class FakeAreas final : public ui::WindowAreas {
 public:
  // A window without an entry is one the toolkit has not placed, which makes the collecting code
  // fall back to the application's own record.
  std::map<ui::WindowId, ui::Rect> areas;
  std::optional<ui::Rect> area(ui::WindowId id) const override {
    auto it = areas.find(id);
    if (it == areas.end()) return std::nullopt;
    return it->second;
  }
  bool move_area(ui::WindowId, ui::Vec2f) override { return false; }
  ui::Rect screen_rect() const override { return {0, 0, 1280, 720}; }
};

using CharacterFiles = testing::SettingsDir;

// Characters outside the safe set turn into one underscore each, counted by character and not by
// byte: the two bytes of the first letter in the name give a single "_". Dots and slashes are
// replaced too, so "../x" becomes "___x" and stays in the folder. Spaces are kept.
TEST_F(CharacterFiles, PerCharacterPathsUseTheSafeStemInsideTheLayoutFolder) {
  EXPECT_EQ(layout_file_path("Sir \xC3\x86rwin.2"), layouts_ / "Sir _rwin_2.layout");
  EXPECT_EQ(hotkeys_file_path("../x"), layouts_ / "___x.hotkeys");
  EXPECT_EQ(markers_file_path("O'Neil"), layouts_ / "O_Neil.markers");
  EXPECT_EQ(layout_file_path(""), layouts_ / ".layout");
  EXPECT_EQ(keybindings_file_path(), layouts_ / "keybindings.cfg");
  EXPECT_EQ(presets_file_path(), layouts_ / "presets.cfg");
}

TEST_F(CharacterFiles, VipIconFileComesFromTheSwitchWhenSet) {
  env_.set("KAVRA_VIP_ICON_FILE", (root_ / "icons.cfg").string());
  EXPECT_EQ(vip_icons_file_path(), root_ / "icons.cfg");
  env_.set("KAVRA_VIP_ICON_FILE", std::nullopt);
  EXPECT_EQ(vip_icons_file_path().filename(), "vip_icons.cfg");
}

// The position of a line is the number of its slot, so all 36 lines are written even for an empty
// bar. A line break inside a text would shift the slots after it, so CR and LF each become a
// space, which gives the two spaces in "two  lines".
TEST(HotkeysText, IsThirtySixFlagAndTextLines) {
  HotkeyBar bar;
  bar[0] = {"exura", true};
  bar[35] = {"a|b", false};
  bar[2] = {"two\r\nlines", true};
  const std::string text = write_hotkeys(bar);
  std::string expected = "1|exura\n0|\n1|two  lines\n";
  // 32 empty lines for slots 3 to 34; with the three before and the one after they make 36.
  for (int i = 3; i < 35; ++i) expected += "0|\n";
  expected += "0|a|b\n";
  EXPECT_EQ(text, expected);

  HotkeyBar empty;
  std::string zeros;
  for (int i = 0; i < 36; ++i) zeros += "0|\n";
  EXPECT_EQ(write_hotkeys(empty), zeros);
}

// Splitting at the first bar lets a text contain bars itself: "1|a|b" is the text "a|b" with the
// flag set. Any flag other than "1" reads as false.
TEST(HotkeysText, LinesSplitAtTheFirstBar) {
  std::string text = "1|a|b\r\n0|x\nno bar\n2|y\n|z\n";
  // The first five lines and these 31 fill the 36 slots, so the next line is the 37th and must be
  // ignored. The line without a bar still uses up slot 2, or "y" would move up from slot 3.
  for (int i = 5; i < 36; ++i) text += "0|\n";
  text += "1|past the last slot\n";
  const HotkeyBar bar = parse_hotkeys(text);
  EXPECT_EQ(bar[0], (HotkeySlot{"a|b", true}));
  EXPECT_EQ(bar[1], (HotkeySlot{"x", false}));
  EXPECT_EQ(bar[2], (HotkeySlot{"", false}));
  EXPECT_EQ(bar[3], (HotkeySlot{"y", false}));
  EXPECT_EQ(bar[4], (HotkeySlot{"z", false}));
  EXPECT_EQ(bar[35], (HotkeySlot{}));

  // Slots past the end of a short file keep their defaults.
  const HotkeyBar short_file = parse_hotkeys("1|only\n");
  EXPECT_EQ(short_file[0], (HotkeySlot{"only", true}));
  for (std::size_t i = 1; i < kHotkeySlotCount; ++i) EXPECT_EQ(short_file[i], HotkeySlot{});
}

// Names may contain "=", so the last one separates the icon: "a=b=4" is the name "a=b" with icon
// 4. Blanks at the ends of the line and around the number are dropped, but a blank before the "="
// belongs to the name. A repeated name takes its later value, so "name" ends with 9.
TEST(VipIconsText, SplitsAtTheLastEqualsAndKeepsIconsOneToTen) {
  const VipIconTable table = parse_vip_icons(
      "name=3\n"
      "a=b=4\r\n"
      "zero=0\n"
      "eleven=11\n"
      "spaced =5\n"
      "  padded = +7  \n"
      "no equals\n"
      "name=9\n"
      "bad=x\n");
  const VipIconTable expected = {{"name", 9}, {"a=b", 4}, {"spaced ", 5}, {"padded ", 7}};
  EXPECT_EQ(table, expected);
}

TEST(VipIconsText, WrittenTableReadsBackAndNamesStayOnOneLine) {
  const VipIconTable table = {{"Alice", 1}, {"a=b", 10}, {"Bob", 4}};
  EXPECT_EQ(parse_vip_icons(write_vip_icons(table)), table);
  // The line feed becomes a space, or the second half would read as an entry of its own. The
  // result reads back as the name "evil name=1" with icon 2.
  EXPECT_EQ(write_vip_icons({{"evil\nname=1", 2}}), "evil name=1=2\n");
}

// Icon 0 stands for no icon and deletes Alice's entry. Icon 11 lies outside 1 to 10, so Carol is
// not added.
TEST(VipIconsText, ChoosingIconZeroRemovesTheEntry) {
  VipIconTable table;
  set_vip_icon(table, "Alice", 3);
  set_vip_icon(table, "Bob", 5);
  set_vip_icon(table, "Alice", 0);
  set_vip_icon(table, "Carol", 11);
  EXPECT_EQ(table, (VipIconTable{{"Bob", 5}}));
}

TEST_F(CharacterFiles, VipIconsRoundTripThroughTheFileAndUnreadableFilesAreKept) {
  const fs::path file = root_ / "vip.cfg";
  env_.set("KAVRA_VIP_ICON_FILE", file.string());
  EXPECT_TRUE(load_vip_icons().empty());
  save_vip_icons({{"Alice", 2}});
  EXPECT_EQ(contents(file), "Alice=2\n");
  EXPECT_EQ(load_vip_icons(), (VipIconTable{{"Alice", 2}}));

  // The byte 0xC0 does not occur in valid UTF-8, so the file counts as unreadable as a whole and
  // even its good first line is not loaded.
  ASSERT_TRUE(core::write_file_atomic(file, "Alice=2\n\xC0\n"));
  EXPECT_TRUE(load_vip_icons().empty());
  log::CaptureLog log;
  save_vip_icons({{"Bob", 3}});
  // Saving over it would replace names the user has not seen with an almost empty table, so the
  // save gives up with a warning and leaves the bytes alone.
  EXPECT_EQ(contents(file), "Alice=2\n\xC0\n");
  EXPECT_TRUE(log.contains("couldn't save VIP icons to " + file.string() + ": ")) << log.records().size();
}

// The folder of a file named by the switch is not created on saving; the one warning is the sole
// effect.
TEST_F(CharacterFiles, VipIconsInAMissingFolderAreLoggedNotWritten) {
  const fs::path file = root_ / "missing" / "vip.cfg";
  env_.set("KAVRA_VIP_ICON_FILE", file.string());
  log::CaptureLog log;
  save_vip_icons({{"Alice", 2}});
  EXPECT_FALSE(fs::exists(file));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "kavra_app");
  EXPECT_TRUE(records[0].message.starts_with("couldn't save VIP icons to " + file.string() + ": "));
}

// A header keeps the blanks inside its brackets, so the name is " Main ", while body lines are
// trimmed, blank ones dropped and each ended with a line feed. A header with nothing but blanks
// starts no preset, and the lines below it are dropped instead of joining the preset before.
TEST_F(CharacterFiles, PresetsAreReadTrimmedAndBlankNamesDropped) {
  put("presets.cfg",
      "dropped before any header\n"
      "  [ Main ]  \r\n"
      "   stats.open=true  \n"
      "\n"
      "  chat.open=false\n"
      "[   ]\n"
      "ignored=1\n"
      "[Empty]\n");
  const std::vector<ui::LayoutPreset> presets = load_layout_presets();
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0], (ui::LayoutPreset{" Main ", "stats.open=true\nchat.open=false\n"}));
  EXPECT_EQ(presets[1], (ui::LayoutPreset{"Empty", ""}));
}

// Brackets and line breaks are removed from names because they would break the header line; here
// "Two\nLines" closes up to "TwoLines", with no space put in. A body without a final line feed
// gets one, which leaves an empty line for the empty preset. The blank name is written but does
// not survive the next read.
TEST_F(CharacterFiles, PresetsAreWrittenWithCleanNamesAndReadBack) {
  const std::vector<ui::LayoutPreset> presets = {
      {"[Hunt]", "a=1\n"}, {"Empty", ""}, {"   ", "b=2"}, {"Two\nLines", "c=3"}};
  save_layout_presets(presets);
  EXPECT_EQ(layout_file("presets.cfg"), "[Hunt]\na=1\n[Empty]\n\n[   ]\nb=2\n[TwoLines]\nc=3\n");
  const std::vector<ui::LayoutPreset> read = load_layout_presets();
  EXPECT_EQ(read, (std::vector<ui::LayoutPreset>{{"Hunt", "a=1\n"}, {"Empty", ""}, {"TwoLines", "c=3\n"}}));
}

TEST_F(CharacterFiles, UnreadablePresetsAreReportedAndNotReplaced) {
  put("presets.cfg", "[Mine]\n\xFF\n");
  EXPECT_TRUE(load_layout_presets().empty());
  log::CaptureLog log;
  // Even saving an empty list, which would otherwise clear the file, does not touch content that
  // could not be read.
  save_layout_presets({});
  EXPECT_EQ(layout_file("presets.cfg"), "[Mine]\n\xFF\n");
  EXPECT_TRUE(log.contains("couldn't save the layout presets: "));
}

// A missing file and an unreadable one both give the defaults, and the defaults survive being
// written and read back.
TEST_F(CharacterFiles, KeyBindingsFallBackToTheDefaults) {
  EXPECT_EQ(load_keybindings(), ui::default_key_bindings());
  put("keybindings.cfg", "\xFF");
  EXPECT_EQ(load_keybindings(), ui::default_key_bindings());
  put("keybindings.cfg", ui::serialize_key_bindings(ui::default_key_bindings()));
  EXPECT_EQ(load_keybindings(), ui::default_key_bindings());
}

// load takes no arguments and drops its result, so loaders of different types fit in one table.
struct UnusableFileCase {
  const char* file;  // in the layout folder
  std::string text;
  std::function<void()> load;
  const char* warning;  // after the file's path
};

TEST_F(CharacterFiles, EachLoaderWarnsOnceNamingTheFileAndTheLine) {
  env_.set("KAVRA_VIP_ICON_FILE", (layouts_ / "vip_icons.cfg").string());
  // The default bindings fill 33 lines, so the line added in the first case is number 34. Adding
  // or removing a default binding changes the number in that warning.
  const std::string bindings = ui::serialize_key_bindings(ui::default_key_bindings());
  // A warning names the first bad line and just counts the others, so a badly damaged file still
  // gives one record. The hotkeys case also shows that a file with fewer than 36 lines is not a
  // fault in itself.
  const UnusableFileCase cases[] = {
      {"keybindings.cfg", bindings + "walk_north=W\n", [] { load_keybindings(); },
       ": line 34: no \",\" between the two keys; ignored"},
      {"keybindings.cfg", "walk_north=W,Nonsense\nfly=W,\n", [] { load_keybindings(); },
       ": line 1: a key that cannot be bound; ignored, and 1 more line"},
      {"keybindings.cfg", "\xC0\x80\n", [] { load_keybindings(); }, ": line 1 is not UTF-8 text; using the defaults"},
      {"presets.cfg", "stray=1\n[Main]\na=1\n", [] { load_layout_presets(); },
       ": line 1: a line before the first \"[name]\"; ignored"},
      {"presets.cfg", "[Main]\n[  ]\n", [] { load_layout_presets(); }, ": line 2: a preset without a name; ignored"},
      {"vip_icons.cfg", "Knight=3\nMage=11\nno sign\n", [] { load_vip_icons(); },
       ": line 2: not an icon from 1 to 10; ignored, and 1 more line"},
      {"Knight.hotkeys", "1|exura\nexori\n", [] { load_hotkeys("Knight"); }, ": line 2: no \"|\"; ignored"},
  };
  for (const UnusableFileCase& c : cases) {
    SCOPED_TRACE(c.file);
    put(c.file, c.text);
    log::CaptureLog log;
    c.load();
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].message, (layouts_ / c.file).string() + c.warning);
  }
  // Files the client wrote itself read without a word.
  put("keybindings.cfg", bindings);
  put("presets.cfg", "[Main]\na=1\n\n");
  put("vip_icons.cfg", "Knight=3\n");
  HotkeyBar bar;
  bar[0] = {"exura", true};
  put("Knight.hotkeys", write_hotkeys(bar));
  log::CaptureLog log;
  load_keybindings();
  load_layout_presets();
  load_vip_icons();
  load_hotkeys("Knight");
  EXPECT_TRUE(log.records().empty());
}

// The position and size on screen win over the stored ones, because the user may have moved the
// window since. The remaining two values of a window come from the application's record in either
// case.
TEST(PanelWindows, TakeTheToolkitAreaElseTheApplicationRecord) {
  FakeAreas areas;
  // The corners (10, 20) and (210, 320) give position (10, 20) and size (200, 300), which replace
  // the stored (1, 1) and (5, 5).
  areas.areas[ui::window_id(kBattleListWindow)] = ui::Rect{10, 20, 210, 320};
  PanelWindows panels;
  panels.battle_sort = ui::BattleSortKey::Name;
  panels.battle_sort_ascending = false;
  panels.battle_show_monsters = false;
  panels.battle_skull = ui::SkullFilter::With;
  panels.battle_vocations = {true, false, true, false, true};
  panels.battle_list = {ui::Vec2f{1, 1}, ui::Vec2f{5, 5}, 0.5f, true};
  // This window has no toolkit area, so its record is passed on as it stands, including the
  // missing size.
  panels.kill_tracker = {ui::Vec2f{30, 40}, std::nullopt, 0.75f, true};
  panels.kill_tracker_creatures = {"Rat", "Cave Rat"};
  panels.kill_tracker_task = true;
  panels.tracked_quests = {"The Quest"};
  ui::ContainerLayout container;
  container.index = 2;
  container.height = 120.0f;
  panels.open_containers = {container};

  ui::WindowLayout layout;
  collect_open_panel_windows(panels, areas, layout);
  EXPECT_EQ(layout.battle_sort, ui::BattleSortKey::Name);
  EXPECT_FALSE(layout.battle_sort_ascending);
  EXPECT_TRUE(layout.battle_show_players);
  EXPECT_FALSE(layout.battle_show_monsters);
  EXPECT_EQ(layout.battle_skull, ui::SkullFilter::With);
  EXPECT_EQ(layout.battle_vocations, (std::array<bool, 5>{true, false, true, false, true}));
  EXPECT_EQ(layout.battle, (ui::WindowGeometry{ui::Vec2f{10, 20}, ui::Vec2f{200, 300}, 0.5f, true}));
  EXPECT_EQ(layout.tracker, (ui::WindowGeometry{ui::Vec2f{30, 40}, std::nullopt, 0.75f, true}));
  EXPECT_EQ(layout.quest_tracker, (ui::WindowGeometry{std::nullopt, std::nullopt, 1.0f, false}));
  EXPECT_EQ(layout.tracker_creatures, panels.kill_tracker_creatures);
  EXPECT_TRUE(layout.tracker_task);
  EXPECT_EQ(layout.quest_tracker_quests, panels.tracked_quests);
  EXPECT_EQ(layout.containers, panels.open_containers);
}

class HudSaving : public testing::SettingsDir {
 protected:
  // A null hud stands for a client that is not on the game screen.
  HudSave save_for(std::string_view name, const ui::GameHud* hud) { return HudSave{name, hud, panels_, areas_}; }
  ui::GameHud hud_;
  // The bar the HUD shows is the one the save writes.
  HotkeyBar& hotkeys_ = hud_.hotkey_bar;
  PanelWindows panels_;
  FakeAreas areas_;
};

TEST_F(HudSaving, WritesTheCharactersLayoutAndHotkeys) {
  hotkeys_[0] = {"utevo lux", true};
  hud_.ui.scale = 150;
  panels_.tracked_quests = {"Q"};
  // The layout and hotkeys files share one stem made from the name, so both are looked up as "Sir
  // _rwin_2" below.
  save_hud_layout(save_for("Sir \xC3\x86rwin.2", &hud_));

  const ui::WindowLayout layout = ui::parse_window_layout(layout_file("Sir _rwin_2.layout"));
  EXPECT_EQ(layout.ui.scale, 150);
  EXPECT_EQ(layout.quest_tracker_quests, std::vector<std::string>{"Q"});
  EXPECT_EQ(parse_hotkeys(layout_file("Sir _rwin_2.hotkeys")), hotkeys_);
}

TEST_F(HudSaving, WithoutACharacterOrOutsideTheGameScreenNothingIsWritten) {
  save_hud_layout(save_for("", &hud_));
  save_hud_layout(save_for("Knight", nullptr));
  // The folder does not exist before the first save, so its absence shows that the saves stopped
  // before even creating it.
  EXPECT_FALSE(fs::exists(layouts_));
}

TEST_F(HudSaving, UncreatableFolderLogsBothWarningsAndWritesNothing) {
  // A plain file at the folder's path makes creating the folder fail. The layout and the hotkeys
  // are saved independently and each tries to create it, which is why two warnings are expected.
  ASSERT_TRUE(core::write_file_atomic(layouts_, "in the way"));
  log::CaptureLog log;
  save_hud_layout(save_for("Knight", &hud_));
  const auto records = log.records();
  ASSERT_EQ(records.size(), 2u);
  for (const log::Record& record : records) {
    EXPECT_EQ(record.level, log::Level::Warn);
    EXPECT_EQ(record.target, "kavra_app");
    EXPECT_TRUE(record.message.starts_with("couldn't create layout dir " + layouts_.string() + ": ")) << record.message;
  }
  EXPECT_EQ(contents(layouts_), "in the way");
}

TEST_F(HudSaving, AFailedLayoutWriteDoesNotStopTheHotkeys) {
  fs::create_directories(layouts_ / "Knight.layout");  // a folder where the file should go
  log::CaptureLog log;
  save_hud_layout(save_for("Knight", &hud_));
  EXPECT_TRUE(log.contains("couldn't save window layout to " + (layouts_ / "Knight.layout").string() + ": "));
  EXPECT_EQ(parse_hotkeys(layout_file("Knight.hotkeys")), HotkeyBar{});
}

// Runs the rest of a test in another working directory.
class WorkingDirectory {
 public:
  // The old directory is stored before the change, since the destructor needs it to go back.
  explicit WorkingDirectory(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDirectory() { fs::current_path(old_); }
  // A copy would switch the directory back a second time when it is destroyed, perhaps in the
  // middle of another test.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  fs::path old_;
};

TEST_F(HudSaving, AnEmptyLayoutFolderSettingKeepsTheFilesInTheWorkingDirectory) {
  // An empty setting differs from an unset one: the paths become bare file names, and no folder
  // has to be created for them.
  env_.set("KAVRA_LAYOUT_DIR", "");
  // Being local, it leaves root_ again before the fixture is torn down.
  const WorkingDirectory here(root_);
  hotkeys_[0] = {"exura", true};
  log::CaptureLog log;
  save_on_exit(save_for("Knight", &hud_), WindowPlacement{false, false, WindowSize{800, 600}, WindowPosition{}});
  save_layout_presets(std::vector<ui::LayoutPreset>{{"Main", "a=1\n"}});
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.records().empty()) << log.records().front().message;
  EXPECT_EQ(contents(root_ / "window.cfg"), "maximized=false\nfullscreen=false\nsize=800,600\nposition=0,0\n");
  EXPECT_EQ(parse_hotkeys(contents(root_ / "Knight.hotkeys")), hotkeys_);
  EXPECT_TRUE(fs::exists(root_ / "Knight.layout"));
  EXPECT_EQ(contents(root_ / "presets.cfg"), "[Main]\na=1\n");
}

TEST_F(HudSaving, SaveOnExitAlsoWritesWindowStateKeepingThePreviousPlacementWhenMaximised) {
  put("window.cfg", "maximized=false\nfullscreen=false\nsize=1000,700\nposition=40,50\n");
  // The size of a maximised window is that of the screen. Only the flag changes in the file, and
  // 1000 by 700 at (40, 50) stays, so the window has a normal placement to return to.
  save_on_exit(save_for("Knight", &hud_), WindowPlacement{true, false, WindowSize{1920, 1080}, WindowPosition{}});
  EXPECT_EQ(layout_file("window.cfg"), "maximized=true\nfullscreen=false\nsize=1000,700\nposition=40,50\n");
  EXPECT_TRUE(fs::exists(layouts_ / "Knight.layout"));
  EXPECT_TRUE(fs::exists(layouts_ / "Knight.hotkeys"));
}

}  // namespace
}  // namespace kavra::app
