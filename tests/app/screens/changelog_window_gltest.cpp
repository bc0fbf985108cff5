// The "What's new" window through the program's real renderer, over the login screen, read back
// from the target: its gold headings and the selected language's fill are really drawn.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/screens/changelog_window.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"
#include "ui/item_rects.hpp"
#include "ui/release_notes.hpp"

namespace kavra::app {
namespace {

using L = ui::ReleaseNotesLanguage;

// The rectangles the last frame noted, by label.
class Rects final : public ui::ItemRectSink {
 public:
  Rects() { ui::set_item_rect_sink(this); }
  ~Rects() override { ui::set_item_rect_sink(nullptr); }
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    rects[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> rects;
};

class ChangelogReadBack : public testing::DemoAppGlTest {
 protected:
  static constexpr std::uint32_t k_width = 800;
  static constexpr std::uint32_t k_height = 600;

  std::array<int, 3> pixel(const std::vector<std::uint8_t>& rgba, int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * k_width + static_cast<std::size_t>(x)) * 4;
    return {rgba.at(at), rgba.at(at + 1), rgba.at(at + 2)};
  }

  // Pixels of the rectangle within `tolerance` of the colour on every channel.
  int count_near(const std::vector<std::uint8_t>& rgba, const std::pair<ImVec2, ImVec2>& rect,
                 std::array<int, 3> colour, int tolerance) const {
    int count = 0;
    for (int y = static_cast<int>(rect.first.y); y < static_cast<int>(rect.second.y); ++y) {
      for (int x = static_cast<int>(rect.first.x); x < static_cast<int>(rect.second.x); ++x) {
        const std::array<int, 3> p = pixel(rgba, x, y);
        bool near = true;
        for (std::size_t c = 0; c < 3; ++c) near = near && std::abs(p[c] - colour[c]) <= tolerance;
        count += near ? 1 : 0;
      }
    }
    return count;
  }
};

TEST_F(ChangelogReadBack, HeadingsAreGoldAndTheCurrentLanguageIsFilled) {
  App app = demo_app();
  SDL_SetWindowSize(gpu_.gl->window(), static_cast<int>(k_width), static_cast<int>(k_height));
  LoginForm form;
  form.remembered_loaded = true;
  app.screen = form;
  std::vector<ui::ReleaseNote> notes = ui::built_in_release_notes(L::English);
  notes.resize(2);
  app.whats_new = ui::build_changelog_entries(notes, L::PortugueseBrazil);
  Rects rects;
  FrameScratch scratch;
  for (int frame = 0; frame < 3; ++frame) {
    scratch.reset();
    frame_clock_and_input(app, scratch);
    run_ui_pass(app, scratch);
  }
  const std::vector<std::uint8_t> drawn = testing::read_back_ui(gpu_, app, k_width, k_height);

  ASSERT_TRUE(rects.rects.contains("##changelog_window"));
  const auto heading = rects.rects.at("Versão 0.9.5  \xC2\xB7  2026-11-30");
  EXPECT_GT(count_near(drawn, heading, {201, 158, 74}, 12), 40);

  // The selected label lies on the selection fill; the others on the panel's fill.
  const std::array<int, 3> selected = {104, 76, 38};
  const auto portuguese = rects.rects.at("Português");
  const auto english = rects.rects.at("English");
  const int area =
      static_cast<int>((portuguese.second.x - portuguese.first.x) * (portuguese.second.y - portuguese.first.y));
  EXPECT_GT(count_near(drawn, portuguese, selected, 3), area / 2);
  EXPECT_EQ(count_near(drawn, english, selected, 3), 0);
}

}  // namespace
}  // namespace kavra::app
