// Numbers in a short title row, through whole frames of the program at 800 × 600 and the interface
// size 200 %: a Market with a 20-digit bank balance and the Store with a 10-digit coin count. Every
// number the title row draws (read back from the window's draw list) is one of the window's values
// whole, and the title and the close button keep the places they had with short values.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/commerce/market_fixtures.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/large_window_contents.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

struct TitleValuesCase {
  const char* name;
  const char* window;  // the toolkit window's name
  const char* title;
  // Opens the window with short values; then gives it its long ones.
  std::function<void(net::SessionChannels&, test::AppDriver&)> open;
  std::function<void(net::SessionChannels&)> long_values;
  // Every number the window may show in its title row, whole.
  std::vector<std::string> numbers;
};

void PrintTo(const TitleValuesCase& c, std::ostream* out) { *out << c.name; }

// The title row's height in the large windows.
constexpr float k_title_row = 38.0f;

// The runs of digits and digit group commas in a drawn line.
std::vector<std::string> numbers_in(const std::string& line) {
  std::vector<std::string> runs;
  std::string run;
  for (const char c : line + " ") {
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 || (c == ',' && !run.empty())) {
      run += c;
    } else if (!run.empty()) {
      if (run.back() == ',') run.pop_back();
      runs.push_back(run);
      run.clear();
    }
  }
  return runs;
}

class TitleValuesWhole : public testing::SessionAppGlTest, public ::testing::WithParamInterface<TitleValuesCase> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 800, 600));
    GetParam().open(*session_, driver());
    driver().frame(3);
    ASSERT_NE(window(), nullptr) << "not open";
    hud().ui.scale = 200;
    driver().frame(4);
    ASSERT_NE(window(), nullptr) << "not shown at 200 %";
  }

  const ImGuiWindow* window() { return shown_window(ImHashStr(GetParam().window)); }

  // The widget of that label the window notes in its title row.
  std::optional<test::WidgetRect> in_title_row(std::string_view label) {
    const ImRect shown = window()->Rect();
    const ImRect row(shown.Min, ImVec2(shown.Max.x, shown.Min.y + k_title_row));
    for (const test::WidgetRect& w : driver().widgets()) {
      if (w.label == label && row.Contains(w.centre())) return w;
    }
    return std::nullopt;
  }
};

TEST_P(TitleValuesWhole, every_number_in_the_title_row_is_a_whole_value_and_the_title_and_close_button_stay) {
  const TitleValuesCase& c = GetParam();
  const std::optional<test::WidgetRect> title = in_title_row(c.title);
  const std::optional<test::WidgetRect> close = in_title_row("x");
  ASSERT_TRUE(title.has_value());
  ASSERT_TRUE(close.has_value());

  c.long_values(*session_);
  driver().frame(3);
  const ImGuiWindow* shown = window();
  ASSERT_NE(shown, nullptr);

  // The window's own draw list holds its title row; the body scrolls in a region of its own.
  ImGui::SetCurrentContext(app().ui_context->imgui);
  int numbers = 0;
  for (const std::string& line : test::drawn_lines(*shown->DrawList, *ImGui::GetIO().Fonts)) {
    for (const std::string& number : numbers_in(line)) {
      ++numbers;
      EXPECT_TRUE(std::ranges::find(c.numbers, number) != c.numbers.end())
          << "\"" << number << "\" in \"" << line << "\" is no whole value";
    }
  }
  EXPECT_GT(numbers, 0) << "no value shown";

  const std::optional<test::WidgetRect> title_now = in_title_row(c.title);
  const std::optional<test::WidgetRect> close_now = in_title_row("x");
  ASSERT_TRUE(title_now.has_value());
  ASSERT_TRUE(close_now.has_value());
  EXPECT_EQ(title_now->min.x, title->min.x);
  EXPECT_EQ(title_now->max.x, title->max.x);
  EXPECT_EQ(close_now->min.x, close->min.x);
  EXPECT_EQ(close_now->min.y, close->min.y);
  EXPECT_TRUE(shown->Rect().Contains(ImRect(close_now->min, close_now->max)));
}

constexpr std::uint64_t k_twenty_digits = 12'345'678'901'234'567'890u;

const TitleValuesCase k_cases[] = {
    {"market_with_a_20_digit_bank_balance",
     "Market###market_window",
     "Market",
     [](net::SessionChannels& session, test::AppDriver&) {
       session.events.send(net::ev::MarketData{market_fixture::data(1000)});
     },
     [](net::SessionChannels& session) {
       net::MarketData data = market_fixture::data(k_twenty_digits);
       data.coin_balance = 4'000'000'000u;
       session.events.send(net::ev::MarketData{data});
     },
     {"4,000,000,000", "12,345,678,901,234,567,890"}},
    {"store_with_a_10_digit_coin_count",
     "Store###store_window",
     "Store",
     [](net::SessionChannels& session, test::AppDriver& driver) {
       testing::send_store_contents(session);
       driver.frame(2);
       driver.click("Store");
     },
     [](net::SessionChannels& session) {
       session.events.send(net::ev::CoinBalance{1'234'567'890u, 0});
     },
     {"1,234,567,890"}},
};

INSTANTIATE_TEST_SUITE_P(At800By600And200Percent, TitleValuesWhole, ::testing::ValuesIn(k_cases),
                         [](const ::testing::TestParamInfo<TitleValuesCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace kavra::app
