/*
 * Draws the tab button and the list row in ImGui without a real display and checks what they paint
 * and return. ImguiFrames runs each frame with a given pointer state and hands back the drawn
 * vertices, which colours() reduces to a set and bounds_of() to a rectangle for comparison with
 * literal values. Widget results reach the tests through variables captured by the frame's body.
 * ImGui derives presses and releases from the change between frames, so a click takes several
 * frames in order: settle with the button up, press, then release.
 */
#include "ui/widgets.hpp"
#include "tests/support/bare_toolkit.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace kavra::ui {
namespace {

// Colours as the toolkit packs them: red in the lowest byte, alpha highest.
constexpr ImU32 rgba(ImU32 r, ImU32 g, ImU32 b, ImU32 a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Pins the byte order: 58 is 0x3a and lands lowest, 52 is 0x34, 33 is 0x21, and the default alpha
// 255 is the leading 0xff.
static_assert(rgba(58, 52, 33) == 0xff21343au);

// A backend-less ImGui context whose frames each run one full-screen window,
// borderless and without background, so that its draw list holds only what
// the widgets under test paint.
class ImguiFrames {
 public:
  ImguiFrames() {
    // The member toolkit_ is constructed before this body runs, so it is in place when the
    // settings are changed here.
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;  // keyboard navigation needs a map
  }
  ImguiFrames(const ImguiFrames&) = delete;
  ImguiFrames& operator=(const ImguiFrames&) = delete;

  // Runs one frame with the pointer at `mouse`, the primary button as given,
  // calling `body` inside the window; returns the window's vertices.
  std::vector<ImDrawVert> frame(ImVec2 mouse, bool mouse_down, const std::function<void()>& body) {
    ImGuiIO& io = ImGui::GetIO();
    // Input has to be set before NewFrame, which compares it with the previous frame to find
    // presses and releases. Set later, it would count only for the next frame.
    io.MousePos = mouse;
    io.MouseDown[0] = mouse_down;
    ImGui::NewFrame();
    // The window starts at the origin and covers the display, so the screen coordinates in the
    // tests' rectangles lie inside it.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("widgets", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    body();
    // Read after the body, because NewFrame sets the cursor back to the arrow and a widget asks
    // for another one while it is drawn.
    cursor_ = ImGui::GetMouseCursor();
    ImGui::End();
    // Render completes the draw data, which stays valid only until the next NewFrame; the vertices
    // are therefore copied out below.
    ImGui::Render();
    std::vector<ImDrawVert> vertices;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList* list = data->CmdLists[i];
      // Walk the commands so that only drawn vertices count.
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        // Indices are relative to the command's own offsets. A vertex shared by two triangles is
        // pushed once for each use, so a quad gives 6 entries rather than 4, which glyphs() relies
        // on.
        for (unsigned e = 0; e < cmd.ElemCount; ++e) {
          vertices.push_back(list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset]);
        }
      }
    }
    return vertices;
  }

  // The frame before lets ImGui learn the window, so that it can be hovered.
  std::vector<ImDrawVert> settled_frame(ImVec2 mouse, const std::function<void()>& body) {
    // The body runs in both frames, so a response it stores by plain assignment is that of the
    // second. The button is up in both, which makes a following pressed frame a fresh press.
    frame(mouse, false, body);
    return frame(mouse, false, body);
  }

  ImGuiMouseCursor cursor() const { return cursor_; }

 private:
  test::BareToolkit toolkit_;
  // Holds the cursor asked for in the latest frame only; each call of frame() overwrites it.
  ImGuiMouseCursor cursor_ = ImGuiMouseCursor_Arrow;
};

// Every colour painted with some coverage (anti-aliasing fringes fade to
// alpha 0 and do not count).
std::set<ImU32> colours(const std::vector<ImDrawVert>& vertices) {
  std::set<ImU32> out;
  for (const ImDrawVert& v : vertices) {
    // Alpha sits in the top byte, so a faded colour such as alpha 153 still counts and keeps its
    // alpha in the stored value.
    if ((v.col >> 24) != 0) out.insert(v.col);
  }
  return out;
}

// Starts inside out, with the minima at the largest float and the maxima at the lowest, so the
// first matching vertex sets all four edges. When nothing matches, count stays 0 and the edges
// mean nothing.
struct Bounds {
  float min_x = std::numeric_limits<float>::max();
  float min_y = std::numeric_limits<float>::max();
  float max_x = std::numeric_limits<float>::lowest();
  float max_y = std::numeric_limits<float>::lowest();
  int count = 0;
};

// Matches the whole packed value, alpha included. Shapes can be measured apart only if their
// colours differ, and two shapes of one colour would be merged into a single rectangle.
Bounds bounds_of(const std::vector<ImDrawVert>& vertices, ImU32 colour) {
  Bounds b;
  for (const ImDrawVert& v : vertices) {
    if (v.col != colour) continue;
    b.min_x = std::min(b.min_x, v.pos.x);
    b.min_y = std::min(b.min_y, v.pos.y);
    b.max_x = std::max(b.max_x, v.pos.x);
    b.max_y = std::max(b.max_y, v.pos.y);
    // Counts index entries, not distinct vertices: one glyph adds 6.
    ++b.count;
  }
  return b;
}

// 100 points wide and 24 high, so its centre is (150, 112), the point used both for the pointer
// and as the expected middle of a label.
constexpr WidgetRect kButton{100, 100, 200, 124};
const ImVec2 kInside(150, 112);
const ImVec2 kOutside(500, 500);

// ---------------------------------------------------------------------------
// tab_button
// ---------------------------------------------------------------------------

struct TabCase {
  // Also becomes the test's name once its blanks are underscores, so it must be unique in the
  // table and otherwise hold only letters, digits and underscores.
  const char* what;
  bool selected;
  bool enabled;
  // Doubles as the expected value of response.hovered, in the disabled cases too.
  bool pointer_over;
  ImU32 fill;
  ImU32 outline;
  ImU32 label;
  bool hand_cursor;
};

class TabButtonColours : public testing::TestWithParam<TabCase> {};

TEST_P(TabButtonColours, paint_fill_outline_and_label_in_the_client_colours) {
  const TabCase& c = GetParam();
  ImguiFrames frames;
  WidgetResponse response;
  // The response is written in both settled frames, and the checks below see the one from the
  // frame whose vertices are returned.
  const auto vertices = frames.settled_frame(c.pointer_over ? kInside : kOutside, [&] {
    response =
        tab_button(kButton, "test_tab", "Refresh", {.selected = c.selected, .enabled = c.enabled}, kTabFontNormal);
  });
  // Comparing whole sets catches an extra colour as well as a missing one, for instance a hover
  // fill painted on top of the plain one.
  EXPECT_EQ(colours(vertices), (std::set<ImU32>{c.fill, c.outline, c.label})) << c.what;
  // Fill and outline follow the rectangle (within the anti-aliasing fringe,
  // which ImGui draws with the colour's full value on textured lines). The fringe's
  // normals come from the processor's approximate reciprocal square root, whose last
  // bits differ between processor makers: hence the small allowance above one pixel.
  constexpr float kFringe = 1.01f;
  for (ImU32 shape : {c.fill, c.outline}) {
    const Bounds b = bounds_of(vertices, shape);
    EXPECT_NEAR(b.min_x, kButton.min_x, kFringe);
    EXPECT_NEAR(b.min_y, kButton.min_y, kFringe);
    EXPECT_NEAR(b.max_x, kButton.max_x, kFringe);
    EXPECT_NEAR(b.max_y, kButton.max_y, kFringe);
  }
  // Both sides are booleans, so where no hand is expected, any other cursor passes.
  EXPECT_EQ(frames.cursor() == ImGuiMouseCursor_Hand, c.hand_cursor) << c.what;
  // A disabled button still reports the pointer over it, although its colours and cursor do not
  // react.
  EXPECT_EQ(response.hovered, c.pointer_over) << c.what;
  EXPECT_FALSE(response.clicked);
}

// Disabled cases are told apart by alpha too: 153 is 60 percent of 255 for fill and outline, 102
// is 40 percent for the label. The same red, green and blue painted opaque would not match.
INSTANTIATE_TEST_SUITE_P(
    States, TabButtonColours,
    testing::Values(
        TabCase{"plain", false, true, false, rgba(46, 46, 46), rgba(69, 69, 69), rgba(207, 207, 207), false},
        // Hovering a tab that is not selected changes only its fill.
        TabCase{"hovered", false, true, true, rgba(58, 58, 58), rgba(69, 69, 69), rgba(207, 207, 207), true},
        TabCase{"selected", true, true, false, rgba(58, 52, 33), rgba(85, 80, 47), rgba(232, 217, 160), false},
        // Hovering the selected tab changes fill and outline.
        TabCase{"selected hovered", true, true, true, rgba(74, 66, 41), rgba(107, 100, 64), rgba(232, 217, 160), true},
        TabCase{"disabled", false, false, false, rgba(28, 28, 28, 153), rgba(41, 41, 41, 153), rgba(83, 83, 83, 102),
                false},
        // A disabled button under the pointer keeps its not-hovered faded colours and the arrow cursor.
        TabCase{"disabled under the pointer", false, false, true, rgba(28, 28, 28, 153), rgba(41, 41, 41, 153),
                rgba(83, 83, 83, 102), false},
        TabCase{"disabled selected", true, false, true, rgba(35, 31, 20, 153), rgba(51, 48, 28, 153),
                rgba(93, 87, 64, 102), false}),
    [](const testing::TestParamInfo<TabCase>& info) {
      // GoogleTest does not accept blanks in a test name, so "selected hovered" becomes
      // "selected_hovered".
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(TabButton, centres_its_label_and_lets_a_long_one_run_over_the_edges) {
  ImguiFrames frames;
  const ImU32 label = rgba(207, 207, 207);
  const auto short_label =
      frames.settled_frame(kOutside, [&] { tab_button(kButton, "short", "Buy", {}, kTabFontTitle); });
  const Bounds b = bounds_of(short_label, label);
  // With no label vertices the extreme edges in Bounds would cancel out to a middle of 0, so the
  // test stops here with a clearer failure.
  ASSERT_GT(b.count, 0);
  // The middle of the button is (100 + 200) / 2 = 150 across and (100 + 124) / 2 = 112 down. The
  // allowance is there because the glyphs' ink need not be centred in the space the text takes up.
  EXPECT_NEAR((b.min_x + b.max_x) * 0.5f, 150.0f, 2.0f);
  EXPECT_NEAR((b.min_y + b.max_y) * 0.5f, 112.0f, 3.0f);

  const auto long_label =
      frames.settled_frame(kOutside, [&] { tab_button(kButton, "long", "wider than its button", {}, kTabFontTitle); });
  const Bounds l = bounds_of(long_label, label);
  // The label must pass both edges while its middle stays at 150, so it is neither cut, shifted to
  // start at the left edge nor shrunk to fit.
  EXPECT_LT(l.min_x, kButton.min_x);
  EXPECT_GT(l.max_x, kButton.max_x);
  EXPECT_NEAR((l.min_x + l.max_x) * 0.5f, 150.0f, 2.0f);
}

TEST(TabButton, the_font_size_scales_the_label) {
  ImguiFrames frames;
  const ImU32 label = rgba(207, 207, 207);
  float widths[2] = {};
  int i = 0;
  // The order matters: the small size fills widths[0] and the title size widths[1], which the
  // ratio below divides in that order.
  for (float size : {kTabFontSmall, kTabFontTitle}) {
    const auto vertices = frames.settled_frame(kOutside, [&] { tab_button(kButton, "sized", "Next >", {}, size); });
    const Bounds b = bounds_of(vertices, label);
    widths[i++] = b.max_x - b.min_x;
  }
  // Dividing the two widths cancels the text's own length and leaves the ratio of the sizes, 16 /
  // 11 or about 1.45.
  EXPECT_NEAR(widths[1] / widths[0], 16.0f / 11.0f, 0.1f);
}

TEST(TabButton, reports_a_click_when_pressed_and_released_over_it) {
  ImguiFrames frames;
  WidgetResponse response;
  const auto body = [&] { response = tab_button(kButton, "click_me", "Buy", {}, kTabFontNormal); };
  // Settling with the button up comes first, so that the next frame is seen as a press that began
  // over the button.
  frames.settled_frame(kInside, body);
  frames.frame(kInside, true, body);
  EXPECT_FALSE(response.clicked);
  frames.frame(kInside, false, body);
  EXPECT_TRUE(response.clicked);
  EXPECT_TRUE(response.hovered);
  // One more frame with nothing changed shows that the click is reported once and not for as long
  // as the pointer rests there.
  frames.frame(kInside, false, body);
  EXPECT_FALSE(response.clicked);
}

TEST(TabButton, a_disabled_button_never_reports_a_click) {
  ImguiFrames frames;
  WidgetResponse response;
  const auto body = [&] { response = tab_button(kButton, "no_click", "Buy", {.enabled = false}, kTabFontNormal); };
  // The same settle, press and release as for an enabled button, so only the enabled flag can
  // account for the missing click.
  frames.settled_frame(kInside, body);
  frames.frame(kInside, true, body);
  frames.frame(kInside, false, body);
  EXPECT_FALSE(response.clicked);
  EXPECT_TRUE(response.hovered);
}

TEST(TabButton, reports_a_secondary_press_only_when_enabled) {
  for (const bool enabled : {true, false}) {
    ImguiFrames frames;
    WidgetResponse response;
    const auto body = [&] { response = tab_button(kButton, "secondary", "Buy", {.enabled = enabled}, kTabFontNormal); };
    frames.settled_frame(kInside, body);
    // frame() writes only the primary button, so the secondary one is set directly and stays down
    // through both frames that follow.
    ImGui::GetIO().MouseDown[1] = true;
    frames.frame(kInside, false, body);
    // Unlike the primary click, this is reported in the frame of the press, without waiting for a
    // release.
    EXPECT_EQ(response.secondary_clicked, enabled) << enabled;
    EXPECT_FALSE(response.clicked) << enabled;
    // The button is still held here, so the press must not be reported a second time.
    frames.frame(kInside, false, body);
    EXPECT_FALSE(response.secondary_clicked) << enabled;
    ImGui::GetIO().MouseDown[1] = false;
  }
}

// Gives the keyboard focus to `id` and presses the activation key in the next frame.
bool activated_from_keyboard(ImguiFrames& frames, const std::function<bool()>& widget, const WidgetId& id) {
  bool clicked = false;
  frames.settled_frame(kOutside, [&] {
    clicked = widget();
    // Runs inside the body because resolving the id and setting the focus both need a current
    // window. The id must be the one the widget is drawn with, or the focus goes to nothing.
    ImGui::SetFocusID(id.resolve(), ImGui::GetCurrentWindow());
    // ImGui ignores the activation input while the navigation highlight is off.
    GImGui->NavDisableHighlight = false;
  });
  ImGui::GetIO().NavInputs[ImGuiNavInput_Activate] = 1.0f;
  // Collected with "or" over this frame and the next, so the result does not depend on which of
  // them reports the click. The pointer is away from the widget throughout, so the mouse cannot
  // cause it.
  frames.frame(kOutside, false, [&] { clicked |= widget(); });
  ImGui::GetIO().NavInputs[ImGuiNavInput_Activate] = 0.0f;
  frames.frame(kOutside, false, [&] { clicked |= widget(); });
  return clicked;
}

TEST(TabButton, keyboard_activation_clicks_an_enabled_button_only) {
  {
    // Each case has its own scope, so the first set of frames is gone, with its focus, before the
    // second begins.
    ImguiFrames frames;
    EXPECT_TRUE(activated_from_keyboard(
        frames, [] { return tab_button(kButton, "focus_me", "OK", {}, kTabFontNormal).clicked; }, "focus_me"));
  }
  {
    ImguiFrames frames;
    EXPECT_FALSE(activated_from_keyboard(
        frames, [] { return tab_button(kButton, "focus_me", "OK", {.enabled = false}, kTabFontNormal).clicked; },
        "focus_me"));
  }
}

TEST(WidgetIds, every_shape_of_identifier_source_gives_its_own_stable_id) {
  ImguiFrames frames;
  // Ids are resolved inside a frame because ImGui hashes a name together with the ids of the
  // current window.
  frames.frame(kOutside, false, [] {
    const ImGuiID name = WidgetId("store_buy").resolve();
    EXPECT_EQ(name, WidgetId("store_buy").resolve());
    EXPECT_EQ(name, ImGui::GetID("store_buy"));  // ImGui's own hashing of the name
    // A set drops duplicates, so two sources that gave the same id would leave fewer than eight
    // entries.
    const std::set<ImGuiID> ids = {name,
                                   WidgetId("store_buy", 0).resolve(),
                                   WidgetId("store_buy", 1).resolve(),
                                   WidgetId("store_buy", "x").resolve(),
                                   WidgetId("store_buy", "x", 0).resolve(),
                                   WidgetId("store_buy", "x", 1).resolve(),
                                   WidgetId("store_buy", "y", 1).resolve(),
                                   WidgetId("store_sell").resolve()};
    EXPECT_EQ(ids.size(), 8u);
    EXPECT_EQ(WidgetId("market", "tab", 2).resolve(), WidgetId("market", "tab", 2).resolve());
    // The number's type must not matter: an int 7 and a 64-bit 7 name the same widget.
    EXPECT_EQ(WidgetId("house_town", 7).resolve(), WidgetId("house_town", std::uint64_t{7}).resolve());
  });
}

// ---------------------------------------------------------------------------
// list_row_with_count
// ---------------------------------------------------------------------------

constexpr WidgetRect kRow{20, 200, 220, 222};
// The middle of kRow: (20 + 220) / 2 = 120 and (200 + 222) / 2 = 211.
const ImVec2 kOnRow(120, 211);

struct RowCase {
  const char* what;
  bool selected;
  std::uint64_t count;
  bool pointer_over;
  // A set rather than fixed fields, since a row without a background paints two colours and one
  // with a background three.
  std::set<ImU32> expected;
};

class RowColours : public testing::TestWithParam<RowCase> {};

TEST_P(RowColours, paint_background_label_and_count_in_the_client_colours) {
  const RowCase& c = GetParam();
  ImguiFrames frames;
  const auto vertices = frames.settled_frame(c.pointer_over ? kOnRow : kOutside, [&] {
    list_row_with_count(kRow, {"house_show", "all"}, "All", c.count, c.selected);
  });
  EXPECT_EQ(colours(vertices), c.expected) << c.what;
  // The hand cursor shows whenever the pointer is over the row, selected or not.
  EXPECT_EQ(frames.cursor() == ImGuiMouseCursor_Hand, c.pointer_over) << c.what;
}

// The count keeps this grey in every case below; only the label and the background change with the
// row's state.
constexpr ImU32 kCount = rgba(122, 122, 122);

// Being selected outweighs being empty: with a count of 0 the selected row keeps its own label
// colour. The dimmed label, 119, and the count, 122, are close but still distinct entries in the
// set.
INSTANTIATE_TEST_SUITE_P(
    States, RowColours,
    testing::Values(RowCase{"plain", false, 5, false, {rgba(192, 192, 192), kCount}},
                    RowCase{"hovered", false, 5, true, {rgba(46, 46, 46), rgba(192, 192, 192), kCount}},
                    // A row with nothing in it is dimmed but still shows "0".
                    RowCase{"empty", false, 0, false, {rgba(119, 119, 119), kCount}},
                    RowCase{"empty selected", true, 0, false, {rgba(51, 48, 31), rgba(232, 217, 160), kCount}},
                    // The selected row never paints the hover background.
                    RowCase{"selected hovered", true, 5, true, {rgba(51, 48, 31), rgba(232, 217, 160), kCount}}),
    [](const testing::TestParamInfo<RowCase>& info) {
      std::string name = info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// One glyph is one quad of 6 indexed vertices.
int glyphs(const Bounds& b) { return b.count / 6; }

TEST(ListRow, places_the_label_8_points_in_and_the_count_right_aligned_8_points_in) {
  ImguiFrames frames;
  const auto vertices = frames.settled_frame(kOutside, [&] {
    // The largest 64-bit value gives the longest count that can occur, 20 digits.
    list_row_with_count(kRow, {"market_category", "all"}, "Weapons", std::numeric_limits<std::uint64_t>::max(), false);
  });
  const Bounds label = bounds_of(vertices, rgba(192, 192, 192));
  // The label's ink may begin up to 2 points after the 8-point inset, between 28 and 30 here,
  // because a glyph need not start exactly at its origin.
  EXPECT_GE(label.min_x, kRow.min_x + 8.0f);
  EXPECT_LE(label.min_x, kRow.min_x + 10.0f);
  EXPECT_NEAR((label.min_y + label.max_y) * 0.5f, 211.0f, 3.0f);

  const Bounds count = bounds_of(vertices, kCount);
  EXPECT_EQ(glyphs(count), 20);  // 18446744073709551615
  // The same allowance on the right: the last digit ends between 210 and 212, with the row's edge
  // at 220.
  EXPECT_LE(count.max_x, kRow.max_x - 8.0f);
  EXPECT_GE(count.max_x, kRow.max_x - 10.0f);
  EXPECT_NEAR((count.min_y + count.max_y) * 0.5f, 211.0f, 3.0f);
}

TEST(ListRow, shows_zero_as_one_digit) {
  ImguiFrames frames;
  const auto vertices = frames.settled_frame(kOutside, [&] {
    list_row_with_count(kRow, {"bestiary_band", "x"}, "None", 0, false);
  });
  // A count of 0 must still paint a "0": 6 index entries, hence one glyph.
  EXPECT_EQ(glyphs(bounds_of(vertices, kCount)), 1);
}

TEST(ListRow, returns_true_for_the_frame_of_the_click) {
  ImguiFrames frames;
  bool clicked = false;
  const auto body = [&] { clicked = list_row_with_count(kRow, {"house_town", 3}, "Town", 12, false); };
  // The same order as for the button: settle, press, release, then an idle frame to show that the
  // click does not repeat.
  frames.settled_frame(kOnRow, body);
  frames.frame(kOnRow, true, body);
  EXPECT_FALSE(clicked);
  frames.frame(kOnRow, false, body);
  EXPECT_TRUE(clicked);
  frames.frame(kOnRow, false, body);
  EXPECT_FALSE(clicked);
}

TEST(ListRow, keyboard_activation_clicks_the_row) {
  ImguiFrames frames;
  // The id given last must equal the one the row is drawn with, since the focus is set by id
  // alone.
  EXPECT_TRUE(activated_from_keyboard(frames,
                                      [] {
                                        return list_row_with_count(kRow, {"house_town", 3}, "Town", 12, false);
                                      },
                                      {"house_town", 3}));
}

TEST(ListRow, a_row_not_drawn_in_a_frame_cannot_be_clicked_in_it) {
  ImguiFrames frames;
  bool clicked = false;
  const auto body = [&] { clicked = list_row_with_count(kRow, {"house_town", 3}, "Town", 12, false); };
  frames.settled_frame(kOnRow, body);
  frames.frame(kOnRow, true, body);
  // ImGui lets go of a pressed item that is not submitted in a frame, so when the row returns, the
  // earlier press no longer belongs to it.
  frames.frame(kOnRow, false, [] {});  // released while the row is not drawn
  frames.frame(kOnRow, false, body);
  EXPECT_FALSE(clicked);
}

}  // namespace
}  // namespace kavra::ui
