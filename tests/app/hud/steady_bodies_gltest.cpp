// Windows whose body scrolls under a title row, in whole frames of an application state in the game
// at the interface size 100 %: the Store, every Cyclopedia tab, the Guild, the Market, the Forge,
// Options, Keyboard Shortcuts and an NPC window. Each lays itself out alike in every idle frame, at
// its first size at 1280 × 720 (where no scrollbar shows) and where the room above the menu bar is
// within a scrollbar's width of its least size; a body scrolls on an axis exactly where it shows a
// scrollbar. The wheel pages the bestiary grid and the task cards where the body scrolls only
// sideways, and Keyboard Shortcuts keeps its title row in place while its body scrolls and, wider than
// the room, shows its footer whole above the scrollbar across its rows.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/commerce/forge_window.hpp"
#include "app/cyclopedia/guild_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/events.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/cyclopedia/guild_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/large_window_contents.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

enum class ScrollingBody { Store, Cyclopedia, Guild, Market, Forge, Options, KeyboardShortcuts, Npc };

struct BodyCase {
  const char* name;
  ScrollingBody window;
  // The tab clicked after opening (its label); none for the window's first page.
  const char* tab;
  // The child region the body scrolls in; none where the window itself scrolls.
  const char* region;
  // The window's least size where the player can make it larger; none where the window's size is
  // its content's (it is read at its first size).
  std::optional<ImVec2> least;
};

void PrintTo(const BodyCase& c, std::ostream* out) { *out << c.name; }

constexpr std::uint32_t k_steady_lena = 0x40000101;
constexpr std::uint16_t k_steady_item = 101;
constexpr std::uint8_t k_steady_forge_slot = 6;

// A widget as drawn in one frame.
struct SteadyWidget {
  std::string label;
  ImRect rect;
  bool operator==(const SteadyWidget& other) const {
    return label == other.label && rect.Min.x == other.rect.Min.x && rect.Min.y == other.rect.Min.y &&
           rect.Max.x == other.rect.Max.x && rect.Max.y == other.rect.Max.y;
  }
};

class SteadyBodyTest : public testing::SessionAppGlTest {
 protected:
  // The game at 1280 × 720 and 100 %, the window opened as the player opens it.
  void open(const BodyCase& c) {
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    case_ = c;
    switch (c.window) {
      case ScrollingBody::Store: {
        testing::send_store_contents(*session_);
        driver().frame(2);
        driver().click("Store");
        break;
      }
      case ScrollingBody::Cyclopedia: {
        driver().click("Cyclopedia");
        testing::send_cyclopedia_lists(*session_);
        break;
      }
      case ScrollingBody::Guild:
        // The player leads it: the message of the day and the invitations take edits.
        session_->events.send(
            net::ev::GuildInfo{guild_fixture::guild(3, guild_fixture::five_members(), "Meet at dusk.", {"Cy"})});
        driver().frame(2);
        driver().click("Guild");
        break;
      case ScrollingBody::Market:
        session_->events.send(net::ev::MarketData{market_fixture::data(1000)});
        driver().frame(2);
        session_->events.send(net::ev::MarketOffers{
            {market_fixture::item_offer(1, "Rope", 3, 10), market_fixture::coin_offer(2, 50, 4)}});
        break;
      case ScrollingBody::Forge: {
        testing::open_forge_with_carried_item(app(), k_steady_forge_slot, k_steady_item);
        break;
      }
      case ScrollingBody::Options:
        driver().click("Options");
        break;
      case ScrollingBody::KeyboardShortcuts:
        driver().click("Options");
        driver().frame(2);
        driver().click("Keyboard Shortcuts...");
        driver().frame(2);
        // Options closed again, so only the shortcuts stand in the room.
        hud().options.open = false;
        break;
      case ScrollingBody::Npc:
        ASSERT_NO_FATAL_FAILURE(open_lena());
        break;
    }
    driver().frame(3);
    if (c.tab != nullptr) {
      driver().click(c.tab);
      driver().frame(2);
    }
    driver().frame(3);
    ASSERT_NE(window(), nullptr) << "not shown";
  }

  void open_lena() {
    net::CreatureInfo npc;
    npc.id = k_steady_lena;
    npc.name = "Lena";
    npc.position = app().frame.player.position;
    npc.position.x += 1;
    npc.health = 100;
    npc.outfit.looktype = 1;
    app().world_map.creatures.insert_or_assign(npc.id, npc);
    app().interaction.creature_order.push_back(npc.id);
    windows::open_npc_window(app().interaction.npc_windows, "Lena");
    app().interaction.last_greeted_npc = "Lena";
    const std::vector<net::NpcShopItem> offers = {
        {"apple", 7, 0, 3585, 0}, {"cheese", 11, 0, 3607, 0}, {"bread", 13, 0, 3600, 0}, {"ham", 17, 0, 3582, 0}};
    session_->events.send(net::ev::NpcShopOpened{offers, 500});
    for (int i = 1; i <= 6; ++i) {
      session_->events.send(
          net::ev::CreatureSpeech{"Lena", "line " + std::to_string(i), npc.position, net::SpeakType::Say});
      driver().frame();
    }
  }

  const ImGuiWindow* window() {
    switch (case_.window) {
      case ScrollingBody::Store:
        return shown_window(ImHashStr("Store###store_window"));
      case ScrollingBody::Cyclopedia:
        return shown_window(ImHashStr("Cyclopedia###cyclopedia_window"));
      case ScrollingBody::Guild:
        return shown_window(ImHashStr(k_guild_window_name));
      case ScrollingBody::Market:
        return shown_window(ImHashStr("Market###market_window"));
      case ScrollingBody::Forge:
        return shown_window(ImHashStr(k_forge_window_name));
      case ScrollingBody::Options:
        return shown_window(ui::kOptionsWindow);
      case ScrollingBody::KeyboardShortcuts:
        return shown_window(ImHashStr("Keyboard Shortcuts###keybindings_window"));
      case ScrollingBody::Npc:
        return shown_window(ImHashStr(windows::npc_window_title("Lena").c_str()));
    }
    return nullptr;
  }

  // The window's region the body scrolls in (the window itself where it has none).
  const ImGuiWindow* body_region() {
    const ImGuiWindow* parent = window();
    if (parent == nullptr || case_.region == nullptr) return parent;
    const std::string part = std::string("/") + case_.region + "_";
    for (const ImGuiWindow* child : ImGui::GetCurrentContext()->Windows) {
      if (child->ParentWindow == parent && child->Active &&
          std::string_view(child->Name).find(part) != std::string_view::npos) {
        return child;
      }
    }
    return nullptr;
  }

  // The room above the menu bar of the last frame.
  ImRect room() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* bar = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return ImRect(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, bar != nullptr ? bar->Pos.y : 0.0f);
  }

  // The window's rectangle, its body's scroll and every widget drawn in the window, in this frame.
  std::vector<SteadyWidget> drawn() {
    std::vector<SteadyWidget> seen;
    const ImGuiWindow* shown = window();
    if (shown == nullptr) return seen;
    seen.push_back(SteadyWidget{"the window", shown->Rect()});
    if (const ImGuiWindow* region = body_region()) {
      seen.push_back(SteadyWidget{"the body's scroll", ImRect(region->Scroll, region->Scroll)});
    }
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (shown->Rect().Contains(widget.centre()))
        seen.push_back(SteadyWidget{widget.label, ImRect(widget.min, widget.max)});
    }
    return seen;
  }

  // Five idle frames lay the window out as the one before them.
  void expect_steady() {
    driver().frame();
    const std::vector<SteadyWidget> first = drawn();
    ASSERT_GT(first.size(), 2u);
    for (int frame = 1; frame <= 5; ++frame) {
      driver().frame();
      const std::vector<SteadyWidget> now = drawn();
      if (now == first) continue;
      std::string moved;
      for (std::size_t i = 0; i < std::max(first.size(), now.size()); ++i) {
        if (i < first.size() && i < now.size() && first[i] == now[i]) continue;
        const auto describe = [](const std::vector<SteadyWidget>& list, std::size_t at) {
          return at < list.size() ? list[at].label + " at " + testing::describe_rect(list[at].rect)
                                  : std::string("none");
        };
        moved = describe(first, i) + ", then " + describe(now, i);
        break;
      }
      ADD_FAILURE() << "idle frame " << frame << " laid the window out anew: " << moved;
      return;
    }
  }

  // The body scrolls on an axis exactly where it shows a scrollbar.
  void expect_scrolls_where_a_bar_shows() {
    const ImGuiWindow* region = body_region();
    ASSERT_NE(region, nullptr) << "no body region";
    EXPECT_EQ(region->ScrollMax.x > 0.0f, region->ScrollbarX)
        << "scrolls across by " << region->ScrollMax.x << " with" << (region->ScrollbarX ? "" : "out") << " a bar";
    EXPECT_EQ(region->ScrollMax.y > 0.0f, region->ScrollbarY)
        << "scrolls down by " << region->ScrollMax.y << " with" << (region->ScrollbarY ? "" : "out") << " a bar";
  }

  BodyCase case_{};
};

class OpenedBody : public SteadyBodyTest, public ::testing::WithParamInterface<BodyCase> {
 protected:
  void SetUp() override {
    SteadyBodyTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
  }
};

// Two suites, so that the two halves run side by side.
class SteadyAtFirstSize : public OpenedBody {};
class SteadyNearLeastSize : public OpenedBody {};

TEST_P(SteadyAtFirstSize, holds_still_without_a_scrollbar) {
  ASSERT_NO_FATAL_FAILURE(expect_steady());
  const ImGuiWindow* shown = window();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(shown->ScrollbarX || shown->ScrollbarY) << "the window shows a scrollbar";
  const ImGuiWindow* region = body_region();
  ASSERT_NE(region, nullptr) << "no body region";
  EXPECT_FALSE(region->ScrollbarX) << "the body shows a scrollbar across";
  EXPECT_FALSE(region->ScrollbarY) << "the body shows a scrollbar down";
  expect_scrolls_where_a_bar_shows();
}

TEST_P(SteadyNearLeastSize, holds_still_where_the_room_is_within_a_scrollbars_width_of_it) {
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const float bar = ImGui::GetStyle().ScrollbarSize;
  const ImVec2 least = GetParam().least.value_or(window()->Size);
  const float below_room = ImGui::GetIO().DisplaySize.y - room().Max.y;
  // At the least size, and half a scrollbar short of it or past it on each axis: where one axis's
  // scrollbar takes the room the other needs, and where neither or both need one.
  const float half = std::floor(bar / 2.0f);
  const ImVec2 offsets[] = {{0.0f, 0.0f}, {-half, half}, {half, -half}, {-half, -half}, {half, half}};
  for (const ImVec2 offset : offsets) {
    SCOPED_TRACE("room " + std::to_string(offset.x) + ", " + std::to_string(offset.y) + " off the least size");
    const int width = static_cast<int>(least.x + offset.x);
    const float height = least.y + offset.y;
    ASSERT_NO_FATAL_FAILURE(resize(width, static_cast<int>(height + below_room)));
    // The menu bar's height may change with the width; the room is what counts.
    const float off = height - room().Max.y;
    if (off != 0.0f) {
      ASSERT_NO_FATAL_FAILURE(resize(width, static_cast<int>(height + below_room + off)));
    }
    ASSERT_EQ(room().Max.y, height);
    ASSERT_NE(window(), nullptr) << "not shown";
    ASSERT_NO_FATAL_FAILURE(expect_steady());
    expect_scrolls_where_a_bar_shows();
  }
}

// The Quests, Houses and Titles tabs are shown with the server's contents still to come.
const BodyCase k_bodies[] = {
    {"store", ScrollingBody::Store, nullptr, "store_body", ImVec2(640.0f, 460.0f)},
    {"cyclopedia_bestiary", ScrollingBody::Cyclopedia, nullptr, "cyclopedia_body", ImVec2(780.0f, 640.0f)},
    {"cyclopedia_tasks", ScrollingBody::Cyclopedia, "Tasks ", "cyclopedia_body", ImVec2(780.0f, 640.0f)},
    {"cyclopedia_quests", ScrollingBody::Cyclopedia, "Quests ", "cyclopedia_body", ImVec2(780.0f, 640.0f)},
    {"cyclopedia_houses", ScrollingBody::Cyclopedia, "Houses ", "cyclopedia_body", ImVec2(780.0f, 640.0f)},
    {"cyclopedia_titles", ScrollingBody::Cyclopedia, "Titles", "cyclopedia_body", ImVec2(780.0f, 640.0f)},
    {"guild", ScrollingBody::Guild, nullptr, "guild_body", ImVec2(680.0f, 440.0f)},
    {"market", ScrollingBody::Market, nullptr, "market_body", std::nullopt},
    {"forge", ScrollingBody::Forge, nullptr, "forge_body", std::nullopt},
    {"options", ScrollingBody::Options, nullptr, "options_rows", std::nullopt},
    {"keyboard_shortcuts", ScrollingBody::KeyboardShortcuts, nullptr, "keybindings_body", std::nullopt},
    {"npc", ScrollingBody::Npc, nullptr, nullptr, std::nullopt},
};

std::string body_case_name(const ::testing::TestParamInfo<BodyCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Windows, SteadyAtFirstSize, ::testing::ValuesIn(k_bodies), body_case_name);
INSTANTIATE_TEST_SUITE_P(Windows, SteadyNearLeastSize, ::testing::ValuesIn(k_bodies), body_case_name);

// A page turner in a body that scrolls only sideways, and what the test reads of its page.
struct TurnerCase {
  const char* name;
  const char* tab;
  // A widget over the grid or the cards.
  const char* over;
  std::uint64_t CyclopediaState::*page;
};

void PrintTo(const TurnerCase& c, std::ostream* out) { *out << c.name; }

class PagesBesideASidewaysBody : public SteadyBodyTest, public ::testing::WithParamInterface<TurnerCase> {};

TEST_P(PagesBesideASidewaysBody, the_wheel_turns_the_page_and_shift_with_the_wheel_scrolls_the_body) {
  const TurnerCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(BodyCase{c.name, ScrollingBody::Cyclopedia, c.tab, "cyclopedia_body", std::nullopt}));
  // Narrower than the Cyclopedia's least width, and as tall as its first size.
  ASSERT_NO_FATAL_FAILURE(resize(700, 720));
  driver().frame(2);
  const ImGuiWindow* region = body_region();
  ASSERT_NE(region, nullptr);
  ASSERT_TRUE(region->ScrollbarX) << "the body does not scroll across";
  ASSERT_FALSE(region->ScrollbarY) << "the body scrolls down";
  const test::WidgetRect over = driver().widget(c.over);
  driver().move_pointer(over.centre().x, over.centre().y);
  driver().frame();
  CyclopediaState& state = app().cyclopedia;
  ASSERT_EQ(state.*c.page, 0u);

  driver().wheel(1);
  driver().frame(2);
  EXPECT_EQ(state.*c.page, 1u) << "the wheel did not turn the page";
  EXPECT_EQ(body_region()->Scroll.x, 0.0f);

  driver().key_down(SDL_SCANCODE_LSHIFT, {.shift = true});
  driver().frame();
  driver().wheel(1);
  driver().frame(2);
  driver().key_up(SDL_SCANCODE_LSHIFT);
  driver().frame();
  EXPECT_EQ(state.*c.page, 1u) << "Shift with the wheel turned the page";
  EXPECT_GT(body_region()->Scroll.x, 0.0f) << "Shift with the wheel did not scroll the body across";
}

INSTANTIATE_TEST_SUITE_P(Cyclopedia, PagesBesideASidewaysBody,
                         ::testing::Values(TurnerCase{"bestiary", nullptr, "Creature 0",
                                                      &CyclopediaState::bestiary_page},
                                           TurnerCase{"tasks", "Tasks ", "Task 0", &CyclopediaState::task_offset}),
                         [](const ::testing::TestParamInfo<TurnerCase>& info) { return std::string(info.param.name); });

class SqueezedShortcuts : public SteadyBodyTest {};

// At 800 × 600 and 200 % the shortcuts are wider and taller than the room: the wheel, with Shift and
// without, scrolls the rows under the title row, which stays where it is with its close button.
TEST_F(SqueezedShortcuts, the_wheel_over_the_body_leaves_the_title_row_in_place) {
  ASSERT_NO_FATAL_FAILURE(open(
      BodyCase{"keyboard_shortcuts", ScrollingBody::KeyboardShortcuts, nullptr, "keybindings_body", std::nullopt}));
  ASSERT_NO_FATAL_FAILURE(resize(800, 600));
  hud().ui.scale = 200;
  driver().frame(4);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  ASSERT_EQ(ImGui::GetIO().DisplaySize.x, 400.0f);
  const ImGuiWindow* shown = window();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(room().Contains(shown->Rect())) << testing::describe_rect(shown->Rect());
  // The window's title bar and close button: the last ones noted before its first row of keys (the
  // windows under it note theirs too).
  const auto title_row = [&] {
    std::vector<SteadyWidget> row(2);
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label.ends_with(" primary")) break;
      if (widget.label == "custom_title_bar") row[0] = SteadyWidget{widget.label, ImRect(widget.min, widget.max)};
      if (widget.label == "custom_title_bar_close") row[1] = SteadyWidget{widget.label, ImRect(widget.min, widget.max)};
    }
    return row;
  };
  const std::vector<SteadyWidget> before = title_row();
  ASSERT_TRUE(shown->Rect().Contains(before[0].rect)) << testing::describe_rect(before[0].rect);
  ASSERT_TRUE(shown->Rect().Contains(before[1].rect)) << testing::describe_rect(before[1].rect);
  const ImRect window_before = shown->Rect();

  const float zoom = app().ui_zoom.factor();
  const ImGuiWindow* region = body_region();
  ASSERT_NE(region, nullptr);
  ASSERT_TRUE(region->ScrollbarX) << "the body does not scroll across";
  const ImVec2 over = region->InnerRect.GetCenter();
  driver().move_pointer(over.x * zoom, over.y * zoom);
  driver().frame();
  driver().key_down(SDL_SCANCODE_LSHIFT, {.shift = true});
  driver().frame();
  for (int notch = 0; notch < 4; ++notch) {
    driver().wheel(1);
    driver().frame(2);
  }
  driver().key_up(SDL_SCANCODE_LSHIFT);
  driver().frame();
  EXPECT_GT(body_region()->Scroll.x, 0.0f) << "Shift with the wheel did not scroll the body across";
  for (int notch = 0; notch < 4; ++notch) {
    driver().wheel(1);
    driver().frame(2);
  }
  EXPECT_EQ(title_row(), before) << "the title row moved";
  EXPECT_EQ(window()->Rect().Min.x, window_before.Min.x);
  EXPECT_EQ(window()->Rect().Min.y, window_before.Min.y);
  EXPECT_EQ(window()->Scroll.x, 0.0f);
  EXPECT_EQ(window()->Scroll.y, 0.0f);
}

// A screen and an interface size at which Keyboard Shortcuts is wider than the room above the menu
// bar.
struct WideScreenCase {
  const char* name;
  int width;
  int height;
  int scale;
};

void PrintTo(const WideScreenCase& c, std::ostream* out) { *out << c.name; }

class WideShortcuts : public SteadyBodyTest, public ::testing::WithParamInterface<WideScreenCase> {
 protected:
  // Clicks the widget noted as `label`, at the interface size in use.
  void click_scaled(std::string_view label) {
    const float zoom = app().ui_zoom.factor();
    const ImVec2 at = driver().widget(label).centre();
    driver().click_at(ImVec2(at.x * zoom, at.y * zoom));
  }

  // Turns the wheel over the body a notch at a time until the widget noted as `label` lies in its
  // visible part, or the rows are at their end.
  void wheel_down_to(std::string_view label) {
    const float zoom = app().ui_zoom.factor();
    const ImVec2 over = body_region()->InnerRect.GetCenter();
    driver().move_pointer(over.x * zoom, over.y * zoom);
    driver().frame();
    for (int notch = 0; notch < 40 && !body_region()->InnerRect.Contains(driver().widget(label).centre()) &&
                        body_region()->Scroll.y < body_region()->ScrollMax.y;
         ++notch) {
      driver().wheel(1);
      driver().frame(2);
    }
  }
};

// The player chooses the interface size, then opens Keyboard Shortcuts from Options: the rows scroll
// across, and the bar across them takes room of its own, so the footer ("Reset to defaults" and its
// hint) shows whole above the bar without scrolling down, with the window whole in the room. The
// second screen is the smallest client area at the largest interface size: the room still holds the
// rows and the bar.
TEST_P(WideShortcuts, the_footer_shows_whole_above_the_scrollbar_across) {
  const WideScreenCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(demo_app(), c.width, c.height));
  hud().ui.scale = static_cast<std::uint16_t>(c.scale);
  driver().frame(3);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  ASSERT_EQ(ImGui::GetIO().DisplaySize.x, static_cast<float>(c.width) * 100.0f / static_cast<float>(c.scale));
  // A narrow bar keeps Options under its last button, "…".
  if (!driver().has_widget("Options")) {
    click_scaled("…");
    driver().frame();
  }
  click_scaled("Options");
  driver().frame(2);
  // Where Options is lower than its rows, they scroll up to the button.
  case_ = BodyCase{"options", ScrollingBody::Options, nullptr, "options_rows", std::nullopt};
  ASSERT_NE(body_region(), nullptr) << "Options not shown";
  wheel_down_to("Keyboard Shortcuts...");
  click_scaled("Keyboard Shortcuts...");
  driver().frame(2);
  // Options closed again, so only the shortcuts stand in the room.
  hud().options.open = false;
  driver().frame(3);
  case_ = BodyCase{"keyboard_shortcuts", ScrollingBody::KeyboardShortcuts, nullptr, "keybindings_body", std::nullopt};
  ASSERT_NE(window(), nullptr) << "not shown";
  ASSERT_NO_FATAL_FAILURE(expect_steady());
  expect_scrolls_where_a_bar_shows();
  EXPECT_TRUE(room().Contains(window()->Rect())) << "the window at " << testing::describe_rect(window()->Rect());

  const ImGuiWindow* region = body_region();
  ASSERT_NE(region, nullptr) << "no body region";
  ASSERT_TRUE(region->ScrollbarX) << "the rows fit across";
  EXPECT_FALSE(region->ScrollbarY) << "the rows scroll down in a room that holds them and the bar across";
  const test::WidgetRect reset = driver().widget("Reset to defaults");
  const test::WidgetRect hint = driver().widget("keybindings_hint");
  const ImRect footer(ImMin(reset.min, hint.min), ImMax(reset.max, hint.max));
  const ImRect across = ImGui::GetWindowScrollbarRect(const_cast<ImGuiWindow*>(region), ImGuiAxis_X);
  EXPECT_LE(footer.Max.y, across.Min.y) << "the footer at " << testing::describe_rect(footer)
                                        << " reaches under the scrollbar at " << testing::describe_rect(across);
  EXPECT_GE(footer.Min.y, region->InnerRect.Min.y)
      << "the footer at " << testing::describe_rect(footer) << " starts above the rows' area at "
      << testing::describe_rect(region->InnerRect);
}

INSTANTIATE_TEST_SUITE_P(Screens, WideShortcuts,
                         ::testing::Values(WideScreenCase{"at_1280x720_and_125", 1280, 720, 125},
                                           WideScreenCase{"at_800x600_and_200", 800, 600, 200}),
                         [](const ::testing::TestParamInfo<WideScreenCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
