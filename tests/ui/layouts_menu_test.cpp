/*
 * Checks the layout presets from their text format up to the menu that offers them. The first
 * tests write, parse, store, find and delete presets as plain data, including names that change
 * when they are cleaned. The LayoutsMenu fixture then drives real ImGui frames with simulated
 * mouse and keyboard input. Its frame functions record where the widgets lie, so a test draws one
 * frame before it clicks. The menu changes no presets itself: it pushes intents into a sink, and
 * the tests compare the collected list.
 */
#include "ui/layouts_menu.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/text.hpp"
#include "tests/support/bare_toolkit.hpp"

namespace kavra::ui {
namespace {

// --- presets.cfg

TEST(PresetsFile, WritesHeaderTextAndOneLineEnd) {
  // Brackets and line ends are removed from names, so "a\nb\r]" is written as [ab]. A line end is
  // added just where the text lacks one, and an empty text becomes a blank line.
  const std::vector<LayoutPreset> presets = {
      {"Hunt", "stats.open=true\n"},
      {"[Trade]", "chat.open=false"},
      {"a\nb\r]", ""},
  };
  EXPECT_EQ(write_layout_presets(presets),
            "[Hunt]\nstats.open=true\n"
            "[Trade]\nchat.open=false\n"
            "[ab]\n\n");
}

TEST(PresetsFile, ReadsPresetsAsTheFormatSays) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<LayoutPreset> expected;
  };
  // Blanks are trimmed around a header but kept inside it, hence " Hunt ". A preset whose name is
  // blank is dropped together with its lines, so they do not end up in the preset before it. A
  // lone "[" has no closing bracket and stays text.
  const Case cases[] = {
      {"blanks around header and lines, empty line between",
       "  [ Hunt ]  \r\n  stats.open=true  \n\n\tchat.open=false \n",
       {{" Hunt ", "stats.open=true\nchat.open=false\n"}}},
      {"lines before the first header are dropped", "x=1\n[A]\ny=2", {{"A", "y=2\n"}}},
      {"an empty text reads back empty", "[A]\n\n[B]\nz=1\n", {{"A", ""}, {"B", "z=1\n"}}},
      {"a blank name is dropped", "[   ]\nx=1\n[B]\n", {{"B", ""}}},
      {"a bracketed text line starts a preset", "[A]\n[not a line]\n", {{"A", ""}, {"not a line", ""}}},
      {"\"[]\" is a header with an empty name", "[]\nx=1\n", {}},
      {"\"[\" alone is a text line", "[A]\n[\n", {{"A", "[\n"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_layout_presets(c.text), c.expected) << c.name;
}

TEST(PresetsFile, NamesAreCleanedAndReadBackWithoutBrackets) {
  // The blank name is written but dropped on reading, so one of the two presets comes back.
  const std::vector<LayoutPreset> presets = {{"[Boss]", write_window_layout(WindowLayout{})}, {"  ", "x=1\n"}};
  const auto read = parse_layout_presets(write_layout_presets(presets));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "Boss");
  EXPECT_EQ(parse_window_layout(read[0].text), WindowLayout{});
  EXPECT_EQ(clean_preset_name("[a]\r\n[b]"), "ab");
}

// --- Save, apply and delete

TEST(LayoutPresets, SaveReplacesTheFirstOfTheNameOrAppends) {
  // "A" appears twice on purpose: storing and finding use the first, while deleting removes both.
  // Names are case-sensitive, so "a" is appended as a preset of its own.
  std::vector<LayoutPreset> presets = {{"A", "old\n"}, {"B", "b\n"}, {"A", "second\n"}};
  WindowLayout layout;
  layout.ui.fps_limit = 30;
  store_layout_preset(presets, "A", layout);
  store_layout_preset(presets, "a", WindowLayout{});
  ASSERT_EQ(layout_preset_names(presets), (std::vector<std::string>{"A", "B", "A", "a"}));
  EXPECT_EQ(presets[0].text, write_window_layout(layout));
  EXPECT_EQ(presets[2].text, "second\n");
  // The result points into the vector itself, so it must not be kept across a change to the list.
  EXPECT_EQ(find_layout_preset(presets, "A"), &presets[0]);
  EXPECT_EQ(find_layout_preset(presets, "C"), nullptr);

  delete_layout_presets(presets, "A");
  EXPECT_EQ(layout_preset_names(presets), (std::vector<std::string>{"B", "a"}));
  delete_layout_presets(presets, "x");
  EXPECT_EQ(presets.size(), 2u);
}

// The frame reads presets.cfg, stores the layout under the typed name, writes the file back and
// shows the stored names; applying or deleting a shown name, or saving it again, reads the file anew.
TEST(LayoutPresets, ANameIsStoredAsPresetsCfgHoldsIt) {
  WindowLayout first;
  first.ui.scale = 150;
  WindowLayout second;
  second.ui.scale = 200;
  for (const char* typed : {"[PvP]", "Raid [2]", "]x["}) {
    SCOPED_TRACE(typed);
    std::vector<LayoutPreset> presets = {{"Other", "ui.scale=125\n"}};
    store_layout_preset(presets, typed, first);
    // Names are cleaned on storing and not just on writing: "Raid [2]" is listed without its
    // brackets at once. Otherwise the shown name would not be found after the file is read again.
    const std::vector<std::string> shown = layout_preset_names(presets);
    presets = parse_layout_presets(write_layout_presets(presets));
    EXPECT_EQ(layout_preset_names(presets), shown);

    // Saving under the same typed name must find the cleaned one and replace it, which leaves two
    // presets and not three.
    store_layout_preset(presets, typed, second);
    presets = parse_layout_presets(write_layout_presets(presets));
    ASSERT_EQ(presets.size(), 2u);
    const LayoutPreset* stored = find_layout_preset(presets, shown[1]);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(parse_window_layout(stored->text).ui.scale, 200);
  }
}

// --- The menu

constexpr int kEnterKey = 40;

class LayoutsMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui looks up Enter through KeyMap, which holds an index into KeysDown; the tests press the
    // key by setting that entry.
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    // Away from the window that row_frame() places at (100, 100), so nothing in the row is hovered
    // before the first click.
    io.MousePos = ImVec2(5, 5);
  }

  LayoutPresetIntentSink sink() {
    return [this](LayoutPresetIntent intent) { pushed.push_back(std::move(intent)); };
  }

  // One frame with the save row in a plain window; records the box and button rectangles.
  void row_frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(100, 100));
    ImGui::Begin("menu");
    // Cleared before each draw, so that a true afterwards was set by this frame.
    text_focus = false;
    // The box is the first item drawn, so the cursor gives its corner; its width of 130 is
    // repeated here and has to match the row's. The Save button is the last item, so ImGui's item
    // rectangle is its own.
    box_min = ImGui::GetCursorScreenPos();
    box_max = ImVec2(box_min.x + 130.0f, box_min.y + ImGui::GetFrameHeight());
    draw_save_layout_as_row(name_input, text_focus, sink());
    save_min = ImGui::GetItemRectMin();
    save_max = ImGui::GetItemRectMax();
    ImGui::End();
    ImGui::Render();
  }

  // One frame with the whole menu in a drop-down; records the last row's apply button.
  void menu_frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("bar");
    // The popup is opened once. Opening it in each frame would hide that a click had closed it.
    if (!opened) {
      ImGui::OpenPopup("layouts");
      opened = true;
    }
    menu_open = ImGui::BeginPopup("layouts");
    if (menu_open) {
      text_focus = false;
      draw_layouts_menu(names, name_input, text_focus, sink());
      // This relies on the last preset's apply button being the last item drawn. While the menu is
      // closed, the old rectangle stays.
      apply_min = ImGui::GetItemRectMin();
      apply_max = ImGui::GetItemRectMax();
      ImGui::EndPopup();
    }
    ImGui::End();
    ImGui::Render();
  }

  // Takes three frames: hover, press and release. An ImGui button acts on the release by default,
  // so the third frame is needed.
  template <class Frame>
  void click(ImVec2 at, Frame frame) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = at;
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
    frame();
  }

  // The characters wait in ImGui's queue until the next frame, and reach the box if it has the
  // focus.
  void type(const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    row_frame();
  }

  // The second frame lets ImGui see the key come up, so a later press counts as a new one.
  void press_enter() {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[kEnterKey] = true;
    row_frame();
    io.KeysDown[kEnterKey] = false;
    row_frame();
  }

  static ImVec2 centre(ImVec2 min, ImVec2 max) { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }

  // Constructed before SetUp() runs, which already needs ImGui's IO.
  test::BareToolkit toolkit_{1280.0f, 720.0f};
  std::vector<std::string> names;
  std::string name_input;
  bool text_focus = false;
  bool opened = false;
  bool menu_open = false;
  std::vector<LayoutPresetIntent> pushed;
  ImVec2 box_min, box_max, save_min, save_max, apply_min, apply_max;
};

TEST_F(LayoutsMenu, EnterSavesTheTrimmedNameAndEmptiesTheBox) {
  row_frame();
  EXPECT_FALSE(text_focus);
  click(centre(box_min, box_max), [&] { row_frame(); });
  EXPECT_TRUE(text_focus) << "the box has the focus";
  type("  My layout  ");
  EXPECT_EQ(name_input, "  My layout  ");
  EXPECT_TRUE(pushed.empty());

  ImGuiIO& io = ImGui::GetIO();
  // The key is pressed by hand here because press_enter() would run past the frame in which the
  // name is saved.
  io.KeysDown[kEnterKey] = true;
  row_frame();
  EXPECT_TRUE(text_focus) << "the box lost the focus in this frame";
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], LayoutPresetIntent{SaveLayoutPreset{"My layout"}});
  EXPECT_EQ(name_input, "");
  io.KeysDown[kEnterKey] = false;
  row_frame();
  EXPECT_FALSE(text_focus);
  // Releasing the key must not save a second time.
  EXPECT_EQ(pushed.size(), 1u);
}

TEST_F(LayoutsMenu, BlankNameSavesNothing) {
  row_frame();
  click(centre(box_min, box_max), [&] { row_frame(); });
  type("   ");
  press_enter();
  EXPECT_TRUE(pushed.empty());
  // A refused name stays in the box, unlike a saved one, which empties it.
  EXPECT_EQ(name_input, "   ");
  click(centre(save_min, save_max), [&] { row_frame(); });
  EXPECT_TRUE(pushed.empty()) << "Save is disabled";
}

TEST_F(LayoutsMenu, SaveButtonSavesTheTypedName) {
  row_frame();
  click(centre(box_min, box_max), [&] { row_frame(); });
  type("Boss\t");
  click(centre(save_min, save_max), [&] { row_frame(); });
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], LayoutPresetIntent{SaveLayoutPreset{"Boss"}});
  EXPECT_EQ(name_input, "");
}

TEST_F(LayoutsMenu, TakesAtMostThirtyTwoCharacters) {
  row_frame();
  click(centre(box_min, box_max), [&] { row_frame(); });
  // With 31 characters in the box, one of the two that follow still fits. The limit counts
  // characters and not bytes: the result has 32 characters in 33 bytes.
  type("abcdefghijklmnopqrstuvwxyz12345");  // 31
  type("\xC3\xA9\xC3\xA9");                 // two more, of two bytes each
  EXPECT_EQ(name_input, "abcdefghijklmnopqrstuvwxyz12345\xC3\xA9");
  type("x");
  EXPECT_EQ(core::char_count(name_input), 32u);
  EXPECT_EQ(name_input, "abcdefghijklmnopqrstuvwxyz12345\xC3\xA9");
}

// Draws the menu and a hand-built copy in two windows at the same position within one frame. Equal
// cursor heights mean that the menu added no further rows.
TEST_F(LayoutsMenu, WithoutPresetsOnlyTheLabelAndTheSaveRow) {
  float with_menu = 0;
  float by_hand = 0;
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::Begin("a");
  draw_layouts_menu(names, name_input, text_focus, sink());
  with_menu = ImGui::GetCursorPosY();
  ImGui::End();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::Begin("b");
  // An item of no height still moves the cursor down by the item spacing, so leaving it out would
  // change the height compared below.
  ImGui::Dummy(ImVec2(200, 0));
  ImGui::TextUnformatted("Save current layout as");
  draw_save_layout_as_row(name_input, text_focus, sink());
  by_hand = ImGui::GetCursorPosY();
  ImGui::End();
  ImGui::Render();
  EXPECT_EQ(with_menu, by_hand);
}

TEST_F(LayoutsMenu, DeleteKeepsTheMenuOpenAndApplyClosesIt) {
  names = {"Hunt"};
  menu_frame();
  ASSERT_TRUE(menu_open);
  const ImGuiStyle& style = ImGui::GetStyle();
  // The fixture does not record the delete button, so its centre is worked out from the apply
  // button: one item spacing to the left, then half the width of an "x" with its padding.
  const float x_width = ImGui::CalcTextSize("x").x + style.FramePadding.x * 2;
  const ImVec2 x_centre(apply_min.x - style.ItemSpacing.x - x_width / 2, (apply_min.y + apply_max.y) / 2);
  EXPECT_GT(apply_max.x - apply_min.x, ImGui::CalcTextSize("Hunt").x) << "the button shows the name";

  click(x_centre, [&] { menu_frame(); });
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], LayoutPresetIntent{DeleteLayoutPreset{"Hunt"}});
  EXPECT_TRUE(menu_open);

  // The row is still there after the delete, because the sink just records the intent and the
  // names list is the test's own.
  click(centre(apply_min, apply_max), [&] { menu_frame(); });
  ASSERT_EQ(pushed.size(), 2u);
  EXPECT_EQ(pushed[1], LayoutPresetIntent{ApplyLayoutPreset{"Hunt"}});
  // In the frame of the release the popup had already begun when the click closed it, so one more
  // frame is needed to see it gone.
  menu_frame();
  EXPECT_FALSE(menu_open);
}

TEST_F(LayoutsMenu, NamesAreShownWhole) {
  // A name with "##" would lose its tail as a widget label.
  names = {"Hunt##2", "Hunt##2"};
  menu_frame();
  ASSERT_TRUE(menu_open);
  // Passing false makes ImGui measure the text after "##" as well; a button that hid the tail
  // would be too narrow.
  EXPECT_GT(apply_max.x - apply_min.x, ImGui::CalcTextSize("Hunt##2", nullptr, false).x);
  click(centre(apply_min, apply_max), [&] { menu_frame(); });
  // Two rows carry the same name, and one click must still give one intent, with the whole name in
  // it.
  ASSERT_EQ(pushed.size(), 1u);
  EXPECT_EQ(pushed[0], LayoutPresetIntent{ApplyLayoutPreset{"Hunt##2"}});
}

}  // namespace
}  // namespace kavra::ui
