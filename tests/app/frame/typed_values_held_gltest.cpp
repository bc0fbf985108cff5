// A value typed into a slider's or a drag field's box is held to the control's range: every slider and
// drag field the player reaches (each side window's opacity and the Chat's, the move-count slider,
// Lena's amount under Buy and under Sell, the Market's duration), each given a value below, above and
// inside its range, a minus sign and letters. Whole frames of the game at 1280 × 720, keys and clicks
// as SDL events: after the edit the control holds a value within its range, its widget shows that
// value, undo and redo in its box taken up again leave it so, and what the program saves or asks for
// (the layout written at the logout, the trade asked for, the move sent) holds the same value.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/frame/frame_update.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "core/atomic_file.hpp"
#include "net/events.hpp"
#include "tests/app/frame/text_box_driver.hpp"
#include "tests/support/drawn_text.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app::typed_values_held {
namespace {

using testing::TextBoxDriver;

// The game at 1280 × 720.
class TypedValues : public TextBoxDriver {
 protected:
  void SetUp() override {
    TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

 public:
  // Ana logs out: the layout she leaves is written to her layout file, and read back.
  ui::WindowLayout saved_layout() {
    app().character_name = "Ana";
    session().events.send(net::ev::Disconnected{"Logged out."});
    driver().frame(2);
    const auto text = core::read_file(layout_file());
    EXPECT_TRUE(text.has_value()) << "the logout writes the layout";
    return ui::parse_window_layout(text.value_or(""));
  }
};

enum class Kind : std::uint8_t { Fraction, Whole };

struct Control {
  const char* name;
  Kind kind;
  double low;
  double high;
  // Brings the control on the screen.
  std::function<void(TypedValues&)> open;
  // Turns it into a text box that holds the keyboard.
  std::function<void(TypedValues&)> take_box;
  const char* label;
  // The value the control holds.
  std::function<double(App&)> value;
  // The widget that shows the value once the edit is over, and how it shows it.
  const char* shown_in;
  std::function<std::string(double)> shown;
  // Ends the edit where Enter would answer a dialog: a click there.
  const char* elsewhere;
  // What the program saves or asks for with the value, after the player's steps that do so; none
  // where the value lasts for the session only.
  std::function<double(TypedValues&)> saved;
};

// What a typed text leaves in the control.
enum class Held : std::uint8_t { Lowest, Highest, Unchanged, Value };
struct Want {
  Held held;
  double value = 0.0;
};

struct Typed {
  const char* name;
  std::string fraction;
  Want fraction_want;
  std::string whole;
  Want whole_want;
};

const std::vector<Typed> k_typed = {
    {"below", "-5", {Held::Lowest}, "-5", {Held::Lowest}},
    {"above", "1e9", {Held::Highest}, "4294967297", {Held::Highest}},
    {"past_every_type", "1e99", {Held::Highest}, "99999999999999999999", {Held::Highest}},
    {"inside", "0.5", {Held::Value, 0.5}, "7", {Held::Value, 7.0}},
    {"a_minus_sign", "-1", {Held::Lowest}, "-1", {Held::Lowest}},
    {"a_lone_minus_sign", "-", {Held::Unchanged}, "-", {Held::Unchanged}},
    {"letters", "x0.5y", {Held::Value, 0.5}, "x7y", {Held::Value, 7.0}},
};

std::string fixed3(double v) { return fmt::format("{:.3f}", v); }
std::string fixed2(double v) { return fmt::format("{:.2f}", v); }
std::string whole(double v) { return fmt::format("{}", std::llround(v)); }

void ctrl_click_opacity(TypedValues& t) { t.ctrl_click("Opacity"); }

// A side window's opacity: the window shown by `show`, its menu opened from its title bar; the layout
// keeps it in `kept`, where it keeps it at all.
Control opacity_of(const char* name, std::string window, std::function<void(TypedValues&)> show,
                   std::function<float&(App&)> held, std::function<float(const ui::WindowLayout&)> kept) {
  return Control{
      name,
      Kind::Fraction,
      ui::kMinWindowOpacity,
      ui::kMaxWindowOpacity,
      [window, show](TypedValues& t) {
        show(t);
        t.driver().frame(3);
        ASSERT_NO_FATAL_FAILURE(t.right_click_title_bar(window));
      },
      ctrl_click_opacity,
      "Opacity",
      [held](App& app) { return static_cast<double>(held(app)); },
      "Opacity",
      fixed3,
      nullptr,
      kept ? std::function<double(TypedValues&)>(
                 [kept](TypedValues& t) { return static_cast<double>(kept(t.saved_layout())); })
           : nullptr,
  };
}

// A window of the HUD's own, opened where it is not open from the start.
Control hud_opacity_of(const char* name, std::string_view window, ui::HudWindow ui::GameHud::*in_hud,
                       ui::WindowGeometry ui::WindowLayout::*kept) {
  return opacity_of(
      name, std::string(window), [in_hud](TypedValues& t) { (screen_hud(t.app().screen)->*in_hud).open = true; },
      [in_hud](App& app) -> float& { return (screen_hud(app.screen)->*in_hud).opacity; },
      [kept](const ui::WindowLayout& layout) { return (layout.*kept).opacity; });
}

// Lena's shop with an apple she sells at 7 and buys at 3, on the tab `tab`; the amount's box takes
// the keyboard on a click. What is kept is the amount of the trade that her button asks for.
Control lena_amount(const char* name, const char* tab) {
  return Control{
      name,
      Kind::Whole,
      1.0,
      10000.0,
      [tab](TypedValues& t) {
        testing::open_lena_shop(t);
        t.session().events.send(net::ev::NpcShopOpened{{{"apple", 7, 3, 3585, 0}}, 20});
        t.driver().frame(3);
        t.driver().click(tab);
        t.driver().frame(2);
      },
      [](TypedValues& t) {
        t.driver().click("amount 0");
        t.driver().frame();
      },
      "amount 0",
      [](App& app) { return static_cast<double>(app.interaction.npc_windows.at(0).shop->amounts.at(3585)); },
      "amount 0",
      whole,
      nullptr,
      [tab](TypedValues& t) {
        const std::string button = std::string("row 0 ") + (std::string_view(tab) == "tab Buy" ? "Buy" : "Sell");
        t.driver().click(button);
        t.driver().frame(2);
        const std::optional<windows::PendingShopTrade>& pending = t.app().interaction.npc_windows.at(0).shop->pending;
        EXPECT_TRUE(pending.has_value()) << "the button asks for the trade";
        if (!pending) return -1.0;
        const std::uint64_t price = std::string_view(tab) == "tab Buy" ? 7 : 3;
        EXPECT_EQ(pending->total, price * pending->amount) << "the total is the amount's";
        return static_cast<double>(pending->amount);
      },
  };
}

const std::vector<Control>& controls() {
  static const std::vector<Control> all = {
      hud_opacity_of("hotkeys", ui::kHotkeysWindow, &ui::GameHud::hotkeys, &ui::WindowLayout::hotkeys),
      hud_opacity_of("inventory", ui::kInventoryWindow, &ui::GameHud::inventory, &ui::WindowLayout::inventory),
      hud_opacity_of("stats", ui::kStatsWindow, &ui::GameHud::stats, &ui::WindowLayout::stats),
      hud_opacity_of("minimap", ui::kMinimapWindow, &ui::GameHud::minimap, &ui::WindowLayout::minimap),
      hud_opacity_of("skills", ui::kSkillsWindow, &ui::GameHud::skills, &ui::WindowLayout::skills),
      opacity_of(
          "battle_list", std::string(ui::kBattleListWindow),
          [](TypedValues& t) { t.app().panels.battle_list.open = true; },
          [](App& app) -> float& { return app.panels.battle_list.opacity; },
          [](const ui::WindowLayout& layout) { return layout.battle.opacity; }),
      // The VIP list and the container windows keep their opacity for the session only.
      opacity_of(
          "vip_list", std::string(ui::kVipListWindow),
          [](TypedValues& t) { t.app().side_windows.vip_list_open = true; },
          [](App& app) -> float& { return app.game_lists.vip.opacity; }, nullptr),
      opacity_of(
          "backpack", container_window_id_source(0), [](TypedValues& t) { testing::send_backpack_opened(t.session()); },
          [](App& app) -> float& { return app.window_states.containers.opacity.at(0); }, nullptr),
      Control{
          "chat",
          Kind::Fraction,
          ui::kMinWindowOpacity,
          ui::kMaxWindowOpacity,
          [](TypedValues& t) { ASSERT_NO_FATAL_FAILURE(t.right_click_title_bar(ui::kChatWindow)); },
          ctrl_click_opacity,
          "Opacity",
          [](App& app) { return static_cast<double>(screen_hud(app.screen)->chat.opacity); },
          "Opacity",
          fixed2,
          nullptr,
          [](TypedValues& t) { return static_cast<double>(t.saved_layout().chat.opacity); },
      },
      lena_amount("lenas_buy_amount", "tab Buy"),
      lena_amount("lenas_sell_amount", "tab Sell"),
      Control{
          "move_count",
          Kind::Whole,
          1.0,
          40.0,
          [](TypedValues& t) { testing::open_move_count_prompt(t); },
          [](TypedValues& t) { t.ctrl_click("move_amount_slider"); },
          "move_amount_slider",
          [](App& app) { return static_cast<double>(app.interaction.move_count_prompt.value().amount); },
          // The slider shows no number: the amount's field beside it does.
          "move_amount",
          whole,
          // Enter would answer the dialog.
          "Move Objects",
          [](TypedValues& t) {
            t.sent();
            t.driver().click("Ok");
            t.driver().frame(2);
            const std::vector<std::string> sent = t.sent();
            EXPECT_EQ(sent.size(), 1u) << ::testing::PrintToString(sent);
            long long count = -1;
            if (!sent.empty()) std::sscanf(sent.front().c_str(), "move %lld of 101", &count);
            return static_cast<double>(count);
          },
      },
      Control{
          "market_duration",
          Kind::Whole,
          1.0,
          30.0,
          [](TypedValues& t) { ASSERT_NO_FATAL_FAILURE(testing::open_market_sell_tab(t)); },
          [](TypedValues& t) { t.ctrl_click("market_duration"); },
          "market_duration",
          [](App& app) { return static_cast<double>(app.market.value().duration_days); },
          "market_duration",
          [](double v) { return whole(v) + " days"; },
          nullptr,
          [](TypedValues& t) { return static_cast<double>(t.app().market.value().duration_days); },
      },
  };
  return all;
}

struct TypedCase {
  const Control* control;
  const Typed* typed;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
  *out << c.control->name << " given \"" << (c.control->kind == Kind::Fraction ? c.typed->fraction : c.typed->whole)
       << '"';
}

std::vector<TypedCase> cases() {
  std::vector<TypedCase> out;
  for (const Control& control : controls()) {
    for (const Typed& typed : k_typed) out.push_back({&control, &typed});
  }
  return out;
}

class TypedInto : public TypedValues, public ::testing::WithParamInterface<TypedCase> {
 protected:
  // Ends the edit in the box as the player does: Enter, or a click beside it.
  void end_edit(const Control& c) {
    if (c.elsewhere == nullptr) {
      press(SDL_SCANCODE_RETURN);
    } else {
      driver().click(c.elsewhere);
    }
  }
};

TEST_P(TypedInto, the_control_its_box_and_what_is_saved_hold_a_value_within_its_range) {
  const Control& c = *GetParam().control;
  const Typed& typed = GetParam().typed[0];
  const bool fraction = c.kind == Kind::Fraction;
  const std::string& text = fraction ? typed.fraction : typed.whole;
  const Want want = fraction ? typed.fraction_want : typed.whole_want;
  SCOPED_TRACE("typed " + text);

  ASSERT_NO_FATAL_FAILURE(c.open(*this));
  ASSERT_NO_FATAL_FAILURE(c.take_box(*this));
  ASSERT_TRUE(active(c.label)) << "the box holds the keyboard";
  const double before = c.value(app());
  const double expected = want.held == Held::Lowest    ? c.low
                          : want.held == Held::Highest ? c.high
                          : want.held == Held::Value   ? want.value
                                                       : before;
  // The toolkit keeps a fraction as a 32-bit float.
  const double tolerance = fraction ? 1e-6 : 0.0;

  press_with_ctrl(SDL_SCANCODE_A);
  type(text);
  end_edit(c);
  ASSERT_FALSE(active(c.label)) << "the edit is over";
  EXPECT_NEAR(c.value(app()), expected, tolerance);
  EXPECT_EQ(test::without_blanks(drawn_in(c.shown_in)), test::without_blanks(c.shown(expected)))
      << "what the box shows after the edit is what is kept";

  // The box taken up again: an undo and a redo there leave the value where it was.
  ASSERT_NO_FATAL_FAILURE(c.take_box(*this));
  ASSERT_TRUE(active(c.label));
  press_with_ctrl(SDL_SCANCODE_Z);
  EXPECT_GE(c.value(app()), c.low - tolerance) << "after the undo";
  EXPECT_LE(c.value(app()), c.high + tolerance) << "after the undo";
  press_with_ctrl(SDL_SCANCODE_Y);
  end_edit(c);
  ASSERT_FALSE(active(c.label));
  EXPECT_NEAR(c.value(app()), expected, tolerance) << "after the undo and the redo";
  EXPECT_EQ(test::without_blanks(drawn_in(c.shown_in)), test::without_blanks(c.shown(expected)));

  if (c.saved) {
    EXPECT_NEAR(c.saved(*this), expected, tolerance) << "what is saved or asked for";
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, TypedInto, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<TypedCase>& info) {
                           return std::string(info.param.control->name) + "_" + info.param.typed->name;
                         });

}  // namespace
}  // namespace kavra::app::typed_values_held
