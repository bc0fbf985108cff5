// The forge window driven through the headless toolkit driver the way a frame runs it: items
// dragged in from a source window, the window drawn and its requests sent in the UI pass.
#include "app/commerce/forge_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <optional>
#include <string>
#include <vector>

#include "app/hud/item_slot.hpp"
#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

using net::ItemLocation;

const std::string kEmptyHint = "Drag or right-click items from your equipment or backpacks.";
const std::string kFooterHint =
    "Drag or right-click items into the slots; right-click a slot to take it out. Nothing moves until you confirm.";

// The items a test can drag into the forge, from a small window of their own.
const std::vector<hud::ItemDrag> kSources = {
    {ItemLocation::inventory(0), 3000, 1},
    {ItemLocation::ground({100, 100, 7}, 1), 3001, 1},
    {ItemLocation::container(0, 2), 3000, 1},
};

// Each frame runs the whole loop: the source buttons are drawn, then the window, and the actions
// it returns are carried out against the recording client. A test can therefore change the forge
// between frames and see the effect, messages included, after the next one.
class ForgeWindow : public ::testing::Test {
 protected:
  // The frames run last because drag() and right_click() look widgets up by the rectangles of
  // drawn frames, so the window must have been drawn with a state before a test begins.
  void SetUp() override {
    driver.set_body([this] {
      draw_sources();
      // The optional itself is handed over, not the state inside it, because closing the window
      // empties it. The guard then keeps later frames from reading a forge that is gone.
      if (forge) act_on_forge_actions(show_forge_window(*forge, icons, ImGui::GetTime()), forge, net.client());
    });
    forge = new_forge_state();
    driver.frame(2);
  }

  void draw_sources() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(180, 80));
    ImGui::Begin("sources", nullptr, ImGuiWindowFlags_NoDecoration);
    for (std::size_t i = 0; i < kSources.size(); ++i) {
      // The buttons start at x = 10, 60 and 110 and are 40 wide, so the last one ends at 150,
      // inside the 180-wide window.
      const ImVec2 min(10.0f + 50.0f * static_cast<float>(i), 10.0f);
      ImGui::SetCursorScreenPos(min);
      // The buttons share the label "##source"; without the index pushed here they would share one
      // ImGui ID and could not be told apart.
      ImGui::PushID(static_cast<int>(i));
      ImGui::InvisibleButton("##source", ImVec2(40, 40));
      if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
        // ImGui copies this many bytes out of the pointer, so the size has to be that of one whole
        // ItemDrag, and the type string has to be the one the slots accept.
        ImGui::SetDragDropPayload(hud::k_item_drag_payload, &kSources[i], sizeof kSources[i]);
        ImGui::EndDragDropSource();
      }
      ImGui::PopID();
      // An invisible button shows no text to find it by, so its rectangle is recorded under the
      // name that drag() is given.
      ui::note_rect("source " + std::to_string(i), min, ImVec2(min.x + 40, min.y + 40));
    }
    ImGui::End();
  }

  // Presses on one widget, carries the drag to another and lets go, with frames in between because
  // ImGui sees a press, a drag and a drop as changes from one frame to the next. Both centres are
  // read first, before anything moves.
  void drag(std::string_view from, std::string_view to) {
    const ImVec2 a = driver.widget(from).centre();
    const ImVec2 b = driver.widget(to).centre();
    driver.move_pointer(a.x, a.y);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    // ImGui starts a drag only after the held pointer has moved past its threshold. Ten points are
    // enough for that and still lie on the 40-wide source, whose centre is 20 from its edge.
    driver.move_pointer(a.x + 10.0f, a.y);
    driver.frame(2);
    // ImGui delivers a payload on release only to a target that had already accepted it in the
    // frame before, so the pointer rests over the target while the button is still down.
    driver.move_pointer(b.x, b.y);
    driver.frame(2);
    driver.pointer_up();
    driver.frame(2);
  }

  // Button 1 is the right button in ImGui. The pointer arrives a frame before the press, so the
  // widget is already under it when the button goes down.
  void right_click(std::string_view label) {
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    driver.pointer_down(1);
    driver.frame();
    driver.pointer_up(1);
    driver.frame(2);
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  // Left empty unless a test wants a picture. The body passes it on anew each frame, so a test may
  // assign it after SetUp.
  ItemIconLookup icons;
  // Empty once the window has been closed; tests otherwise read and write the state through it
  // directly.
  std::optional<ForgeState> forge;
};

// 0xF4 01 <tab> with one item at inventory slot 0 (item 3000), 0x54 and the serial.
std::vector<std::uint8_t> preview_of_slot0(std::uint8_t tab, std::uint8_t serial) {
  // 3000 is 0x0BB8, sent low byte first as B8 0B. The serial fills four bytes in the same order,
  // so this helper covers serials up to 255.
  return {0xF4, 0x01, tab, 0x01, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xB8, 0x0B, 0x54, serial, 0x00, 0x00, 0x00};
}

TEST_F(ForgeWindow, ADropPlacesAndARightClickTakesTheItemOut) {
  EXPECT_TRUE(driver.has_widget(kEmptyHint));
  drag("source 0", "forge_slot 0");
  ASSERT_TRUE(forge->slots[0].filled());
  EXPECT_EQ(forge->slots[0].location, ItemLocation::inventory(0));
  // A new forge starts on tab 2, and its first preview has serial 1. Reading the sent messages
  // also clears them, so the check after the right click sees just what that click caused.
  EXPECT_EQ(sent_messages(net), (Messages{preview_of_slot0(2, 1)}));
  EXPECT_FALSE(driver.has_widget(kEmptyHint));

  right_click("forge_slot 0");
  EXPECT_FALSE(forge->slots[0].filled());
  EXPECT_TRUE(sent_messages(net).empty()) << "nothing placed: no preview";
  EXPECT_TRUE(driver.has_widget(kEmptyHint));
}

TEST_F(ForgeWindow, ARefusedDropShowsItsTextInTheStatusLine) {
  EXPECT_TRUE(driver.has_widget(kFooterHint));
  // Source 1 lies on the ground. The refusal leaves the slot empty, sends no preview and puts its
  // text where the footer hint stood.
  drag("source 1", "forge_slot 0");
  EXPECT_FALSE(forge->slots[0].filled());
  EXPECT_TRUE(driver.has_widget(std::string(k_forge_only_carried)));
  EXPECT_FALSE(driver.has_widget(kFooterHint));
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(ForgeWindow, TheStatusLineShowsTheStatusThenTheNoticeThenTheHint) {
  struct Case {
    std::optional<std::string> status;
    std::uint8_t outcome;
    std::string notice;
    std::string shown;
  };
  // The forge's own status wins over the result's notice, and the notice shows only with outcome 3
  // and a text that is not empty. The last row has the same notice with outcome 1 and falls back
  // to the hint.
  const Case cases[] = {
      {"Only tiered items can be forged.", 3, "The forge is busy.", "Only tiered items can be forged."},
      {std::nullopt, 3, "The forge is busy.", "The forge is busy."},
      {std::nullopt, 3, "", kFooterHint},
      {std::nullopt, 1, "The forge is busy.", kFooterHint},
  };
  for (const Case& c : cases) {
    forge->status = c.status;
    // A fresh result for each row keeps fields of the previous row from leaking into this one.
    forge->result = ForgeResult{};
    forge->result->state = c.outcome;
    forge->result->status_text = c.notice;
    driver.frame();
    EXPECT_TRUE(driver.has_widget(c.shown)) << c.shown;
  }
}

TEST_F(ForgeWindow, TheCostLineJoinsItsPiecesAndWarnsWhenUnaffordable) {
  struct Case {
    std::uint16_t dust_cost;
    std::uint32_t gold_cost;
    std::uint16_t dust_gain;
    std::uint8_t chance;
    std::uint64_t gold;
    ForgeCostLine expected;
  };
  // Pieces that do not apply are left out: the second row has a gain but no cost, and a chance of
  // 0 is not mentioned. In the third row 499 gold is one short of 500, which adds the warning. The
  // bytes C2 B7 are the UTF-8 middle dot between the pieces.
  const Case cases[] = {
      {100, 1250000, 0, 0, 2000000, {"Costs 100 forge dust + 1,250,000 gold", true}},
      {0, 0, 27, 0, 0, {"Gives 27 forge dust", true}},
      {10,
       500,
       0,
       65,
       499,
       {"Costs 10 forge dust + 500 gold   \xc2\xb7   65% chance   \xc2\xb7   you cannot afford it", false}},
  };
  for (const Case& c : cases) {
    ForgeResult result;
    result.dust_cost = c.dust_cost;
    result.gold_cost = c.gold_cost;
    result.dust_gain = c.dust_gain;
    result.chance = c.chance;
    result.gold = c.gold;
    // Exactly the first row's dust cost, so that row also shows that holding just enough counts as
    // affordable.
    result.forge_dust = 100;
    const ForgeCostLine line = forge_cost_line(result);
    EXPECT_EQ(line.text, c.expected.text);
    EXPECT_EQ(line.affordable, c.expected.affordable) << c.expected.text;
  }
}

TEST_F(ForgeWindow, ThePreviewShowsItsSummaryAndCostAndEnablesConfirm) {
  drag("source 0", "forge_slot 0");
  // Throws away the preview request that the drop sent, so that the check below sees the confirm
  // request alone.
  net.take_sent();
  ForgeResult result;
  result.kind = 2;
  result.operation = 2;
  result.available = true;
  result.description = "Refine the sword";
  result.gold = 5000;
  result.forge_dust = 50;
  result.gold_cost = 1000;
  result.dust_cost = 20;
  // The 1 is the serial of the preview being answered, here the first. The 42 is what the confirm
  // request carries back where the preview carried its serial.
  result.request_tail = net::ForgeRequestTail{1, 42};
  apply_forge_result(*forge, result);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Refine the sword"));
  EXPECT_TRUE(driver.has_widget("Costs 20 forge dust + 1,000 gold"));
  driver.click("Confirm");
  EXPECT_EQ(sent_messages(net),
            (Messages{{0xF4, 0x02, 0x02, 0x01, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0xB8, 0x0B, 0x54, 42, 0x00, 0x00, 0x00}}));
  // The reveal starts with the click itself; no outcome has been applied yet.
  EXPECT_NE(forge->reveal.phase, ForgeRevealPhase::None);
}

TEST_F(ForgeWindow, ALineBreakInTheSummaryStartsARowAndTheCostLineFollowsBelowIt) {
  drag("source 0", "forge_slot 0");
  ForgeResult result;
  result.operation = 2;
  result.available = true;
  result.description = "Your sword is refined\nwith new bonuses";
  result.dust_cost = 20;
  result.forge_dust = 50;
  apply_forge_result(*forge, result);
  driver.frame();
  ASSERT_TRUE(driver.has_widget("Your sword is refined"));
  ASSERT_TRUE(driver.has_widget("with new bonuses"));
  const test::WidgetRect first = driver.widget("Your sword is refined");
  const test::WidgetRect second = driver.widget("with new bonuses");
  const test::WidgetRect cost = driver.widget("Costs 20 forge dust + 0 gold");
  // The rows are 13 points apart, and the cost line leaves 12 more below the last row, so it
  // starts 25 points below the top of "with new bonuses".
  EXPECT_EQ(second.min.y, first.min.y + 13.0f);
  EXPECT_EQ(cost.min.y, second.min.y + 13.0f + 12.0f);
}

TEST_F(ForgeWindow, AStalePreviewNeverEnablesConfirmAndCancelEmptiesTheSlots) {
  driver.click("Cancel");
  EXPECT_TRUE(driver.has_widget(kEmptyHint)) << "Cancel is disabled with nothing placed";
  drag("source 0", "forge_slot 0");
  // Dropping on a filled slot is accepted as well and asks for another preview, which raises the
  // awaited serial from 1 to 2.
  drag("source 2", "forge_slot 0");  // a second preview: serial 2
  net.take_sent();
  ForgeResult result;
  result.kind = 2;
  result.operation = 2;
  result.available = true;
  result.request_tail = net::ForgeRequestTail{1, 42};
  // Written straight into the state instead of through apply_forge_result, so the window itself
  // has to notice that the answer's 1 is not the current serial 2.
  forge->result = result;  // an answer to the first preview, held all the same
  driver.click("Confirm");
  EXPECT_TRUE(sent_messages(net).empty());
  EXPECT_EQ(forge->reveal.phase, ForgeRevealPhase::None);

  // Cancel works locally: it empties the slots and sends neither a message of its own nor a
  // preview of the empty slots.
  driver.click("Cancel");
  EXPECT_FALSE(forge_any_filled(*forge));
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(ForgeWindow, ATabChangeEmptiesTheSlotsAndSendsNothing) {
  drag("source 0", "forge_slot 0");
  net.take_sent();
  driver.click("Fuse");
  EXPECT_EQ(forge->tab, ForgeTab::Fuse);
  // Fuse has three slots, so "forge_slot 2" below is the last of them and shows that the new
  // layout was really drawn.
  EXPECT_EQ(forge->slots.size(), 3u);
  EXPECT_FALSE(forge_any_filled(*forge));
  EXPECT_TRUE(sent_messages(net).empty());
  EXPECT_TRUE(driver.has_widget("forge_slot 2"));
}

TEST_F(ForgeWindow, SalvageShowsOneEmptyCellUntilThirtyEntries) {
  // However narrow the space, there is at least one column: a width of 0 gives 1, the same as a
  // width of 60.
  EXPECT_EQ(forge_salvage_columns(720.0f), 12);
  EXPECT_EQ(forge_salvage_columns(60.0f), 1);
  EXPECT_EQ(forge_salvage_columns(0.0f), 1);
  driver.click("Salvage");
  EXPECT_TRUE(driver.has_widget("forge_slot 0"));
  EXPECT_FALSE(driver.has_widget("forge_slot 1"));
  // The entries share an item id and differ only in their container slot, so the location is what
  // makes them separate. They fill cells 0 to 28, which leaves the empty cell at index 29.
  for (std::uint8_t s = 0; s < 29; ++s) add_forge_item(*forge, ItemLocation::container(1, s), 3000);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("forge_slot 29")) << "29 entries and the empty cell";
  add_forge_item(*forge, ItemLocation::container(1, 29), 3000);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("forge_slot 29"));
  EXPECT_FALSE(driver.has_widget("forge_slot 30")) << "no empty cell at 30";
}

TEST_F(ForgeWindow, TheRevealWaitsEvenForAnInstantOutcomeThenOkEndsIt) {
  // The state that a confirmed forging would leave behind is set by hand: an armed reveal and a
  // target still waiting for its outcome.
  forge->reveal.phase = ForgeRevealPhase::Armed;
  forge->reveal.forging_item_id = 3000;
  forge->target = ForgeTarget{ItemLocation::inventory(0), 3000, 1, 2, ForgeTargetState::Waiting};
  ForgeResult outcome;
  outcome.kind = 1;
  outcome.reveal = true;
  outcome.state = 1;
  outcome.result_text_a = "Sword";
  // The outcome arrives before a single frame of the reveal has been drawn, yet "Forging..." must
  // still run its full time.
  apply_forge_result(*forge, outcome);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Forging..."));
  // 1.6 s at 60 frames a second, less a few frames.
  driver.frame(90);
  EXPECT_TRUE(driver.has_widget("Forging..."));
  EXPECT_FALSE(driver.has_widget("Success"));
  // About 101 frames since the outcome, or 1.68 s, which is just past the 1.6 s wait.
  driver.frame(10);
  EXPECT_TRUE(driver.has_widget("Success"));
  EXPECT_FALSE(driver.has_widget("OK"));
  // About 131 frames, or 2.18 s. OK is due at 1.6 + 0.6 = 2.2 s, so it is still missing here and
  // present ten frames later.
  driver.frame(30);
  EXPECT_FALSE(driver.has_widget("OK")) << "not before 0.6 s after the reveal";
  driver.frame(10);
  ASSERT_TRUE(driver.has_widget("OK"));
  EXPECT_EQ(forge->target.state, ForgeTargetState::Confirmed);
  // OK clears the confirmed target together with the reveal, which brings the empty slots back.
  driver.click("OK");
  EXPECT_EQ(forge->reveal.phase, ForgeRevealPhase::None);
  EXPECT_EQ(forge->target.state, ForgeTargetState::None);
  EXPECT_TRUE(driver.has_widget(kEmptyHint));
}

TEST_F(ForgeWindow, TheHalvesOfAFailedItemFadeAsTheyFallApart) {
  // The item's picture: a texture of its own, whose quads the test reads from the drawn frame.
  const auto texture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x3000});
  // The test only compares this texture id with those in the draw commands, so it has to differ
  // from the others in the frame and needs no real picture behind it.
  icons = [texture](std::uint16_t id) -> std::optional<ui::IconTexture> {
    if (id != 3000) return std::nullopt;
    return ui::IconTexture{texture};
  };
  struct Case {
    double since_reveal;  // seconds before the drawn frame
    // With r = 1 the values are 255 × 0.65 = 165.75, 135 × 0.65 = 87.75 and 115 × 0.65 = 74.75,
    // rounded to 166, 88 and 75; the alpha is 166 as well.
    ImU32 tint;           // premultiplied: (255, 255 - 120 r, 255 - 140 r) at opacity w = 1 - 0.35 r
  };
  // At once r = 0 and the halves are whole; from 0.85 s r = 1 and w = 0.65.
  for (const Case& c : {Case{0.0, IM_COL32(255, 255, 255, 255)}, Case{2.0, IM_COL32(166, 88, 75, 166)}}) {
    forge->reveal = ForgeReveal{};
    forge->reveal.phase = ForgeRevealPhase::Running;
    forge->reveal.revealed = true;
    // Dating the reveal back reaches the end of the fade with one drawn frame instead of two
    // seconds of them.
    forge->reveal.reveal_time = ImGui::GetTime() - c.since_reveal;
    forge->reveal.name = "Sword";
    forge->reveal.result_item_id = 3000;
    forge->reveal.success = false;
    driver.frame();
    ASSERT_TRUE(driver.has_widget("Failure"));
    std::vector<ImU32> tints;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i) {
      const ImDrawList* list = data->CmdLists[i];
      for (const ImDrawCmd& cmd : list->CmdBuffer) {
        if (cmd.TextureId != texture) continue;
        for (unsigned e = 0; e < cmd.ElemCount; ++e) {
          // An index counts from its command's VtxOffset, so the offset must be added to reach the
          // right vertex in a list that holds several ranges.
          tints.push_back(list->VtxBuffer[list->IdxBuffer[cmd.IdxOffset + e] + cmd.VtxOffset].col);
        }
      }
    }
    // Each half is a quad of two triangles, which makes 2 × 6 = 12 indices, and each must have the
    // same tint.
    EXPECT_EQ(tints, std::vector<ImU32>(12, c.tint)) << "two halves of six corners, " << c.since_reveal << " s";
  }
}

TEST_F(ForgeWindow, ATargetWithoutAnOutcomeIsReleasedAfterFifteenSeconds) {
  forge->reveal.phase = ForgeRevealPhase::Armed;
  forge->target = ForgeTarget{ItemLocation::inventory(0), 3000, 1, 2, ForgeTargetState::Waiting};
  // At 60 frames a second this is 14 s, one short of the limit; the next 120 frames carry the wait
  // to 16 s.
  driver.frame(14 * 60);
  EXPECT_EQ(forge->target.state, ForgeTargetState::Waiting);
  driver.frame(2 * 60);
  EXPECT_EQ(forge->target.state, ForgeTargetState::None);
}

TEST_F(ForgeWindow, CloseSendsTheCloseRequestAndDropsTheState) {
  driver.click("x");
  // The request has to go out although the same click drops the state, after which the body no
  // longer draws the window.
  EXPECT_EQ(sent_messages(net), (Messages{{0xF4, 0x03, 0x00, 0x00}}));
  EXPECT_FALSE(forge);
}

}  // namespace
}  // namespace kavra::app
