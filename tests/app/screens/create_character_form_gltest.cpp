// The character-creation form on the characters screen, through the program's frame and its real
// renderer, read back from the target.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <map>
#include <string>
#include <variant>

#include "app/frame/frame_update.hpp"
#include "app/screens/create_character_form.hpp"
#include "app/shell/window_setup.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

class FormRects final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    boxes[std::string(label)] = {min, max};
  }
  std::map<std::string, std::pair<ImVec2, ImVec2>> boxes;
};

class CreateCharacterFormReadBack : public testing::DemoAppGlTest {
 protected:
  static constexpr std::uint32_t k_width = 640;
  static constexpr std::uint32_t k_height = 480;

  static bool black(const std::vector<std::uint8_t>& rgba, float x, float y) {
    const std::size_t at = (static_cast<std::size_t>(y) * k_width + static_cast<std::size_t>(x)) * 4;
    return rgba.at(at) == 0 && rgba.at(at + 1) == 0 && rgba.at(at + 2) == 0;
  }
};

// The status line comes in the frame that sends the request: in that very frame the form is tall
// enough for both buttons below it, and its panel still frames them.
TEST_F(CreateCharacterFormReadBack, TheButtonsStayWholeWhenCreatingShows) {
  App app = demo_app();
  SDL_SetWindowSize(gpu_.gl->window(), static_cast<int>(k_width), static_cast<int>(k_height));
  CharacterScreen screen;
  screen.characters = {net::CharacterEntry{.name = "Ana", .world = "Aurora", .details = {}}};
  screen.create_form = new_create_character_form(7);
  screen.create_form->name = "Mira";
  app.screen = std::move(screen);
  FrameScratch scratch;
  const auto frame = [&](FormRects* rects) {
    ui::set_item_rect_sink(rects);
    scratch.reset();
    frame_clock_and_input(app, scratch);
    run_ui_pass(app, scratch);
    ui::set_item_rect_sink(nullptr);
  };
  for (int n = 0; n < 3; ++n) frame(nullptr);

  std::get<CharacterScreen>(app.screen).create_form->creating = true;
  FormRects rects;
  frame(&rects);
  const std::vector<std::uint8_t> drawn = testing::read_back_ui(gpu_, app, k_width, k_height);

  ASSERT_TRUE(rects.boxes.contains("Creating...")) << "the status line shows";
  for (const char* button : {"Create character", "Back"}) {
    ASSERT_TRUE(rects.boxes.contains(button)) << button;
    const auto [min, max] = rects.boxes[button];
    EXPECT_GT(min.y, rects.boxes["Creating..."].second.y) << button << " lies below the status line";
    const float middle = (min.x + max.x) / 2.0f;
    // Every row of the button is drawn (the background is black where nothing is), and so is the
    // panel's margin under it.
    for (float y = min.y + 1.0f; y < max.y + 4.0f; y += 1.0f) {
      EXPECT_FALSE(black(drawn, middle, y)) << button << " is cut at y " << y;
    }
  }
}

// The name typed right after the click that opens the form, before and while its field takes the
// keyboard, is the name whole: the field asks for the keyboard as the form opens, and the focus
// arrives a frame or two later.
class CreateCharacterFormTyping : public testing::CharacterListAppGlTest {};

TEST_F(CreateCharacterFormTyping, letters_typed_as_the_form_opens_are_the_name) {
  ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), 1280, 720));
  driver().frame(3);
  const test::WidgetRect create = driver().widget("Create new character");
  driver().move_pointer(create.centre().x, create.centre().y);
  driver().frame();
  driver().pointer_down();
  driver().frame();
  driver().pointer_up();
  // Each letter reaches a frame of its own: before the field asks, as it asks and as the focus comes.
  for (const char* letter : {"M", "i", "r", "a"}) {
    driver().type_text(letter);
    driver().frame();
  }
  driver().frame(2);
  const CharacterScreen& screen = std::get<CharacterScreen>(app().screen);
  ASSERT_TRUE(screen.create_form.has_value());
  EXPECT_EQ(screen.create_form->name, "Mira");
  EXPECT_TRUE(driver().has_widget("##character_name") &&
              driver().active_id() == driver().widget("##character_name").id);
  // Typing goes on at the end of the name.
  driver().type_text("n");
  driver().frame(2);
  EXPECT_EQ(std::get<CharacterScreen>(app().screen).create_form->name, "Miran");
}

}  // namespace
}  // namespace kavra::app
