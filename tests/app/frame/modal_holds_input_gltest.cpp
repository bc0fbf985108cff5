// A modal dialog of the toolkit takes every input until it closes, the keyboard too, and the click
// that closes it, or that closes a pop-up menu, is the dialog's or the menu's: nothing behind them
// acts on its press or its release. The game's own dialogs that take no input of their own keep
// passing the clicks beside them to the world. Whole frames of the program at 1280 × 720 on a grass
// field, keys and pointer events as SDL events, the test's session standing for the server.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t k_shopkeeper = 0x80000010u;

// A request as a short text: "walk", "buy", "logout" or "other".
std::string request_word(const net::ClientCommand& command) {
  if (std::holds_alternative<net::cmd::Walk>(command) || std::holds_alternative<net::cmd::AutoWalk>(command)) {
    return "walk";
  }
  if (const auto* market = std::get_if<net::cmd::MarketRequest>(&command)) {
    return std::holds_alternative<net::market_request::Buy>(market->request) ? "buy" : "other";
  }
  if (std::holds_alternative<net::cmd::Logout>(command)) return "logout";
  return "other";
}

// Grass far around the player (at 5, 5, 7), so that a click anywhere on the world can walk.
WorldMap grass_field() {
  WorldMap map;
  for (std::int32_t y = -20; y < 30; ++y) {
    for (std::int32_t x = -30; x < 40; ++x) {
      assets::Tile tile;
      tile.ground = 100;
      map.tiles.insert_or_assign(core::Position{x, y, 7}, tile);
    }
  }
  return map;
}

class ModalHoldsInput : public testing::SessionAppGlTest {
 public:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(grass_field()), 1280, 720));
    // F1 puts its text into the chat line without saying it.
    hud().hotkey_bar[0] = ui::HotkeySlot{"hello", false};
    driver().frame(2);
    sent();
  }

  // The requests sent since the last call, as texts.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    while (auto command = session_->commands.try_recv()) out.push_back(request_word(*command));
    return out;
  }

  net::EventSink& server() { return session_->events; }

  // A key pressed and let go, with Ctrl held around it when asked, then frames for what it did.
  void press(int scancode, bool ctrl = false) {
    if (ctrl) driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    driver().press_key(scancode, {.ctrl = ctrl});
    if (ctrl) driver().key_up(SDL_SCANCODE_LCTRL);
    driver().frame(3);
  }

  int open_popups() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return ImGui::GetCurrentContext()->OpenPopupStack.Size;
  }

  ImRect window_rect(std::string_view id) {
    const ImGuiWindow* window = shown_window(id);
    if (window == nullptr) {
      ADD_FAILURE() << id << " is not shown";
      return {};
    }
    return window->Rect();
  }

  // The centre of a grass tile near the player with no window over it, in window pixels: there the
  // toolkit hovers the world's own window. Looked for while no modal dialog dims the screen.
  ImVec2 world_spot() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const auto covered = [&g](ImVec2 at) {
      for (const ImGuiWindow* window : g.Windows) {
        if (!window->Active || window->Hidden || (window->Flags & ImGuiWindowFlags_ChildWindow) != 0) continue;
        if ((window->Flags & ImGuiWindowFlags_NoInputs) != 0) continue;
        if (std::strcmp(window->Name, "Game###game_viewport_window") == 0) continue;
        if (window->Rect().Contains(at)) return true;
      }
      return false;
    };
    const auto& [left, top, width, height] = app().game_frame.view.view_rect;
    for (std::int32_t distance = 2; distance < 20; ++distance) {
      for (const auto& [dx, dy] : {std::pair{-distance, 0}, std::pair{0, distance}, std::pair{-distance, distance},
                                   std::pair{distance, 0}, std::pair{0, -distance}, std::pair{-distance, -distance}}) {
        const ImVec2 at = testing::tile_centre(app(), 5 + dx, 5 + dy);
        const bool in_view = at.x > left + 8 && at.x < left + width - 8 && at.y > top + 8 && at.y < top + height - 8;
        if (in_view && !covered(ImVec2(at.x / pixel_factor(), at.y / pixel_factor()))) return at;
      }
    }
    ADD_FAILURE() << "no tile of the world is free of windows";
    return {};
  }

  float pixel_factor() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return static_cast<float>(app().surface_config.width) / ImGui::GetIO().DisplaySize.x;
  }

  // The pointer moves onto `at` and stays there for a frame: the toolkit hovers the world there.
  void hover_world_at(ImVec2 at) {
    driver().move_pointer(at.x, at.y);
    driver().frame();
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* hovered = ImGui::GetCurrentContext()->HoveredWindow;
    ASSERT_NE(hovered, nullptr);
    ASSERT_STREQ(hovered->RootWindow->Name, "Game###game_viewport_window") << "a window lies over the spot";
  }

  // The store as the server lists it, with the player's coins, opened from the menu bar.
  void open_store() {
    net::StoreOffers offers;
    offers.offers.push_back(net::StoreOffer{.category = "Extras",
                                            .name = "Name Change",
                                            .description = "A new name.",
                                            .price = 250,
                                            .offer_id = 3,
                                            .icon_item_id = 101,
                                            .kind = 2});
    server().send(net::ev::StoreOffers{offers});
    server().send(net::ev::CoinBalance{.coins = 500, .reserved_coins = 0});
    driver().frame(2);
    driver().click("Store");
    driver().frame(3);
    ASSERT_TRUE(app().store.has_value());
  }

  // The market as the server opens it, with one offer of the demo item selected.
  void open_market() {
    net::MarketData data;
    data.depot_town = "Thais";
    data.bank_balance = 1000;
    net::MarketOffer offer;
    offer.offer_id = 1;
    offer.item = net::MarketItem{.name = "Stone", .second_text = {}, .third_text = {}, .item_id = 101, .amount = 1};
    offer.price = 10;
    offer.seller = "Bo";
    data.offers.push_back(offer);
    server().send(net::ev::MarketData{data});
    driver().frame(2);
    server().send(net::ev::MarketOffers{{offer}});
    driver().frame(3);
    ASSERT_TRUE(app().market.has_value());
    app().market->selected_offer = 1;
    driver().frame(2);
  }

  // Lena beside the player, greeted, with her trade panel open.
  void open_npc_shop() {
    net::CreatureInfo npc;
    npc.id = k_shopkeeper;
    npc.name = "Lena";
    npc.position = {6, 5, 7};
    npc.health = 100;
    npc.outfit.looktype = 1;
    app().world_map.creatures.insert_or_assign(npc.id, npc);
    app().interaction.creature_order.push_back(npc.id);
    windows::open_npc_window(app().interaction.npc_windows, "Lena");
    app().interaction.last_greeted_npc = "Lena";
    server().send(net::ev::NpcShopOpened{{net::NpcShopItem{"Stone", 10, 5, 101, 0}}, 500});
    driver().frame(3);
  }
  windows::NpcWindow* lena() {
    for (windows::NpcWindow& w : app().interaction.npc_windows) {
      if (w.npc_name == "Lena") return &w;
    }
    return nullptr;
  }
};

// -----------------------------------------------------------------------------
// Keys behind a modal dialog
// -----------------------------------------------------------------------------

struct ModalCase {
  const char* name;
  // Opens the window the dialog belongs to, then the dialog, as the player does.
  std::function<void(ModalHoldsInput&)> open_window;
  std::function<void(ModalHoldsInput&)> open_dialog;
  std::function<bool(App&)> dialog_open;
};

void PrintTo(const ModalCase& c, std::ostream* out) { *out << c.name; }

std::vector<ModalCase> modal_cases() {
  return {
      {"send_coins", [](ModalHoldsInput& t) { t.open_store(); },
       [](ModalHoldsInput& t) {
         t.driver().click("Send coins");
         t.driver().frame(2);
       },
       [](App& app) { return app.store && app.store->send_form; }},
      {"market_buy_confirmation", [](ModalHoldsInput& t) { t.open_market(); },
       [](ModalHoldsInput& t) {
         t.driver().click("market_buy");
         t.driver().frame(2);
       },
       [](App& app) { return app.market && app.market->confirm_offer; }},
  };
}

class KeysBehindAModal : public ModalHoldsInput, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(KeysBehindAModal, no_key_acts_behind_the_dialog_and_escape_closes_it) {
  const ModalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.open_window(*this));
  ASSERT_NO_FATAL_FAILURE(c.open_dialog(*this));
  ASSERT_TRUE(c.dialog_open(app())) << "the dialog did not open";
  sent();
  const std::size_t tab = hud().chat_state.selected_tab;
  const struct {
    const char* what;
    int key;
    bool ctrl;
  } keys[] = {
      {"D", SDL_SCANCODE_D, false},     {"D again", SDL_SCANCODE_D, false}, {"Enter", SDL_SCANCODE_RETURN, false},
      {"F1", SDL_SCANCODE_F1, false},   {"Ctrl+L", SDL_SCANCODE_L, true},   {"Tab", SDL_SCANCODE_TAB, false},
      {"Ctrl+Q", SDL_SCANCODE_Q, true},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(k.what);
    press(k.key, k.ctrl);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_EQ(app().frame.player.position, (core::Position{5, 5, 7}));
    EXPECT_EQ(hud().chat_state.selected_tab, tab);
    EXPECT_FALSE(hud().chat_state.chat_on);
    EXPECT_EQ(hud().chat_state.draft, "");
    EXPECT_FALSE(app().logout_confirm_open);
    EXPECT_FALSE(app().quit_confirm_open);
    EXPECT_TRUE(c.dialog_open(app())) << "the dialog closed";
  }

  press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(c.dialog_open(app())) << "Escape did not close the dialog";
  EXPECT_EQ(open_popups(), 0);
  press(SDL_SCANCODE_D);
  EXPECT_EQ(sent(), std::vector<std::string>{"walk"});
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeysBehindAModal, ::testing::ValuesIn(modal_cases()),
                         [](const ::testing::TestParamInfo<ModalCase>& info) { return info.param.name; });

// -----------------------------------------------------------------------------
// The click that closes a modal dialog or a pop-up menu
// -----------------------------------------------------------------------------

struct ClosingClickCase {
  const char* name;
  // Opens what the click closes, with the windows it belongs to already open.
  std::function<void(ModalHoldsInput&)> open_window;
  std::function<void(ModalHoldsInput&)> open;
  std::function<bool(ModalHoldsInput&)> showing;
  // The button of the closing click.
  int button = 0;
};

void PrintTo(const ClosingClickCase& c, std::ostream* out) { *out << c.name; }

bool any_popup_open(ModalHoldsInput& t) { return t.open_popups() > 0; }

std::vector<ClosingClickCase> closing_click_cases() {
  const auto open_chat_opacity = [](ModalHoldsInput& t) {
    const ImRect chat = t.window_rect(ui::kChatWindow);
    // The opacity menu opens from a secondary click on the Chat's title bar.
    t.driver().click_at(ImVec2(chat.Min.x + 60.0f, chat.Min.y + 8.0f), 1);
    t.driver().frame();
  };
  const auto open_options = [](ModalHoldsInput& t) {
    t.driver().click("Options");
    t.driver().frame(3);
    ASSERT_TRUE(t.driver().has_widget("options_ui_scale"));
  };
  return {
      {"send_coins_backdrop", [](ModalHoldsInput& t) { t.open_store(); },
       [](ModalHoldsInput& t) {
         t.driver().click("Send coins");
         t.driver().frame(2);
       },
       [](ModalHoldsInput& t) { return t.app().store && t.app().store->send_form; }},
      {"market_confirmation_backdrop", [](ModalHoldsInput& t) { t.open_market(); },
       [](ModalHoldsInput& t) {
         t.driver().click("market_buy");
         t.driver().frame(2);
       },
       [](ModalHoldsInput& t) { return t.app().market && t.app().market->confirm_offer; }},
      {"chat_opacity_menu", [](ModalHoldsInput&) {}, open_chat_opacity, any_popup_open},
      {"chat_opacity_menu_closed_by_a_right_click", [](ModalHoldsInput&) {}, open_chat_opacity, any_popup_open, 1},
      {"options_interface_size_drop_down", open_options,
       [](ModalHoldsInput& t) {
         t.driver().click("options_ui_scale");
         t.driver().frame(2);
       },
       any_popup_open},
  };
}

class ClosingClick : public ModalHoldsInput, public ::testing::WithParamInterface<ClosingClickCase> {};

TEST_P(ClosingClick, the_click_on_the_world_that_closes_it_acts_on_nothing_behind_it) {
  const ClosingClickCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.open_window(*this));
  const ImVec2 world = world_spot();
  ASSERT_NO_FATAL_FAILURE(hover_world_at(world));
  const std::uint16_t scale = hud().ui.scale;
  const struct {
    const char* what;
    // Frames between the press and the release: none when both are read before one frame.
    int frames_held;
  } timings[] = {{"released in the next frame", 1}, {"released a frame later", 2}, {"pressed and released at once", 0}};
  for (const auto& timing : timings) {
    SCOPED_TRACE(timing.what);
    c.open(*this);
    ASSERT_TRUE(c.showing(*this)) << "it did not open";
    driver().move_pointer(world.x, world.y);
    driver().frame(2);
    sent();

    driver().pointer_down(c.button);
    driver().frame(timing.frames_held);
    EXPECT_EQ(sent(), std::vector<std::string>{}) << "the press alone acted";
    driver().pointer_up(c.button);
    driver().frame(4);
    EXPECT_FALSE(c.showing(*this)) << "the click did not close it";
    EXPECT_EQ(open_popups(), 0);
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_EQ(app().frame.player.position, (core::Position{5, 5, 7}));
    EXPECT_FALSE(app().interaction.open_context_menu.has_value());
    EXPECT_FALSE(app().market && app().market->pending_buy.has_value()) << "the purchase went ahead";
    EXPECT_EQ(hud().ui.scale, scale);
  }
  // Once it is closed, a click on the same place walks there.
  driver().click_at(world);
  driver().frame(2);
  EXPECT_EQ(sent(), std::vector<std::string>{"walk"});
}

INSTANTIATE_TEST_SUITE_P(ModalsAndMenus, ClosingClick, ::testing::ValuesIn(closing_click_cases()),
                         [](const ::testing::TestParamInfo<ClosingClickCase>& info) { return info.param.name; });

// -----------------------------------------------------------------------------
// The game's dialogs that take no input of their own
// -----------------------------------------------------------------------------

struct GameDialogCase {
  const char* name;
  // Opens the dialog as the game does.
  std::function<void(ModalHoldsInput&)> open;
  std::function<bool(ModalHoldsInput&)> showing;
};

void PrintTo(const GameDialogCase& c, std::ostream* out) { *out << c.name; }

std::vector<GameDialogCase> game_dialog_cases() {
  return {
      {"shop_purchase_confirmation",
       [](ModalHoldsInput& t) {
         t.open_npc_shop();
         t.driver().click("row 0 Buy");
       },
       [](ModalHoldsInput& t) { return t.lena() != nullptr && t.lena()->shop && t.lena()->shop->pending; }},
      {"logout_question", [](ModalHoldsInput& t) { t.app().logout_confirm_open = true; },
       [](ModalHoldsInput& t) { return t.app().logout_confirm_open; }},
      {"move_count_prompt",
       [](ModalHoldsInput& t) {
         MoveCountPrompt prompt;
         prompt.amount_text = "3";
         t.app().interaction.move_count_prompt = prompt;
       },
       [](ModalHoldsInput& t) { return t.app().interaction.move_count_prompt.has_value(); }},
  };
}

class GameDialogBeside : public ModalHoldsInput, public ::testing::WithParamInterface<GameDialogCase> {};

TEST_P(GameDialogBeside, a_click_on_the_world_beside_it_walks) {
  const GameDialogCase& c = GetParam();
  c.open(*this);
  driver().frame(3);
  ASSERT_TRUE(c.showing(*this)) << "it did not open";
  const ImVec2 world = world_spot();
  ASSERT_NO_FATAL_FAILURE(hover_world_at(world));
  sent();
  driver().click_at(world);
  driver().frame(2);
  EXPECT_EQ(sent(), std::vector<std::string>{"walk"});
}

INSTANTIATE_TEST_SUITE_P(TakingNoInput, GameDialogBeside, ::testing::ValuesIn(game_dialog_cases()),
                         [](const ::testing::TestParamInfo<GameDialogCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kavra::app
