// Characters that only steer a text's direction, joining or breaking, as they come with text copied
// from web pages and with right-to-left writing: whole frames of the program in the game at
// 1280 × 720. The Guard says a line and then the same line with each such mark between its letters,
// read by the program's own dispatcher; the chat and the speech over the world draw the two with the
// same pixels. The player pastes both into the chat line: the box draws them alike, and keeps and
// sends the marks.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/dispatch.hpp"
#include "net/protocol_types.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/field_strokes.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/gl_context.hpp"
#include "ui/font_atlas_builder.hpp"

namespace kavra::app::unseen_marks_test {
namespace {

using test::ByteVec;
using test::WireBuilder;

constexpr int k_width = 1280;
constexpr int k_height = 720;
constexpr std::string_view k_plain = "abcdefghijklmnopqrstuvwxyz";

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

// The plain line with one mark after each of its first letters, every mark once.
std::string with_marks() {
  std::vector<char32_t> marks;
  for (const auto& [first, last] : ui::k_unseen_marks) {
    for (char32_t c = first; c <= last; ++c) marks.push_back(c);
  }
  std::string line;
  for (std::size_t i = 0; i < std::max(k_plain.size(), marks.size()); ++i) {
    if (i < k_plain.size()) line += k_plain[i];
    if (i < marks.size()) append_utf8(line, marks[i]);
  }
  return line;
}

// The Guard, on the tile beside the player, who stands on (5, 5, 7) of the test's world.
ByteVec guard_says(std::string_view text) {
  return WireBuilder()
      .u8(0xAA)
      .u32(7)
      .str("Guard")
      .u8(net::speak_type_wire_byte(net::SpeakType::Say))
      .pos(6, 5, 7)
      .str(text);
}

// A line of text drawn in one colour: where its glyphs lie, in screen pixels.
struct ShownLine {
  ImVec2 min;
  ImVec2 max;
  ImU32 colour = 0;
};

// The frame's pixels.
struct Frame {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;

  // The pixels of `line`'s colour in a box of its size at `at`, one row of '#' and '.' a pixel row:
  // the shape of its glyphs, whatever lies behind them (a chat's rows alternate their background).
  std::string shape(const ShownLine& line, ImVec2 at) const {
    const int r = static_cast<int>(line.colour & 0xFF);
    const int g = static_cast<int>((line.colour >> 8) & 0xFF);
    const int b = static_cast<int>((line.colour >> 16) & 0xFF);
    std::string out;
    const int x0 = std::max(static_cast<int>(at.x) - 1, 0);
    const int y0 = std::max(static_cast<int>(at.y) - 1, 0);
    const int x1 = std::min(static_cast<int>(at.x + line.max.x - line.min.x) + 2, width);
    const int y1 = std::min(static_cast<int>(at.y + line.max.y - line.min.y) + 2, height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        const bool inked = std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
        out += inked ? '#' : '.';
      }
      out += '\n';
    }
    return out;
  }

  // The pixels of a box, as they are.
  std::vector<std::uint8_t> box(ImVec2 min, ImVec2 max) const {
    std::vector<std::uint8_t> out;
    for (int y = std::max(static_cast<int>(min.y), 0); y < std::min(static_cast<int>(max.y) + 1, height); ++y) {
      for (int x = std::max(static_cast<int>(min.x), 0); x < std::min(static_cast<int>(max.x) + 1, width); ++x) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        out.insert(out.end(), p, p + 3);
      }
    }
    return out;
  }
};

class UnseenMarks : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_width, k_height));
    app().character_name = "Ana";
    model_.emplace(net::SessionInputs{}, session_->events);
  }

  // The messages read by the program's dispatcher into the session.
  void deliver(const ByteVec& message) {
    net::MessageReader reader(message);
    reader.skip(1);
    EXPECT_EQ(net::dispatch_message(message[0], reader, *model_, link_, std::chrono::steady_clock::now()),
              net::DispatchResult::go_on());
  }

  // Whole frames of the program; the last one read back.
  Frame draw_frames(int count = 3) {
    Frame frame;
    for (int i = 0; i < count; ++i) {
      FrameScratch scratch;
      run_frame_without_dump(app(), scratch);
      if (i + 1 < count) continue;
      if (!scratch.surface_texture) {
        ADD_FAILURE() << "the frame drew nothing";
        return frame;
      }
      frame.pixels = test::read_texture(gpu_.device, gpu_.queue, *scratch.surface_texture);
      frame.width = static_cast<int>(scratch.surface_texture->size().width);
      frame.height = static_cast<int>(scratch.surface_texture->size().height);
    }
    return frame;
  }

  // Where each window drew, in the last frame, a line reading `text` (blanks aside): the boxes of its
  // glyphs of one colour at a time, so that the black outlines of texts over the world and a name
  // drawn level with the line are not read into it.
  std::map<std::string, std::vector<ShownLine>> lines_reading(std::string_view text) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::map<std::string, std::vector<ShownLine>> found;
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (!window->Active || window->Hidden || window->DrawList == nullptr) continue;
      const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
      std::set<ImU32> colours;
      for (const ImDrawVert& v : vertices) {
        if ((v.col & IM_COL32(255, 255, 255, 0)) != 0) colours.insert(v.col);
      }
      for (const ImU32 colour : colours) {
        ImDrawList coloured(nullptr);
        for (int quad = 0; quad + 4 <= vertices.Size; quad += 4) {
          if (vertices[quad].col != colour) continue;
          for (int i = 0; i < 4; ++i) coloured.VtxBuffer.push_back(vertices[quad + i]);
        }
        for (const test::DrawnLine& line : test::drawn_line_boxes(coloured, *ImGui::GetIO().Fonts)) {
          if (test::without_blanks(line.text).ends_with(test::without_blanks(std::string(text)))) {
            found[window->Name].push_back(ShownLine{line.min, line.max, colour});
          }
        }
      }
    }
    return found;
  }

  // The chat line turned on, holding `text` pasted into it after what it held was cleared.
  void paste_into_chat_line(const std::string& text) {
    if (!hud().chat_state.chat_on) {
      driver().press_key(SDL_SCANCODE_RETURN);
      driver().frame(2);
      ASSERT_TRUE(hud().chat_state.chat_on);
    }
    testing::play_stroke(driver(), testing::ctrl(SDL_SCANCODE_A), 2);
    testing::play_stroke(driver(), testing::key(SDL_SCANCODE_DELETE), 2);
    testing::play_stroke(driver(), testing::pasted(text), 3);
    ASSERT_EQ(hud().chat_state.draft, text) << "the box keeps the text as pasted";
  }

  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

TEST_F(UnseenMarks, a_line_said_with_marks_between_its_letters_draws_the_pixels_of_the_line_without_them) {
  const std::string marked = with_marks();
  deliver(guard_says(k_plain));
  deliver(guard_says(marked));
  const Frame frame = draw_frames();

  // Each window that shows speech draws two lines that read as the plain one: the marks draw no
  // glyph of their own.
  const auto lines = lines_reading(k_plain);
  ASSERT_GE(lines.size(), 2u) << "the lines are read in the chat and over the world";
  for (const auto& [window, drawn] : lines) {
    ASSERT_EQ(drawn.size(), 2u) << window << ": both lines read as the one without marks";
    const ShownLine& first = drawn[0];
    const ShownLine& second = drawn[1];
    EXPECT_EQ(first.max.x - first.min.x, second.max.x - second.min.x) << window << ": the marks take no width";
    // The same pixels: the shape of the two lines' glyphs.
    EXPECT_EQ(frame.shape(first, first.min), frame.shape(first, second.min)) << window;
  }
  // What the chat keeps (and copies) is what was said.
  const std::vector<ui::ChatLine>& kept = hud().chat_state.local_lines;
  EXPECT_TRUE(std::ranges::any_of(kept, [&](const ui::ChatLine& line) { return line.text == marked; }));
}

TEST_F(UnseenMarks, a_line_pasted_with_marks_into_the_chat_line_is_drawn_as_without_them_and_sent_with_them) {
  const std::string marked = with_marks();
  ASSERT_NO_FATAL_FAILURE(paste_into_chat_line(std::string(k_plain)));
  const test::WidgetRect box = driver().widget("chat_draft");
  const std::vector<std::uint8_t> plain_pixels = draw_frames().box(box.min, box.max);
  ASSERT_NO_FATAL_FAILURE(paste_into_chat_line(marked));
  EXPECT_TRUE(draw_frames().box(box.min, box.max) == plain_pixels) << "the box draws the line as without the marks";

  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  std::vector<std::string> said;
  for (const net::ClientCommand& command : sent()) said.push_back(testing::sent_text(command));
  EXPECT_EQ(said, std::vector<std::string>{"say " + marked});
}

}  // namespace
}  // namespace kavra::app::unseen_marks_test
