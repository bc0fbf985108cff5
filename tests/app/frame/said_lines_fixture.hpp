#pragma once
// The game in whole frames at 1280 × 720 with the server's speech read by the program's own
// dispatcher into the session: the Guard beside the player says lines, the frames are read back and
// the lines each window drew are read from their glyphs, one colour at a time.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/dispatch.hpp"
#include "net/protocol_types.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app::testing {

// The Guard, on the tile beside the player, who stands on (5, 5, 7) of the test's world.
inline test::ByteVec guard_says(std::string_view text) {
  return test::WireBuilder()
      .u8(0xAA)
      .u32(7)
      .str("Guard")
      .u8(net::speak_type_wire_byte(net::SpeakType::Say))
      .pos(6, 5, 7)
      .str(text);
}

// A drawn line of text: what it reads, where its glyphs lie, in screen pixels, and their colour.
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
  // glyphs, whatever lies behind them (a chat's rows alternate their background).
  std::string shape(const ShownLine& line) const {
    return inked(line.colour, static_cast<int>(line.min.x) - 1, static_cast<int>(line.min.y) - 1,
                 static_cast<int>(line.max.x) + 2, static_cast<int>(line.max.y) + 2);
  }

  // The same for a box of `line`'s size at `at`: whether another place shows the same glyphs.
  std::string shape(const ShownLine& line, ImVec2 at) const {
    return inked(line.colour, static_cast<int>(at.x) - 1, static_cast<int>(at.y) - 1,
                 static_cast<int>(at.x + line.max.x - line.min.x) + 2,
                 static_cast<int>(at.y + line.max.y - line.min.y) + 2);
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

 private:
  // The pixels of `colour` from (x0, y0) up to (x1, y1), kept inside the frame.
  std::string inked(ImU32 colour, int x0, int y0, int x1, int y1) const {
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    std::string out;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        const bool is_inked = std::abs(p[0] - r) <= 24 && std::abs(p[1] - g) <= 24 && std::abs(p[2] - b) <= 24;
        out += is_inked ? '#' : '.';
      }
      out += '\n';
    }
    return out;
  }
};

// The game started in the world as Ana, with a session the server's messages are read into.
class SaidLinesFixture : public SessionAppGlTest {
 protected:
  static constexpr int k_width = 1280;
  static constexpr int k_height = 720;

  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_width, k_height));
    app().character_name = "Ana";
    model_.emplace(net::SessionInputs{}, session_->events);
  }

  // The messages read by the program's dispatcher into the session.
  void deliver(const test::ByteVec& message) {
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

  // The lines each window drew in the last frame, with the window's name, read from its glyphs of
  // one colour at a time: a name drawn level with a line of speech is not read into it, and the
  // black outlines of texts over the world are left out.
  std::vector<std::pair<std::string, ShownLine>> lines_by_colour() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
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
          found.push_back({window->Name, ShownLine{line.text, line.min, line.max, colour}});
        }
      }
    }
    return found;
  }

  std::optional<net::SessionModel> model_;
  net::LinkState link_;
};

}  // namespace kavra::app::testing
