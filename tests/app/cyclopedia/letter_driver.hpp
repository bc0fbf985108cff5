#pragma once
// A letter as the player meets it, in whole frames of the program in the game at 1280 × 720: the
// server's message that opens it (0x96) read by the program's own dispatcher into the session, the
// lines its box drew read back from their glyphs, what OK sent and what a copy put on the system's
// clipboard.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/cyclopedia/text_window.hpp"
#include "net/commands.hpp"
#include "net/dispatch.hpp"
#include "tests/app/frame/text_box_driver.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::app::testing {

// The server's message that opens a letter: window 42 of item 100, `text` and at most `max_length`
// bytes (the letter is writable while its text holds fewer), written by the Guard today.
inline test::ByteVec letter_message(std::string_view text, std::uint16_t max_length) {
  return test::WireBuilder().u8(0x96).u32(42).u16(100).u16(max_length).str(text).str("Guard").str("today");
}

class LetterDriver : public TextBoxDriver {
 protected:
  void SetUp() override {
    TextBoxDriver::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
    model_.emplace(net::SessionInputs{}, session().events);
  }

  // The message read by the program's dispatcher into the session, then whole frames.
  void deliver(const test::ByteVec& message) {
    net::MessageReader reader(message);
    reader.skip(1);
    EXPECT_EQ(net::dispatch_message(message[0], reader, *model_, link_, std::chrono::steady_clock::now()),
              net::DispatchResult::go_on());
    driver().frame(3);
  }

  // The lines the letter's box drew in the last frame, top to bottom, blanks left out.
  std::vector<std::string> lines_in_the_box() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const bool writable = app().extra_windows.text_window && app().extra_windows.text_window->writable;
    const ImGuiWindow* window = ImGui::FindWindowByName(writable ? k_edit_text_window_name : k_show_text_window_name);
    EXPECT_NE(window, nullptr) << "the letter is open";
    if (window == nullptr) return {};
    // The box is a child window of the letter's.
    for (const ImGuiWindow* child : window->DC.ChildWindows) {
      if (std::string_view(child->Name).find("##text_window_text") == std::string_view::npos) continue;
      std::vector<std::string> lines = test::drawn_lines(*child->DrawList, *ImGui::GetIO().Fonts);
      for (std::string& line : lines) line = test::without_blanks(line);
      return lines;
    }
    ADD_FAILURE() << "the letter has no box";
    return {};
  }

  // The texts OK sent since the last call.
  std::vector<std::string> written() {
    std::vector<std::string> texts;
    while (auto command = session().commands.try_recv()) {
      if (const auto* write = std::get_if<net::cmd::WriteText>(&*command)) texts.push_back(write->text);
    }
    return texts;
  }

  // What the system's clipboard holds.
  static std::string clipboard() {
    char* copied = SDL_GetClipboardText();
    if (copied == nullptr) return {};
    std::string text(copied);
    SDL_free(copied);
    return text;
  }

  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

}  // namespace kavra::app::testing
