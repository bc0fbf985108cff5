// The "What's new" window driven through the headless toolkit driver the way a frame runs it: the
// screen, then the window; the closed state dropped right after the pass; the language step of the
// frame tail at the end of the frame.

#include "app/screens/changelog_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/ui_handoff.hpp"
#include "app/screens/release_notes_language_step.hpp"
#include "tests/app/screens/screen_layer.hpp"
#include "tests/app/settings_dir.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/release_notes.hpp"

namespace kavra::app {
namespace {

using L = ui::ReleaseNotesLanguage;

std::vector<ui::ReleaseNote> first_english(std::size_t count) {
  std::vector<ui::ReleaseNote> notes = ui::built_in_release_notes(L::English);
  notes.resize(count);
  return notes;
}

class ChangelogWindow : public testing::SettingsDir {
 protected:
  void open(std::vector<ui::ReleaseNote> notes, L language) {
    state = ui::build_changelog_entries(std::move(notes), language);
    current = language;
    driver->set_body([this] {
      testing::show_screen_layer(driver->fonts(), {screen, prompt, state, intents});
      drop_closed_release_notes(state);
      release_notes_language_step(current, state, options());
    });
    // The panel fits its list from the frame after it was measured: let the layout settle.
    driver->frame(4);
  }

  // The widget with this label inside the window (the login screen's version caption has the same
  // text as the window's version line).
  test::WidgetRect in_window(std::string_view label) const {
    const test::WidgetRect panel = driver->widget("##changelog_window");
    for (const test::WidgetRect& w : driver->widgets()) {
      if (w.label == label && w.min.x >= panel.min.x && w.max.x <= panel.max.x && w.min.y >= panel.min.y &&
          w.max.y <= panel.max.y) {
        return w;
      }
    }
    ADD_FAILURE() << "no \"" << label << "\" in the window";
    return {};
  }

  std::optional<OptionsNotesLanguage> options() {
    if (!in_game) return std::nullopt;
    return OptionsNotesLanguage{options_language, options_changed};
  }

  std::unique_ptr<test::UiDriver> driver = std::make_unique<test::UiDriver>(1280.0f, 800.0f);
  Screen screen = LoginForm{};
  std::optional<update::UpdatePrompt> prompt;
  std::vector<UiIntent> intents;
  std::optional<ui::ChangelogState> state;
  L current = L::English;
  bool in_game = false;
  L options_language = L::English;
  bool options_changed = false;
  bool chosen_seen = false;
};

TEST_F(ChangelogWindow, TitleLanguageLabelsAndReleasesByLanguage) {
  struct Case {
    L language;
    const char* title;
    const char* heading_word;
    const char* hover;
  };
  for (const Case& c : {Case{L::PortugueseBrazil, "Novidades", "Versão", "Idioma das notas de versão"},
                        Case{L::English, "What's new", "Version", "Language of the release notes"},
                        Case{L::Spanish, "Novedades", "Versión", "Idioma de las notas de versión"}}) {
    SCOPED_TRACE(c.title);
    open(first_english(2), c.language);
    const std::vector<ui::ReleaseNote> shown = ui::notes_for_language(first_english(2), c.language);
    EXPECT_TRUE(driver->has_widget(c.title));
    const test::WidgetRect version = in_window("Pelmora Zoruvi 0.9.5");
    const test::WidgetRect pt = driver->widget("Português");
    const test::WidgetRect en = driver->widget("English");
    const test::WidgetRect es = driver->widget("Español");
    EXPECT_LE(pt.max.x, en.min.x);
    EXPECT_LE(en.max.x, es.min.x);
    EXPECT_FLOAT_EQ(pt.min.y, es.min.y);
    EXPECT_NEAR(version.min.y, es.min.y, ImGui::GetStyle().ItemSpacing.y);
    EXPECT_LT(version.max.x, pt.min.x);
    // The labels end at the body's right edge, where the OK button ends too.
    EXPECT_NEAR(es.max.x, driver->widget("OK##changelog_ok").max.x, 1.0f);

    const std::string first = std::string(c.heading_word) + " 0.9.5  \xC2\xB7  2026-11-30";
    const std::string second = std::string(c.heading_word) + " 0.9.4  \xC2\xB7  2026-10-19";
    float last_top = driver->widget(first).min.y;
    for (const std::string& item : shown[0].lines) {
      EXPECT_GT(driver->widget(item).min.y, last_top) << item;
      last_top = driver->widget(item).min.y;
    }
    EXPECT_GT(driver->widget(second).min.y, last_top);

    driver->move_pointer(en.centre().x, en.centre().y);
    driver->frame(2);
    EXPECT_TRUE(driver->has_widget(c.hover));
    driver->move_pointer(0.0f, 0.0f);
  }
}

TEST_F(ChangelogWindow, LiesCentredOverTheScreenAndOnlyWithoutAnUpdatePrompt) {
  open(first_english(1), L::English);
  const std::vector<test::WidgetRect>& widgets = driver->widgets();
  const auto index = [&](std::string_view label) {
    return std::find_if(widgets.begin(), widgets.end(), [&](const test::WidgetRect& w) { return w.label == label; }) -
           widgets.begin();
  };
  EXPECT_LT(index("##login_panel"), index("##changelog_window"));
  const test::WidgetRect panel = driver->widget("##changelog_window");
  EXPECT_NEAR(panel.centre().x, 640.0f, 1.0f);
  EXPECT_NEAR(panel.centre().y, 400.0f, 1.0f);

  prompt = update::UpdatePrompt{update::prompt::Checking{}};
  driver->frame(2);
  EXPECT_FALSE(driver->has_widget("##changelog_window"));
  EXPECT_FALSE(driver->has_widget("##login_panel"));
  EXPECT_TRUE(driver->has_widget("##update_panel"));
  EXPECT_TRUE(state && state->open);
}

TEST_F(ChangelogWindow, AReleaseWithoutADateHasNoSeparator) {
  open({{"1.0", "", {"Only item"}}, {"0.9", "yesterday", {"Older item"}}}, L::English);
  EXPECT_TRUE(driver->has_widget("Version 1.0"));
  EXPECT_TRUE(driver->has_widget("Version 0.9  \xC2\xB7  yesterday"));
  in_window("Pelmora Zoruvi 1.0");
}

TEST_F(ChangelogWindow, ListHeightFollowsTheScreenWithinItsBounds) {
  struct Case {
    float screen_height;
    float list_height;
  };
  for (const Case& c : {Case{300.0f, 160.0f}, Case{500.0f, 280.0f}, Case{1000.0f, 420.0f}}) {
    SCOPED_TRACE(c.screen_height);
    EXPECT_FLOAT_EQ(changelog_list_height(c.screen_height), c.list_height);
    driver = std::make_unique<test::UiDriver>(1280.0f, c.screen_height);
    open(ui::built_in_release_notes(L::English), L::English);
    const test::WidgetRect list = driver->widget("##changelog_releases");
    EXPECT_FLOAT_EQ(list.max.y - list.min.y, c.list_height);
  }
  // A short list takes only the room its releases need.
  open(first_english(1), L::English);
  const test::WidgetRect list = driver->widget("##changelog_releases");
  EXPECT_LT(list.max.y - list.min.y, 160.0f);
  EXPECT_GE(list.max.y, driver->widget(first_english(1)[0].lines.back()).max.y);
}

TEST_F(ChangelogWindow, ClickingTheCurrentLanguageChangesNothing) {
  open(first_english(2), L::English);
  const ui::ChangelogState before = *state;
  driver->click("English");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->language, L::English);
  EXPECT_EQ(state->shown, before.shown);
  EXPECT_FALSE(state->language_chosen);
  EXPECT_FALSE(std::filesystem::exists(layouts_ / "preferences.cfg"));
}

TEST_F(ChangelogWindow, AnotherLanguageIsShownAndSavedOnce) {
  open(first_english(2), L::English);
  driver->set_body([this] {
    testing::show_screen_layer(driver->fonts(), {screen, prompt, state, intents});
    chosen_seen = chosen_seen || (state && state->language_chosen);
    release_notes_language_step(current, state, std::nullopt);
  });
  driver->click("Español");
  ASSERT_TRUE(state);
  EXPECT_TRUE(chosen_seen);
  EXPECT_FALSE(state->language_chosen);  // the frame took it
  EXPECT_EQ(state->language, L::Spanish);
  EXPECT_EQ(current, L::Spanish);
  EXPECT_EQ(state->shown, ui::notes_for_language(first_english(2), L::Spanish));
  EXPECT_TRUE(driver->has_widget("Novedades"));
  EXPECT_TRUE(driver->has_widget("Versión 0.9.5  \xC2\xB7  2026-11-30"));
  EXPECT_EQ(layout_file("preferences.cfg"), "release_notes_language=es\n");

  // Saved once: later frames leave the file alone.
  std::filesystem::remove(layouts_ / "preferences.cfg");
  driver->frame(3);
  EXPECT_FALSE(std::filesystem::exists(layouts_ / "preferences.cfg"));
}

TEST_F(ChangelogWindow, AChoiceInTheOptionsReachesTheOpenWindow) {
  in_game = true;
  screen = CharacterScreen{};
  open(first_english(2), L::English);
  options_language = L::PortugueseBrazil;
  options_changed = true;
  driver->frame(4);
  EXPECT_FALSE(options_changed);
  EXPECT_EQ(current, L::PortugueseBrazil);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->language, L::PortugueseBrazil);
  EXPECT_TRUE(driver->has_widget("Novidades"));
  EXPECT_EQ(layout_file("preferences.cfg"), "release_notes_language=pt-BR\n");

  // A choice in the window reaches the options.
  driver->click("English");
  EXPECT_EQ(options_language, L::English);
  EXPECT_EQ(current, L::English);
}

TEST_F(ChangelogWindow, OkClosesAndTheFrameDropsTheState) {
  open(first_english(1), L::English);
  const test::WidgetRect ok = driver->widget("OK##changelog_ok");
  EXPECT_GE(ok.max.x - ok.min.x, 80.0f);
  EXPECT_GE(ok.max.y - ok.min.y, 30.0f);
  driver->click("OK##changelog_ok");
  EXPECT_FALSE(state.has_value());
  EXPECT_FALSE(driver->has_widget("##changelog_window"));
  EXPECT_TRUE(driver->has_widget("##login_panel"));
}

TEST_F(ChangelogWindow, EveryCharacterOfTheNotesHasAGlyph) {
  open(first_english(1), L::English);
  const ImFont& font = *driver->fonts().proportional;
  std::string text = "\xE2\x80\xA2\xC2\xB7\xC3\xA3\xC3\xA7\xC3\xB1\xC3\xA9";  // "•·ãçñé"
  for (L language : {L::PortugueseBrazil, L::English, L::Spanish}) text += ui::built_in_release_notes_text(language);
  text += "PortuguêsEspañolVersãoVersión";
  const char* at = text.c_str();
  const char* end = at + text.size();
  while (at < end) {
    unsigned int c = 0;
    at += ImTextCharFromUtf8(&c, at, end);
    if (c == '\n' || c == '\r') continue;
    EXPECT_NE(font.FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << "U+" << std::hex << c;
  }
  EXPECT_NE(font.FindGlyphNoFallback(0x2022), nullptr);
}

}  // namespace
}  // namespace kavra::app
