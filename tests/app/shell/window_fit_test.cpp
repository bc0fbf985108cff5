// The program's window on displays of several sizes: the size and place it opens with, from the
// display's usable area (the desktop's panels left out), and once shown with the window system's
// frame around it; without a display.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/shell/window_restore.hpp"

namespace kavra::app {
namespace {

struct FitCase {
  const char* what;
  std::vector<DisplayArea> displays;
  std::optional<WindowPosition> position;  // restored from window.cfg
  WindowSize size;                         // the inner size before the fit
  WindowSize fitted_size;
  std::optional<WindowPosition> fitted_position;
  WindowFrame frame{};  // none before the window is shown
};

TEST(FitWindowToDisplay, a_window_larger_than_the_usable_area_is_made_as_large_as_fits_and_placed_inside_it) {
  const DisplayArea small{{0, 0, 1024, 768}, {0, 0, 1024, 768}};
  const DisplayArea laptop{{0, 0, 1366, 768}, {0, 0, 1366, 728}};  // a 40-pixel panel at the bottom
  const DisplayArea panel_on_top{{0, 0, 1366, 768}, {0, 40, 1366, 728}};
  const DisplayArea large{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  const DisplayArea second{{1920, 0, 1024, 768}, {1920, 0, 1024, 768}};
  const DisplayArea tiny{{0, 0, 640, 480}, {0, 0, 640, 480}};
  const DisplayArea left{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}};
  const DisplayArea right{{1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}};
  const DisplayArea right_lower{{1920, 300, 1920, 1080}, {1920, 300, 1920, 1080}};
  const FitCase cases[] = {
      // The window system centres a window without a position: (0, 24) lies inside the display.
      {"1024 x 768", {small}, std::nullopt, {1280, 720}, {1024, 720}, std::nullopt},
      // Centred on the whole display its bottom (24 + 720) would lie under the panel.
      {"1366 x 768 with a 40-pixel panel", {laptop}, std::nullopt, {1280, 720}, {1280, 720}, WindowPosition{43, 4}},
      {"1366 x 768 with the panel on top",
       {panel_on_top},
       std::nullopt,
       {1280, 720},
       {1280, 720},
       WindowPosition{43, 44}},
      {"1920 x 1080 changes nothing", {large}, std::nullopt, {1280, 720}, {1280, 720}, std::nullopt},
      {"a restored place that fits is kept",
       {large},
       WindowPosition{100, 200},
       {1280, 720},
       {1280, 720},
       WindowPosition{100, 200}},
      {"a restored window larger than the laptop's area",
       {laptop},
       WindowPosition{200, 50},
       {1600, 1000},
       {1366, 728},
       WindowPosition{0, 0}},
      {"a restored place reaching past the right edge moves in",
       {laptop},
       WindowPosition{300, 0},
       {1280, 720},
       {1280, 720},
       WindowPosition{86, 0}},
      {"never below 800 x 600; the top-left corner stays on the display",
       {tiny},
       std::nullopt,
       {1280, 720},
       {800, 600},
       WindowPosition{0, 0}},
      {"the display that holds the restored position",
       {large, second},
       WindowPosition{1930, 10},
       {1280, 720},
       {1024, 720},
       WindowPosition{1920, 10}},
      {"no display known", {}, std::nullopt, {1280, 720}, {1280, 720}, std::nullopt},
      // Two 1920 x 1080 displays side by side: a restored place lies where the displays show it.
      {"a restored place reaching from the first display onto the second stays",
       {left, right},
       WindowPosition{1880, 100},
       {1280, 720},
       {1280, 720},
       WindowPosition{1880, 100}},
      {"a restored place on the second display stays",
       {left, right},
       WindowPosition{2200, 300},
       {1280, 720},
       {1280, 720},
       WindowPosition{2200, 300}},
      {"shown across both displays with its title bar on them stays",
       {left, right},
       WindowPosition{1500, 30},
       {1280, 720},
       {1280, 720},
       WindowPosition{1500, 30},
       WindowFrame{30, 0, 0, 0}},
      // The second display stands 300 pixels lower: the title bar's end lies on neither display.
      {"a window whose title bar reaches past both displays is moved onto the first",
       {left, right_lower},
       WindowPosition{1500, 100},
       {1280, 720},
       {1280, 720},
       WindowPosition{640, 100}},
      {"a window larger than either display is made as large as the one it opens on",
       {left, right},
       WindowPosition{2000, 0},
       {2400, 1200},
       {1920, 1080},
       WindowPosition{1920, 0}},
      // Shown, where the fit at start placed it: the 30-pixel title bar above the client area would
      // reach above the display; the client area loses its height and the title bar lies at y = 0.
      {"shown on the laptop with a 30-pixel title bar",
       {laptop},
       WindowPosition{43, 4},
       {1280, 720},
       {1280, 698},
       WindowPosition{43, 30},
       WindowFrame{30, 0, 0, 0}},
      {"shown on the laptop without a known frame stays",
       {laptop},
       WindowPosition{43, 4},
       {1280, 720},
       {1280, 720},
       WindowPosition{43, 4}},
      {"shown on 1920 x 1080 with a title bar stays",
       {large},
       WindowPosition{320, 210},
       {1280, 720},
       {1280, 720},
       WindowPosition{320, 210},
       WindowFrame{30, 0, 0, 0}},
      {"a frame on every side moves in from the right edge",
       {laptop},
       WindowPosition{300, 0},
       {1280, 720},
       {1280, 693},
       WindowPosition{81, 30},
       WindowFrame{30, 5, 5, 5}},
      {"never below 800 x 600 with a frame; the title bar stays on the display",
       {tiny},
       WindowPosition{0, 0},
       {1280, 720},
       {800, 600},
       WindowPosition{0, 30},
       WindowFrame{30, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    WindowAttributes attributes;
    attributes.inner_size = c.size;
    attributes.position = c.position;
    const WindowAttributes fitted = fit_window_to_display(attributes, c.displays, c.frame);
    EXPECT_EQ(fitted.inner_size, c.fitted_size) << c.what;
    EXPECT_EQ(fitted.position, c.fitted_position) << c.what;
    EXPECT_EQ(fitted.min_inner_size, attributes.min_inner_size) << c.what;
  }
}

// window.cfg after a run that began with a fit: the saved size is the player's, restored at start,
// fitted to the display the window opens on, and saved on exit.
struct SavedSizeCase {
  const char* what;
  std::optional<WindowSize> saved;       // window.cfg's size at start
  WindowPosition position;               // window.cfg's position at start
  std::optional<WindowSize> resized_to;  // the size the player gave by resizing, if any
  std::optional<WindowSize> saved_on_exit;
};

TEST(FitWindowToDisplay, the_size_a_fit_chose_is_not_saved_as_the_players_but_a_size_the_player_gave_is) {
  // A 1920 x 1080 display and a 1024 x 768 one to its right with a 40-pixel panel.
  const std::vector<DisplayArea> displays{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                          {{1920, 0, 1024, 768}, {1920, 0, 1024, 728}}};
  std::vector<MonitorRect> monitors;
  for (const DisplayArea& d : displays) monitors.push_back(d.whole);
  const SavedSizeCase cases[] = {
      {"a large size fitted to the small display",
       WindowSize{1900, 1000},
       {1930, 0},
       std::nullopt,
       WindowSize{1900, 1000}},
      {"the default size fitted to the small display", std::nullopt, {1930, 0}, std::nullopt, std::nullopt},
      {"a size the player gave on the small display",
       WindowSize{1900, 1000},
       {1930, 0},
       WindowSize{1200, 700},
       WindowSize{1200, 700}},
      {"a size that fits the large display", WindowSize{1600, 900}, {10, 10}, std::nullopt, WindowSize{1600, 900}},
      {"a size the player gave on the large display",
       WindowSize{1600, 900},
       {10, 10},
       WindowSize{1700, 950},
       WindowSize{1700, 950}},
  };
  for (const SavedSizeCase& c : cases) {
    const WindowState saved{c.saved, c.position, false, false};
    const WindowAttributes opened = fit_window_to_display(apply_window_state({}, saved, monitors), displays);
    const WindowSize asked = c.saved.value_or(WindowAttributes{}.inner_size);
    WindowPlacement exit;
    exit.inner_size = c.resized_to.value_or(opened.inner_size);
    exit.outer_position = *opened.position;
    if (opened.inner_size != asked) exit.fitted_size = opened.inner_size;
    const WindowState on_exit = capture_window_state(exit, saved);
    EXPECT_EQ(on_exit.size, c.saved_on_exit) << c.what;
    EXPECT_EQ(on_exit.position, opened.position) << c.what;
  }
}

}  // namespace
}  // namespace kavra::app
