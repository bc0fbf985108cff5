// Letters of every script the built-in fonts carry, said by a creature beside the player: whole
// frames of the program in the game at 1280 × 720, the server's speech read by the program's own
// dispatcher into the session. The Guard says a line and then the same line with "?" in place of
// each letter beyond Latin-1; the chat and the speech over the world each draw both, and the pixels
// of the first differ from the second's: its letters are drawn, not the fallback mark. A line whose
// accents are characters of their own after their letters draws as its precomposed letters do.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/gl_context.hpp"
#include "tests/support/script_lines.hpp"

namespace kavra::app {
namespace {

using test::ByteVec;
using test::WireBuilder;

constexpr int k_width = 1280;
constexpr int k_height = 720;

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

// A drawn line of text: where its glyphs lie, in screen pixels, and their colour.
struct ShownLine {
  std::string text;
  ImVec2 min;
  ImVec2 max;
  ImU32 colour = 0;
};

// The frame's pixels.
struct Frame {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;

  // The pixels of `line`'s colour in its box, one row of '#' and '.' a pixel row: the shape of its
  // glyphs, whatever lies behind them.
  std::string shape(const ShownLine& line) const {
    const int r = static_cast<int>(line.colour & 0xFF);
    const int g = static_cast<int>((line.colour >> 8) & 0xFF);
    const int b = static_cast<int>((line.colour >> 16) & 0xFF);
    std::string out;
    const int x0 = std::max(static_cast<int>(line.min.x) - 1, 0);
    const int y0 = std::max(static_cast<int>(line.min.y) - 1, 0);
    const int x1 = std::min(static_cast<int>(line.max.x) + 2, width);
    const int y1 = std::min(static_cast<int>(line.max.y) + 2, height);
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
};

class SaidLines : public testing::SessionAppGlTest {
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

  // The lines each window drew in the last frame holding `text` (blanks aside), read from its glyphs
  // of one colour at a time: a name drawn level with a line of speech is not read into it, and the
  // black outlines of texts over the world are left out.
  std::vector<std::pair<std::string, ShownLine>> lines_holding(std::string_view text) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const std::string wanted = test::without_blanks(std::string(text));
    std::vector<std::pair<std::string, ShownLine>> found;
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
          if (test::without_blanks(line.text).contains(wanted)) {
            found.push_back({window->Name, ShownLine{line.text, line.min, line.max, colour}});
          }
        }
      }
    }
    return found;
  }

  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

class ScriptLetters : public SaidLines, public ::testing::WithParamInterface<test::ScriptLine> {};

TEST_P(ScriptLetters, a_line_said_in_each_script_is_drawn_in_the_chat_and_over_the_world_with_its_letters) {
  const test::ScriptLine& script = GetParam();
  const std::string marked = test::with_fallback_marks(script.text);
  ASSERT_NE(marked, script.text);
  deliver(guard_says(script.text));
  deliver(guard_says(marked));
  const Frame frame = draw_frames();

  // The line reads back as said, in the chat and over the world.
  const auto said = lines_holding(script.text);
  EXPECT_GE(said.size(), 2u) << "the line is read in the chat and over the world";

  // Both lines side by side in each window that drew them: the shape of the said line's glyphs is
  // not the shape of the marked line's (a font without the letters draws the two alike).
  const auto marked_lines = lines_holding(marked);
  std::set<std::string> compared;
  for (const auto& [window, line] : marked_lines) {
    // The said line of the same window; before its letters were drawn, it read as the marked one.
    std::optional<ShownLine> twin;
    for (const auto& [other_window, other] : said) {
      if (other_window == window) twin = other;
    }
    for (const auto& [other_window, other] : marked_lines) {
      if (!twin && other_window == window && (other.min.x != line.min.x || other.min.y != line.min.y)) twin = other;
    }
    if (!twin) continue;
    compared.insert(window);
    EXPECT_NE(frame.shape(*twin), frame.shape(line)) << window << ": the line is drawn as its marked twin:\n"
                                                     << frame.shape(line);
  }
  EXPECT_GE(compared.size(), 2u) << "both lines are drawn in the chat and over the world";
}

INSTANTIATE_TEST_SUITE_P(ScriptLetters, ScriptLetters, ::testing::ValuesIn(test::k_script_lines),
                         [](const ::testing::TestParamInfo<test::ScriptLine>& info) {
                           return std::string(info.param.language);
                         });

// The Guard says a line whose accents come as characters of their own after their letters, as some
// keyboards (the Vietnamese ones among them) and copied texts give them, over capitals and small
// letters, and then the same line with its letters precomposed. The chat and the speech over the
// world each draw the two lines alike: both read as the precomposed letters, pixel for pixel.
TEST_F(SaidLines, a_line_with_separate_accents_is_drawn_as_its_precomposed_letters) {
  const std::string precomposed = "Z\u00F3\u0142w \u00C1nna \u1EBEch \u00D6l \u1EADt";
  const std::string separate = "Zo\u0301\u0142w A\u0301nna E\u0302\u0301ch O\u0308l a\u0302\u0323t";
  deliver(guard_says(separate));
  deliver(guard_says(precomposed));
  const Frame frame = draw_frames();

  std::map<std::string, std::vector<ShownLine>> by_window;
  for (const auto& [window, line] : lines_holding(precomposed)) by_window[window].push_back(line);
  EXPECT_GE(by_window.size(), 2u) << "the lines are read in the chat and over the world";
  for (const auto& [window, lines] : by_window) {
    ASSERT_EQ(lines.size(), 2u) << window << ": both lines read as the precomposed letters";
    EXPECT_EQ(test::without_blanks(lines[0].text), test::without_blanks(lines[1].text)) << window;
    EXPECT_EQ(frame.shape(lines[0]), frame.shape(lines[1])) << window << ": the first line draws\n"
                                                            << frame.shape(lines[0]) << "the second\n"
                                                            << frame.shape(lines[1]);
  }
}

}  // namespace
}  // namespace kavra::app
