// The outfit window driven through the headless toolkit driver, its clicks carried out after it as
// the game-view layer does.
#include "app/windows/outfit_window.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_stdlib.h>

#include <string>
#include <variant>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

// Drives the real window through simulated clicks and keys. In each frame the body copies the
// state, shows the window from that copy and applies the returned clicks to the live state, so a
// click's effect is visible from the next frame on. Tests open the window with a server message,
// act through the driver by widget label, and then read the shared state and the recorded
// commands.
class OutfitWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      // The second window is submitted before the phase check, so its text field exists whether or
      // not the outfit window is open.
      if (with_other_window) {
        ImGui::SetNextWindowPos(ImVec2(1200.0f, 600.0f));
        ImGui::Begin("other");
        ImGui::InputText("##other_text", &other_text);
        ui::note_item("other_text");
        ImGui::End();
      }
      // In Sent and Closed nothing is drawn, which is why \"Ok\" can no longer be found after it
      // was clicked.
      if (state.phase != OutfitPhase::Open) return;
      // A copy is needed because applying the clicks changes `state` while the values shown in
      // this frame must still be readable.
      const OutfitWindowState before = state;
      const OutfitClicks clicks = show_outfit_window(before, nullptr);
      apply_outfit_clicks(state, before, clicks, net.client(), PlayerVisibility::Visible);
    });
  }

  void open(std::uint16_t look, std::uint16_t first, std::uint16_t last) {
    open_outfit_window(state, net::ev::OutfitWindow{look, 1, 2, 3, 4, first, last});
    driver.frame(2);
  }

  std::vector<net::cmd::SetOutfit> sent_outfits() {
    std::vector<net::cmd::SetOutfit> outfits;
    for (const net::ClientCommand& command : net.take_sent()) {
      if (const auto* outfit = std::get_if<net::cmd::SetOutfit>(&command)) outfits.push_back(*outfit);
    }
    return outfits;
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  OutfitWindowState state;
  bool with_other_window = false;
  std::string other_text;
};

TEST_F(OutfitWindow, ArrowsWrapAndTheNameFollowsTheLook) {
  open(128, 128, 134);
  EXPECT_TRUE(driver.has_widget("Citizen"));
  driver.click("previous");
  EXPECT_EQ(state.look_type, 134);
  EXPECT_TRUE(driver.has_widget("Warrior"));
  driver.click("next");
  EXPECT_EQ(state.look_type, 128);
  // Opening again over a window that is still open replaces the look and the range; 300 has no
  // built-in name, so its number is shown.
  open(300, 300, 310);
  EXPECT_TRUE(driver.has_widget("#300"));
}

TEST_F(OutfitWindow, APartThenASwatchRecoloursOnlyThatPart) {
  open(128, 128, 134);
  driver.click("Legs");
  EXPECT_EQ(state.part, OutfitPart::Legs);
  driver.click("swatch 94");
  EXPECT_EQ(state.colours, (std::array<std::uint8_t, 4>{1, 2, 94, 4}));
  EXPECT_TRUE(driver.has_widget("swatch 132"));
  EXPECT_FALSE(driver.has_widget("swatch 133"));
}

// Unlike clicks gathered in one set, these fall in separate frames. By the time Ok is clicked the
// copy from before the window already holds body colour 7, so that is what is sent, with the head
// still at 1.
TEST_F(OutfitWindow, OkSendsTheShownChoiceOnceAndHidesTheWindowUntilTheAnswer) {
  open(130, 128, 134);
  driver.click("Body");
  driver.click("swatch 7");
  driver.click("Ok");
  EXPECT_EQ(state.phase, OutfitPhase::Sent);
  const std::vector<net::cmd::SetOutfit> sent = sent_outfits();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].look_type, 130);
  EXPECT_EQ(sent[0].body, 7);
  EXPECT_EQ(sent[0].head, 1);
  EXPECT_FALSE(driver.has_widget("Ok"));
}

TEST_F(OutfitWindow, CancelAndEscapeCloseWithoutSendingEvenWithTheFocusElsewhere) {
  open(130, 128, 134);
  driver.click("Cancel");
  EXPECT_EQ(state.phase, OutfitPhase::Closed);

  with_other_window = true;
  open(130, 128, 134);
  driver.click("other_text");
  // The text field must really hold the keyboard here, otherwise Escape would not prove that the
  // outfit window reacts without the focus.
  ASSERT_TRUE(driver.is_active("other_text"));
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  EXPECT_EQ(state.phase, OutfitPhase::Closed);
  // The commands are read once at the end, so this covers both the Cancel and the Escape closing.
  EXPECT_TRUE(sent_outfits().empty());
}

}  // namespace
}  // namespace kavra::app::windows
