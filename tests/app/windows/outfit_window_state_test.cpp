// The outfit window's state: the palette, the names, the clicks carried out and the server's answers.
#include "app/windows/outfit_window_state.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "app/windows/outfit_window.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

// Checks the outfit window's logic without drawing: a state is opened from a server message, a
// hand-filled set of clicks or a server event is applied to it, and the resulting phase, look,
// colours and sent commands are compared. The phase ties the cases together: Ok leads from Open to
// Sent or straight to Closed, Cancel leads to Closed, and a fitting server answer takes Sent to
// Closed. The opening colours 10, 20, 30 and 40 differ from one another, so a change to the wrong
// part shows up.
OutfitWindowState opened(std::uint16_t look, std::uint16_t first, std::uint16_t last) {
  OutfitWindowState state;
  open_outfit_window(state, net::ev::OutfitWindow{look, 10, 20, 30, 40, first, last});
  return state;
}

// Picks the outfit commands out of what the client recorded, in their order. Commands of another
// kind give a null pointer from get_if and are skipped, so they do not affect the counts below.
std::vector<net::cmd::SetOutfit> sent_outfits(test::RecordingNetClient& net) {
  std::vector<net::cmd::SetOutfit> outfits;
  for (const net::ClientCommand& command : net.take_sent()) {
    if (const auto* outfit = std::get_if<net::cmd::SetOutfit>(&command)) outfits.push_back(*outfit);
  }
  return outfits;
}

// An invisible creature gets look type 0 together with the flag, a visible one gets look 128, so
// the two fields never contradict each other.
net::CreatureInfo creature(std::uint32_t id, bool invisible) {
  net::CreatureInfo info;
  info.id = id;
  info.outfit.looktype = invisible ? 0 : 128;
  info.outfit.invisible = invisible;
  return info;
}

// Seven rows of 19 give 133 colours, so 132 is the last valid index and 133 the first without a
// colour. Index 21 is 1 × 19 + 2 and 40 is 2 × 19 + 2: the same column in neighbouring rows,
// holding the same colour.
TEST(OutfitPalette, RowsOfNineteenWithTheRepeatedColourAndNothingBeyond) {
  EXPECT_EQ(palette_rgb(0), 0xFFFFFFu);
  EXPECT_EQ(palette_rgb(21), 0xBFAF8Fu);
  EXPECT_EQ(palette_rgb(40), 0xBFAF8Fu);
  EXPECT_EQ(palette_rgb(88), 0x0000FFu);
  EXPECT_EQ(palette_rgb(132), 0x7F0000u);
  EXPECT_EQ(palette_rgb(133), std::nullopt);
  EXPECT_EQ(palette_rgb(255), std::nullopt);
}

// A look without a built-in name falls back to \"#\" and its number, and 0 is treated the same way
// instead of giving an empty name.
TEST(OutfitNames, BuiltInNamesElseTheNumber) {
  struct Case {
    std::uint16_t look;
    const char* name;
  };
  const Case cases[] = {{128, "Citizen"}, {136, "Citizen"},    {132, "Nobleman"}, {140, "Noblewoman"},
                        {158, "Shaman"},  {252, "Norsewoman"}, {300, "#300"},     {0, "#0"}};
  for (const Case& c : cases) EXPECT_EQ(outfit_type_name(c.look), c.name) << c.look;
}

// The range 128 to 134 is closed at both ends: previous from 128 gives 134, and next from 134
// gives 128. Both arrows in one frame cancel out, so 130 stays 130. None of this sends a command
// or leaves the Open phase.
TEST(OutfitClicksApplied, ArrowsWrapAroundTheRange) {
  test::RecordingNetClient net;
  struct Case {
    std::uint16_t look;
    bool previous;
    bool next;
    std::uint16_t shown;
  };
  const Case cases[] = {{128, true, false, 134},
                        {134, false, true, 128},
                        {130, true, false, 129},
                        {130, false, true, 131},
                        {130, true, true, 130}};
  for (const Case& c : cases) {
    OutfitWindowState state = opened(c.look, 128, 134);
    OutfitClicks clicks;
    clicks.previous = c.previous;
    clicks.next = c.next;
    // Nothing has changed the state since it was opened, so it serves both as the state to update
    // and as the one from before the window.
    apply_outfit_clicks(state, state, clicks, net.client(), PlayerVisibility::Visible);
    EXPECT_EQ(state.look_type, c.shown) << c.look;
    EXPECT_EQ(state.phase, OutfitPhase::Open);
  }
  EXPECT_TRUE(sent_outfits(net).empty());
}

// Both clicks come in one set, so the part has to be applied before the colour. Legs is index 2,
// which turns 10, 20, 30, 40 into 10, 20, 77, 40; in the opposite order the 77 would land on the
// head, the part selected at opening.
TEST(OutfitClicksApplied, APartThenASwatchChangesOnlyThatPartsColour) {
  test::RecordingNetClient net;
  OutfitWindowState state = opened(128, 128, 134);
  EXPECT_EQ(state.part, OutfitPart::Head);
  OutfitClicks clicks;
  clicks.part_clicked = OutfitPart::Legs;
  clicks.colour_clicked = 77;
  apply_outfit_clicks(state, state, clicks, net.client(), PlayerVisibility::Visible);
  EXPECT_EQ(state.part, OutfitPart::Legs);
  EXPECT_EQ(state.colours, (std::array<std::uint8_t, 4>{10, 20, 77, 40}));
  EXPECT_EQ(outlined_swatch(state), 77);
}

TEST(OutfitClicksApplied, OnlyTheCurrentPartsIndexIsOutlinedAndNothingBeyondThePalette) {
  OutfitWindowState state = opened(128, 128, 134);
  state.colours[0] = 21;
  EXPECT_EQ(outlined_swatch(state), 21);  // never 40, which has the same colour
  // 133 is one past the last palette index. A part may hold such a colour, and then no swatch is
  // outlined.
  state.colours[0] = 133;
  EXPECT_EQ(outlined_swatch(state), std::nullopt);
  state.colours[0] = 255;
  EXPECT_EQ(outlined_swatch(state), std::nullopt);
}

// An arrow, a swatch and Ok arrive together, and the command must carry the choice from before
// them: look 130 with 10, 20, 30, 40, not look 131 or a head of 5. A visible player's window then
// waits in Sent, while an invisible player's closes at once; either way exactly one command goes
// out.
TEST(OutfitClicksApplied, OkSendsTheChoiceFromBeforeTheWindowAndWaitsUnlessInvisible) {
  struct Case {
    PlayerVisibility player;
    OutfitPhase phase;
  };
  for (const Case c :
       {Case{PlayerVisibility::Visible, OutfitPhase::Sent}, Case{PlayerVisibility::Invisible, OutfitPhase::Closed}}) {
    test::RecordingNetClient net;
    OutfitWindowState state = opened(130, 128, 134);
    const OutfitWindowState before = state;
    OutfitClicks clicks;
    clicks.next = true;
    clicks.colour_clicked = 5;
    clicks.ok = true;
    apply_outfit_clicks(state, before, clicks, net.client(), c.player);
    EXPECT_EQ(state.phase, c.phase);
    const std::vector<net::cmd::SetOutfit> sent = sent_outfits(net);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].look_type, 130);
    const std::array<std::uint8_t, 4> colours{sent[0].head, sent[0].body, sent[0].legs, sent[0].feet};
    EXPECT_EQ(colours, (std::array<std::uint8_t, 4>{10, 20, 30, 40}));
  }
}

TEST(OutfitClicksApplied, CancelAndTheCloseButtonCloseWithoutSending) {
  for (const bool use_close_button : {false, true}) {
    test::RecordingNetClient net;
    OutfitWindowState state = opened(130, 128, 134);
    OutfitClicks clicks;
    clicks.cancel = !use_close_button;
    // The close button is reported by `open` turning false, so each pass of the loop uses just one
    // of the two ways to close.
    clicks.open = !use_close_button;
    apply_outfit_clicks(state, state, clicks, net.client(), PlayerVisibility::Visible);
    EXPECT_EQ(state.phase, OutfitPhase::Closed);
    EXPECT_TRUE(sent_outfits(net).empty());
  }
}

TEST(OutfitServerAnswers, OnlyTheOwnOutfitOrAnInvisibleSnapshotClosesASentChoice) {
  constexpr std::uint32_t k_player = 0x10000001;
  OutfitWindowState state = opened(130, 128, 134);
  state.phase = OutfitPhase::Sent;
  // A snapshot showing the player still visible is no answer to the choice, and neither is an
  // outfit change with another creature's id, so both leave the phase at Sent.
  apply_outfit_window_event(state, net::ev::CreaturesUpdated{{creature(k_player, false)}}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Sent);
  apply_outfit_window_event(state, net::ev::CreatureOutfit{0x40000001, {}}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Sent);
  apply_outfit_window_event(state, net::ev::CreatureOutfit{k_player, {}}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Closed);

  // The previous event closed the window, so the phase is put back to Sent to try the other
  // closing answer, a snapshot with the player invisible.
  state.phase = OutfitPhase::Sent;
  apply_outfit_window_event(state, net::ev::CreaturesUpdated{{creature(k_player, true)}}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Closed);

  // An open window stays open through the answers; the end of the session closes it.
  state.phase = OutfitPhase::Open;
  apply_outfit_window_event(state, net::ev::CreatureOutfit{k_player, {}}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Open);
  apply_outfit_window_event(state, net::ev::Disconnected{"gone"}, k_player);
  EXPECT_EQ(state.phase, OutfitPhase::Closed);
}

}  // namespace
}  // namespace kavra::app::windows
