#include "ui/disabled_scope.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ui_driver.hpp"
#include "tests/ui/test_window.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"

namespace kavra::ui {
namespace {

// The parts a control's scope can hold, each drawn into its own window's list.
enum class Part { Window, Child, Popup, HoverText };

Part part_of(const ImDrawList& list) {
  const std::string owner = list._OwnerName != nullptr ? list._OwnerName : "";
  if (owner.starts_with("##Tooltip")) return Part::HoverText;
  if (owner.starts_with("##Popup")) return Part::Popup;
  if (owner.starts_with("test/")) return Part::Child;
  return Part::Window;
}

// How the controls are wrapped.
enum class Wrap { Nothing, Enabled, Disabled, DisabledTwice, DisabledInOpacity };

constexpr float k_opacity = 0.5f;

// A button, a child region with a button, an open pop-up with a button and a hover text, begun
// inside the scope `wrap` asks for.
void draw_controls(Wrap wrap) {
  std::optional<ScopedOpacity> opacity;
  if (wrap == Wrap::DisabledInOpacity) opacity.emplace(k_opacity);
  if (wrap != Wrap::Nothing) begin_disabled(wrap != Wrap::Enabled);
  if (wrap == Wrap::DisabledTwice) begin_disabled(true);
  ImGui::Button("Act");
  note_item("Act");
  ImGui::BeginChild("child", ImVec2(200.0f, 60.0f), true);
  ImGui::Button("In the child");
  ImGui::EndChild();
  if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
  if (ImGui::BeginPopup("menu")) {
    ImGui::Button("In the menu");
    ImGui::EndPopup();
  }
  hover_text("Why it cannot act");
  if (wrap == Wrap::DisabledTwice) end_disabled();
  if (wrap != Wrap::Nothing) end_disabled();
}

// The colour of every vertex the last frame drew, by part, in order.
std::map<Part, std::vector<ImU32>> drawn_colours() {
  std::map<Part, std::vector<ImU32>> colours;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
    std::vector<ImU32>& out = colours[part_of(*data->CmdLists[i])];
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) out.push_back(v.col);
  }
  return colours;
}

// What the controls drew under `wrap`, and the style's fade of a disabled control.
struct Drawn {
  std::map<Part, std::vector<ImU32>> colours;
  float disabled_alpha = 1.0f;
};

Drawn colours_drawn(Wrap wrap) {
  TestWindow window;
  window.show([wrap] { draw_controls(wrap); });
  window.driver.frame(3);
  return {drawn_colours(), ImGui::GetStyle().DisabledAlpha};
}

// Every channel of `got` is `base`'s times `factor`, give or take the rounding of two fades.
void expect_faded(const std::vector<ImU32>& got, const std::vector<ImU32>& base, float factor) {
  ASSERT_EQ(got.size(), base.size());
  ASSERT_FALSE(base.empty());
  for (std::size_t i = 0; i < base.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const float expected = static_cast<float>((base[i] >> shift) & 0xFFu) * factor;
      const auto channel = static_cast<float>((got[i] >> shift) & 0xFFu);
      ASSERT_LE(std::abs(channel - expected), 1.0f) << "vertex " << i << ", bits " << shift;
    }
  }
}

TEST(DisabledScope, fades_a_control_on_all_four_channels_and_only_when_it_cannot_act) {
  const Drawn plain = colours_drawn(Wrap::Nothing);
  const std::map<Part, std::vector<ImU32>>& whole = plain.colours;
  ASSERT_EQ(whole.size(), 4u) << "a part of the controls was not drawn";
  const float disabled = plain.disabled_alpha;
  ASSERT_LT(disabled, 1.0f);
  struct Case {
    const char* name;
    Wrap wrap;
    std::map<Part, float> factor;
  };
  const Case cases[] = {
      // A control that can act is drawn exactly as without the scope.
      {"enabled",
       Wrap::Enabled,
       {{Part::Window, 1.0f}, {Part::Child, 1.0f}, {Part::Popup, 1.0f}, {Part::HoverText, 1.0f}}},
      // The hover text telling why stays whole.
      {"disabled",
       Wrap::Disabled,
       {{Part::Window, disabled}, {Part::Child, disabled}, {Part::Popup, disabled}, {Part::HoverText, 1.0f}}},
      // A scope inside a disabled one adds nothing.
      {"disabled twice",
       Wrap::DisabledTwice,
       {{Part::Window, disabled}, {Part::Child, disabled}, {Part::Popup, disabled}, {Part::HoverText, 1.0f}}},
      // A window's opacity fades its own parts too; pop-ups and hover texts stay out of it.
      {"disabled in a faded window",
       Wrap::DisabledInOpacity,
       {{Part::Window, disabled * k_opacity},
        {Part::Child, disabled * k_opacity},
        {Part::Popup, disabled},
        {Part::HoverText, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::map<Part, std::vector<ImU32>> drawn = colours_drawn(c.wrap).colours;
    for (const auto& [part, factor] : c.factor) {
      SCOPED_TRACE(static_cast<int>(part));
      if (factor == 1.0f) {
        EXPECT_EQ(drawn.at(part), whole.at(part));
      } else {
        expect_faded(drawn.at(part), whole.at(part), factor);
      }
    }
  }
}

TEST(DisabledScope, a_control_that_cannot_act_takes_no_click) {
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled);
    TestWindow window;
    int clicks = 0;
    window.show([&] {
      const ScopedDisabled scope(disabled);
      if (ImGui::Button("Act")) ++clicks;
      note_item("Act");
    });
    window.driver.frame();
    window.driver.click("Act");
    EXPECT_EQ(clicks, disabled ? 0 : 1);
  }
}

}  // namespace
}  // namespace kavra::ui
