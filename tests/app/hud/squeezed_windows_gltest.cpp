// Large windows in a room smaller than their least size: whole frames of an application state in
// the game at 800 × 600 and at 1024 × 720 (the lootbox also at 1280 × 720), all at the interface size
// 200 %. The Market, the Forge, the lootbox at the end of its roll, the Options and an NPC window each
// lie in the room, at most its size; the close button stays at the window's top inside the room and
// closes the window; the wheel over the body scrolls it (down and across) until its last buttons lie
// inside the window and take a click; and what scrolls is clipped below the title row, whose controls
// the body's first row never overlaps.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/commerce/forge_window.hpp"
#include "app/commerce/lootbox_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/large_window_contents.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

enum class Squeezed { Market, Forge, Lootbox, Options, Npc };

struct SqueezedCase {
  const char* name;
  Squeezed window;
  int width;
  int height;
};

// A button at the end of a window's body and how the test sees that a click on it was taken.
struct LastButton {
  std::string label;
  std::function<bool()> taken;
  // Where other windows show a widget of the same label: the first one right of this widget, on its row.
  std::string beside = {};
  // What Escape undoes after the click, where it undoes something.
  std::function<bool()> undone_by_escape = {};
};

// The demo sheet's brown item, which can be carried.
constexpr std::uint16_t k_item = 101;
constexpr std::uint8_t k_forge_slot = 6;
constexpr std::uint32_t k_lena = 0x40000101;

ImRect rect_of(const test::WidgetRect& widget) { return ImRect(widget.min, widget.max); }

class SqueezedWindows : public testing::CharacterListAppGlTest, public ::testing::WithParamInterface<SqueezedCase> {
 protected:
  void SetUp() override {
    CharacterListAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    const SqueezedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), c.width, c.height));
    ASSERT_NO_FATAL_FAILURE(enter_world());
    // The menu bar's buttons as the player finds them at the usual interface size.
    if (c.window == Squeezed::Options) driver().click("Options");
    hud().ui.scale = 200;
    driver().frame(4);
    ASSERT_NO_FATAL_FAILURE(open_window());
    driver().frame(4);
    ASSERT_NE(window(), nullptr) << "the window is not shown";
  }

  void open_window() {
    switch (GetParam().window) {
      case Squeezed::Market: {
        session_->events.send(net::ev::MarketData{market_fixture::data(1000)});
        driver().frame(2);
        session_->events.send(net::ev::MarketOffers{
            {market_fixture::item_offer(1, "Rope", 3, 10), market_fixture::coin_offer(2, 50, 4)}});
        driver().frame(2);
        ASSERT_TRUE(app().market.has_value());
        app().market->selected_offer = 1;
        break;
      }
      case Squeezed::Forge: {
        testing::open_forge_with_carried_item(app(), k_forge_slot, k_item);
        break;
      }
      case Squeezed::Lootbox: {
        net::LootboxRoll roll{.title = "Gilded box", .reel = {}, .prize = 5, .text = "a fine find"};
        for (std::uint16_t i = 0; i < 8; ++i) {
          roll.reel.push_back(
              {static_cast<std::uint16_t>(3031 + i), static_cast<std::uint8_t>(i % 4), "prize " + std::to_string(i)});
        }
        session_->events.send(net::ev::LootboxReward{roll});
        driver().frame(2);
        ASSERT_TRUE(app().extra_windows.lootbox.has_value());
        // The roll is over: the prize and Collect show.
        app().extra_windows.lootbox->skipped = true;
        break;
      }
      case Squeezed::Options:
        break;
      case Squeezed::Npc: {
        net::CreatureInfo npc;
        npc.id = k_lena;
        npc.name = "Lena";
        npc.position = app().frame.player.position;
        npc.position.x += 1;
        npc.health = 100;
        npc.outfit.looktype = 1;
        app().world_map.creatures.insert_or_assign(npc.id, npc);
        app().interaction.creature_order.push_back(npc.id);
        windows::open_npc_window(app().interaction.npc_windows, "Lena");
        // A line typed and not yet said.
        lena()->input = "hello";
        app().interaction.last_greeted_npc = "Lena";
        const std::vector<net::NpcShopItem> offers = {
            {"apple", 7, 0, 3585, 0}, {"cheese", 11, 0, 3607, 0}, {"bread", 13, 0, 3600, 0}, {"ham", 17, 0, 3582, 0}};
        session_->events.send(net::ev::NpcShopOpened{offers, 500});
        for (int i = 1; i <= 6; ++i) {
          session_->events.send(
              net::ev::CreatureSpeech{"Lena", "line " + std::to_string(i), npc.position, net::SpeakType::Say});
          driver().frame();
        }
        break;
      }
    }
  }

  // Whether the finishing request of a lootbox opening has been sent since the window opened.
  bool lootbox_done_sent() {
    while (auto command = session_->commands.try_recv()) {
      if (std::holds_alternative<net::cmd::LootboxDone>(*command)) lootbox_done_seen_ = true;
    }
    return lootbox_done_seen_;
  }
  bool lootbox_done_seen_ = false;

  windows::NpcWindow* lena() {
    for (windows::NpcWindow& w : app().interaction.npc_windows) {
      if (w.npc_name == "Lena") return &w;
    }
    return nullptr;
  }

  const ImGuiWindow* window() {
    switch (GetParam().window) {
      case Squeezed::Market:
        return shown_window(ImHashStr("Market###market_window"));
      case Squeezed::Forge:
        return shown_window(ImHashStr(k_forge_window_name));
      case Squeezed::Lootbox:
        return shown_window(ImHashStr(k_lootbox_window_name));
      case Squeezed::Options:
        return shown_window(ui::kOptionsWindow);
      case Squeezed::Npc:
        return shown_window(ImHashStr(windows::npc_window_title("Lena").c_str()));
    }
    return nullptr;
  }

  bool closed() {
    switch (GetParam().window) {
      case Squeezed::Market:
        return !app().market.has_value();
      case Squeezed::Forge:
        return !app().interaction.forge.has_value();
      case Squeezed::Lootbox:
        return !app().extra_windows.lootbox.has_value() && lootbox_done_sent();
      case Squeezed::Options:
        return !hud().options.open;
      case Squeezed::Npc:
        return lena() == nullptr || !lena()->open;
    }
    return false;
  }

  // The buttons at the end of the body, in the order the test clicks them.
  std::vector<LastButton> last_buttons() {
    switch (GetParam().window) {
      case Squeezed::Market:
        return {{"market_buy", [this] { return app().market && app().market->confirm_offer.has_value(); }, "",
                 [this] { return app().market && !app().market->confirm_offer.has_value(); }}};
      case Squeezed::Forge:
        return {{"Cancel", [this] { return app().interaction.forge && !forge_any_filled(*app().interaction.forge); }}};
      case Squeezed::Lootbox:
        return {{"Collect", [this] { return !app().extra_windows.lootbox.has_value() && lootbox_done_sent(); }}};
      case Squeezed::Options:
        return {{"Keyboard Shortcuts...", [this] { return hud().open_key_bindings; }}};
      case Squeezed::Npc:
        return {{"Send", [this] { return lena() != nullptr && lena()->input.empty(); }, "npc_chat"},
                {"row 3 Buy", [this] { return lena() != nullptr && lena()->shop && lena()->shop->pending; }}};
    }
    return {};
  }

  // The widgets of the body's first row.
  std::vector<std::string> first_row() {
    switch (GetParam().window) {
      case Squeezed::Market:
        return {"Refresh"};
      case Squeezed::Forge:
        return {"Fuse"};
      case Squeezed::Lootbox:
        return {"YOU GOT"};
      case Squeezed::Options:
        return {"Textured background"};
      case Squeezed::Npc:
        return {"line 1"};
    }
    return {};
  }

  // The close button: the toolkit's own in its title bar, else the one the window paints.
  ImRect close_button() {
    const ImGuiWindow* shown = window();
    if (shown == nullptr) return ImRect();
    if ((shown->Flags & ImGuiWindowFlags_NoTitleBar) == 0) {
      const ImGuiStyle& style = ImGui::GetStyle();
      const ImRect bar = shown->TitleBarRect();
      const float side = ImGui::GetFontSize();
      return ImRect(bar.Max.x - side - 2.0f * style.FramePadding.x, bar.Min.y, bar.Max.x,
                    bar.Min.y + side + 2.0f * style.FramePadding.y);
    }
    // The painted one at the window's upper right corner (windows behind it paint theirs too).
    const ImRect corner(shown->Rect().Max.x - 50.0f, shown->Rect().Min.y, shown->Rect().Max.x,
                        shown->Rect().Min.y + 50.0f);
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label != "x" && widget.label != "custom_title_bar_close") continue;
      if (corner.Contains(rect_of(widget))) return rect_of(widget);
    }
    ADD_FAILURE() << "no close button at the window's upper right corner";
    return ImRect();
  }

  ImRect room() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* bar = ImGui::FindWindowByName("###game_hud_bottom_bar");
    return ImRect(0.0f, 0.0f, ImGui::GetIO().DisplaySize.x, bar != nullptr ? bar->Pos.y : 0.0f);
  }

  // The button's rectangle in the last frame.
  ImRect button_rect(const LastButton& button) {
    if (button.beside.empty()) return rect_of(driver().widget(button.label));
    const ImRect row = rect_of(driver().widget(button.beside));
    std::optional<ImRect> nearest;
    for (const test::WidgetRect& widget : driver().widgets()) {
      if (widget.label != button.label || widget.centre().y < row.Min.y || widget.centre().y > row.Max.y ||
          widget.min.x < row.Max.x - 1.0f) {
        continue;
      }
      if (!nearest || widget.min.x < nearest->Min.x) nearest = rect_of(widget);
    }
    if (!nearest) ADD_FAILURE() << "no " << button.label << " beside " << button.beside;
    return nearest.value_or(ImRect());
  }

  // A turn of the mouse wheel at the pointer, as the window reports it: one notch toward the player,
  // or across, to the right.
  void wheel(bool across) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    (across ? event.wheel.x : event.wheel.y) = -1;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    feed_ui_input(app(), event);
    driver().frame(2);
  }

  // The part of the screen where the button can be seen: what the window it lies in and
  // every window around that show of their areas (less scrollbars), found with the pointer on it.
  ImRect seen_through(const LastButton& button) {
    point_at(button_rect(button).GetCenter());
    driver().frame();
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* at = ImGui::GetCurrentContext()->HoveredWindow;
    const ImGuiWindow* root = window();
    if (at == nullptr || root == nullptr || at->RootWindow != root) return ImRect();
    ImRect clip = at->InnerClipRect;
    for (const ImGuiWindow* around = at->ParentWindow; around != nullptr && at != root; around = around->ParentWindow) {
      clip.ClipWith(around->InnerClipRect);
      at = around;
    }
    return clip;
  }

  // The window the wheel scrolled: the innermost under the pointer that moved its content.
  const ImGuiWindow* scrolled_window() {
    const ImGuiWindow* at = ImGui::GetCurrentContext()->HoveredWindow;
    for (; at != nullptr; at = at->ParentWindow) {
      if (at->Scroll.x > 0.0f || at->Scroll.y > 0.0f) return at;
      if ((at->Flags & ImGuiWindowFlags_ChildWindow) == 0) break;
    }
    return nullptr;
  }
};

TEST_P(SqueezedWindows, the_window_lies_in_the_room_and_its_close_button_lies_in_the_room_and_closes_it) {
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImRect room_now = room();
  ASSERT_GT(room_now.GetHeight(), 100.0f);
  const ImRect shown = window()->Rect();
  EXPECT_TRUE(room_now.Contains(shown)) << testing::describe_rect(shown) << " in " << testing::describe_rect(room_now);

  const ImRect close = close_button();
  EXPECT_TRUE(room_now.Contains(close)) << "close button at " << testing::describe_rect(close);
  EXPECT_TRUE(shown.Contains(close)) << "close button at " << testing::describe_rect(close) << ", window "
                                     << testing::describe_rect(shown);
  for (const std::string& label : first_row()) {
    SCOPED_TRACE(label);
    const auto noted = std::ranges::find_if(driver().widgets(), [&](const test::WidgetRect& widget) {
      return widget.label.find(label) != std::string::npos;
    });
    ASSERT_NE(noted, driver().widgets().end());
    const ImRect first = rect_of(*noted);
    EXPECT_FALSE(first.Overlaps(close)) << testing::describe_rect(first) << " over the close button "
                                        << testing::describe_rect(close);
    EXPECT_GE(first.Min.y, close.Max.y) << testing::describe_rect(first) << " beside the title row";
  }

  driver().click_at(pixels(close.GetCenter()));
  driver().frame(2);
  EXPECT_TRUE(closed()) << "the close button did not close the window";
}

TEST_P(SqueezedWindows, the_wheel_over_the_body_reaches_its_last_buttons_and_a_click_on_them_is_taken) {
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImRect close = close_button();
  const ImRect shown = window()->Rect();
  // Over the body, below the title row.
  const ImVec2 over_body(shown.Min.x + 24.0f, std::min(close.Max.y + 24.0f, shown.Max.y - 20.0f));
  for (const LastButton& button : last_buttons()) {
    SCOPED_TRACE(button.label);
    ASSERT_FALSE(button.taken());
    bool seen = false;
    ImRect clip;
    for (int notch = 0; notch < 40 && !seen; ++notch) {
      const ImRect at = button_rect(button);
      clip = seen_through(button);
      if (clip.Contains(at)) {
        seen = true;
        break;
      }
      // Down over the body until the button's row shows, then across over that row.
      const ImRect limit = clip.GetArea() > 0.0f ? clip : window()->InnerClipRect;
      const bool across = at.Min.y >= limit.Min.y && at.Max.y <= limit.Max.y;
      point_at(across ? ImVec2(over_body.x, at.GetCenter().y) : over_body);
      driver().frame();
      wheel(across);
    }
    ASSERT_TRUE(seen) << button.label << " at " << testing::describe_rect(button_rect(button)) << ", seen through "
                      << testing::describe_rect(clip);
    // What scrolled is clipped below the title row: nothing of the body is drawn over the close button.
    if (const ImGuiWindow* scrolled = scrolled_window()) {
      EXPECT_FALSE(scrolled->InnerClipRect.Overlaps(close_button()))
          << scrolled->Name << " clips to " << testing::describe_rect(scrolled->InnerClipRect);
    }
    EXPECT_TRUE(room().Contains(close_button()))
        << "the close button moved to " << testing::describe_rect(close_button());
    driver().click_at(pixels(button_rect(button).GetCenter()));
    driver().frame(2);
    EXPECT_TRUE(button.taken()) << "the click on " << button.label << " was not taken";
    if (button.undone_by_escape) {
      driver().press_key(SDL_SCANCODE_ESCAPE);
      driver().frame(2);
      EXPECT_TRUE(button.undone_by_escape()) << "Escape did not undo the click on " << button.label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AtInterfaceSize200, SqueezedWindows,
                         ::testing::Values(SqueezedCase{"market_800x600", Squeezed::Market, 800, 600},
                                           SqueezedCase{"market_1024x720", Squeezed::Market, 1024, 720},
                                           SqueezedCase{"forge_800x600", Squeezed::Forge, 800, 600},
                                           SqueezedCase{"forge_1024x720", Squeezed::Forge, 1024, 720},
                                           SqueezedCase{"lootbox_800x600", Squeezed::Lootbox, 800, 600},
                                           SqueezedCase{"lootbox_1280x720", Squeezed::Lootbox, 1280, 720},
                                           SqueezedCase{"options_800x600", Squeezed::Options, 800, 600},
                                           SqueezedCase{"options_1024x720", Squeezed::Options, 1024, 720},
                                           SqueezedCase{"npc_800x600", Squeezed::Npc, 800, 600},
                                           SqueezedCase{"npc_1024x720", Squeezed::Npc, 1024, 720}),
                         [](const ::testing::TestParamInfo<SqueezedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
