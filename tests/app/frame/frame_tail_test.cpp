// The frame tail: lifetimes of the timed lists, the UI zoom, the key-binding save and the
// release-notes language choice.
#include "app/frame/frame_tail.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/shell/app_state.hpp"
#include "core/log.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;
using testing::SettingsDir;

class FrameTail : public SettingsDir {
 protected:
  // Whether an entry made at t0 is still there `age` later.
  template <class Add, class Count>
  bool alive_after(Clock::duration age, Add&& add, Count&& count) {
    // The final count is compared with 1, so the list must be empty beforehand; callers therefore
    // clear it between two calls.
    add(t0);
    expire_timed_lists(app, t0 + age);
    return count() == 1;
  }

  App app;
  // A fixed instant, passed on as an argument, keeps the lifetimes exact to the millisecond and
  // independent of how fast the test runs.
  Clock::time_point t0 = Clock::time_point{} + 1h;
};

// 66 code points give 66 x 60 = 3960 ms, which the minimum lifts to 4000 ms; 67 give 4020 ms. The
// two-byte letter tells code points from bytes: 65 letters and it are 66 code points but 67 bytes,
// and must still get 4000 ms.
TEST_F(FrameTail, ASpeechBubbleLivesSixtyMillisecondsPerCodePointButAtLeastFourSeconds) {
  struct Case {
    std::string text;
    Clock::duration lifetime;
  };
  const std::string sixty_six(66, 'a');
  for (const Case& c : {Case{"", 4000ms}, Case{sixty_six, 4000ms}, Case{sixty_six + "a", 4020ms},
                        Case{std::string(65, 'a') + "\xC3\xA9", 4000ms}, Case{sixty_six + "\xC3\xA9", 4020ms}}) {
    const auto add = [&](Clock::time_point at) { app.speech_texts.push_back({"Ana", c.text, at, {}, 1}); };
    const auto count = [&] { return app.speech_texts.size(); };
    // Checked on both sides of the limit: present 1 ms before the lifetime is over, gone at
    // exactly that age.
    EXPECT_TRUE(alive_after(c.lifetime - 1ms, add, count)) << c.text.size();
    app.speech_texts.clear();
    EXPECT_FALSE(alive_after(c.lifetime, add, count)) << c.text.size();
    app.speech_texts.clear();
  }
}

// Effect types count from 1, so type 1 is `effects[0]` and type 2 is `effects[1]`, with 10 x 75 =
// 750 ms. An effect with 0 frames still gets the time of one frame, 75 ms. Types 0 and 3 fall
// outside the two entries and last no time at all.
TEST_F(FrameTail, AnEffectLivesSeventyFiveMillisecondsPerFrameAndAnUnknownOneGoesAtOnce) {
  auto things = std::make_shared<assets::DatFile>();
  things->effects.resize(2);
  things->effects[0].frames = 0;
  things->effects[1].frames = 10;
  app.thing_types = things;
  struct Case {
    std::uint8_t type;
    Clock::duration lifetime;
  };
  for (const Case c : {Case{1, 75ms}, Case{2, 750ms}, Case{0, 0ms}, Case{3, 0ms}}) {
    const auto add = [&](Clock::time_point at) { app.frame.map_effects.push_back({at, {}, c.type}); };
    const auto count = [&] { return app.frame.map_effects.size(); };
    // With a lifetime of zero there is no earlier moment to test: 1 ms less would lie before the
    // entry was made.
    if (c.lifetime > 0ms) {
      EXPECT_TRUE(alive_after(c.lifetime - 1ms, add, count)) << int(c.type);
      app.frame.map_effects.clear();
    }
    EXPECT_FALSE(alive_after(c.lifetime, add, count)) << int(c.type);
    app.frame.map_effects.clear();
  }
}

// The time grows more slowly than the distance. One diagonal step is 1.414 tiles long, and 178 ms
// fits 150 ms times the square root of that (1.189), in whole milliseconds. A missile that ends
// where it starts goes at once.
TEST_F(FrameTail, AMissileLivesItsFlightTime) {
  struct Case {
    std::int32_t dx, dy;
    Clock::duration lifetime;
  };
  for (const Case c : {Case{1, 0, 150ms}, Case{1, 1, 178ms}, Case{0, 0, 0ms}}) {
    const auto add = [&](Clock::time_point at) {
      app.frame.projectiles.push_back({at, 10, 10, 7, 10 + c.dx, 10 + c.dy, 1});
    };
    const auto count = [&] { return app.frame.projectiles.size(); };
    if (c.lifetime > 0ms) {
      EXPECT_TRUE(alive_after(c.lifetime - 1ms, add, count)) << c.dx << "," << c.dy;
      app.frame.projectiles.clear();
    }
    EXPECT_FALSE(alive_after(c.lifetime, add, count)) << c.dx << "," << c.dy;
    app.frame.projectiles.clear();
  }
}

// Noting a square again must move its time forward: with the first time kept, it would be gone in
// the round for second 2, at an age of 2.999 s. The last renewal is at t0 + 4 s, so the square is
// 1.999 s old at the first check after the loop and exactly 2 s old at the last.
TEST_F(FrameTail, ASquareRenewedEverySecondStaysAndOneLeftAloneGoesAfterTwoSeconds) {
  for (int second = 0; second < 5; ++second) {
    note_creature_square(app.creature_square_times, 7, t0 + std::chrono::seconds(second));
    frame_tail(app, t0 + std::chrono::seconds(second) + 999ms);
    EXPECT_TRUE(app.creature_square_times.contains(7)) << second;
  }
  frame_tail(app, t0 + 5s + 999ms);
  EXPECT_TRUE(app.creature_square_times.contains(7));
  frame_tail(app, t0 + 6s);
  EXPECT_FALSE(app.creature_square_times.contains(7));
}

TEST_F(FrameTail, AnimatedTextsLiveOneSecond) {
  app.world_events.animated_texts.push_back({"12", t0, {}, 180, 0});
  frame_tail(app, t0 + 999ms);
  EXPECT_EQ(app.world_events.animated_texts.size(), 1u);
  frame_tail(app, t0 + 1s);
  EXPECT_TRUE(app.world_events.animated_texts.empty());
}

TEST_F(FrameTail, TheUiScaleSetsTheZoomUnlessTheChangeIsTiny) {
  app.ui_options.scale = 125;
  apply_ui_scale(app);
  EXPECT_FLOAT_EQ(app.ui_zoom.factor(), 1.25f);
  // Puts the zoom 0.0005 away from the 1.25 that the scale asks for. `apply_ui_scale` must leave
  // so small a difference alone, so the factor stays at 1.2505.
  app.ui_zoom.set_zoom_if_changed(1.2505f);
  apply_ui_scale(app);
  EXPECT_FLOAT_EQ(app.ui_zoom.factor(), 1.2505f);
}

TEST_F(FrameTail, InTheGameTheHudsOptionsAreCopied) {
  app.screen = GameScreen{};
  std::get<GameScreen>(app.screen).hud.ui.scale = 150;
  frame_tail(app, t0);
  EXPECT_EQ(app.ui_options.scale, 150);
  // The zoom is checked only after a second call, which starts with the 150 copied by the first;
  // the test does not settle whether the zoom already follows within the same frame.
  frame_tail(app, t0);
  EXPECT_FLOAT_EQ(app.ui_zoom.factor(), 1.5f);
}

TEST_F(FrameTail, KeyBindingsAreWrittenAsTheirTextIntoANewLayoutFolder) {
  ui::KeyBindings bindings = ui::default_key_bindings();
  save_key_bindings(bindings);
  EXPECT_EQ(layout_file("keybindings.cfg"), ui::serialize_key_bindings(bindings));
}

TEST_F(FrameTail, AKeyBindingsFileThatCouldNotBeReadIsKeptAndTheSaveWarns) {
  // The bytes ff fe are not valid UTF-8, so the file cannot be read as text even though its first
  // line looks like a binding. Saving must leave it byte for byte as it was.
  const std::string unreadable = "MoveUp = Ctrl+W\n\xff\xfe not text\n";
  put("keybindings.cfg", unreadable);
  log::CaptureLog capture(log::Level::Warn);
  save_key_bindings(ui::default_key_bindings());
  EXPECT_EQ(layout_file("keybindings.cfg"), unreadable);
  const auto records = capture.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].message.starts_with("couldn't save key bindings to ")) << records[0].message;
}

TEST_F(FrameTail, AnEmptyLayoutFolderSettingSavesKeyBindingsInTheWorkingDirectory) {
  env_.set("KAVRA_LAYOUT_DIR", "");
  const std::filesystem::path before = std::filesystem::current_path();
  // An empty setting makes the path relative, so the test moves into its own folder. The working
  // directory belongs to the whole process and is put back before the checks.
  std::filesystem::current_path(root_);
  log::CaptureLog capture(log::Level::Warn);
  save_key_bindings(ui::default_key_bindings());
  std::filesystem::current_path(before);
  // The message after `<<` is evaluated only when the check fails, so `front()` is not called on
  // an empty list.
  EXPECT_TRUE(capture.records().empty()) << capture.records().front().message;
  EXPECT_EQ(contents(root_ / "keybindings.cfg"), ui::serialize_key_bindings(ui::default_key_bindings()));
}

TEST_F(FrameTail, AnUnwritableLayoutFolderLogsOneWarning) {
  // A regular file stands where a parent folder is needed, so creating the folder fails whatever
  // rights the user running the test has.
  put("blocker", "a file, not a folder");
  env_.set("KAVRA_LAYOUT_DIR", (layouts_ / "blocker" / "layouts").string());
  log::CaptureLog capture(log::Level::Warn);
  save_key_bindings(ui::default_key_bindings());
  const auto records = capture.records();
  // Exactly one record: the failed folder must not be followed by a second warning about the file.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "kavra_app");
  EXPECT_TRUE(records[0].message.starts_with("couldn't create layout dir ")) << records[0].message;
}

TEST_F(FrameTail, ReChoosingTheCurrentLanguageSavesNothing) {
  app.whats_new.emplace();
  app.whats_new->language = app.release_notes_language;
  frame_tail(app, t0);
  EXPECT_FALSE(std::filesystem::exists(layouts_ / "preferences.cfg"));
}

}  // namespace
}  // namespace kavra::app
