// The overlays over the game view, worked out without drawing.
#include "app/windows/game_view_overlays.hpp"

#include <gtest/gtest.h>

#include "app/windows/panel_text.hpp"
#include "core/text.hpp"

namespace kavra::app::windows {
namespace {

using net::SpeakType;

TEST(HealthBars, ColourBandsAndFill) {
  struct Case {
    double fraction;
    std::uint32_t colour;
  };
  // The values probe both sides of two borders: 0.95 still has the full colour while 0.94 drops to
  // the next, and 0.04 differs from 0.03. A border moved by a hundredth there fails the test.
  const Case cases[] = {{1.0, 0xFF00C000},  {0.95, 0xFF00C000}, {0.94, 0xFF60C060}, {0.60, 0xFF60C060},
                        {0.30, 0xFFC0C000}, {0.10, 0xFFC03030}, {0.04, 0xFFC00000}, {0.03, 0xFF600000}};
  for (const Case& c : cases) EXPECT_EQ(health_bar_colour(c.fraction), c.colour) << c.fraction;
  // A full bar is 29.4 wide, so 0.03 fills 0.03 × 29.4 = 0.882.
  EXPECT_NEAR(health_bar_fill(0.03), 0.882f, 1e-5f);
  // A fraction above 1 is held at the full width; unclamped, 1.5 would give 44.1.
  EXPECT_FLOAT_EQ(health_bar_fill(1.5), 29.4f);
  // A maximum of 0 counts as full health, so there is no division by zero.
  EXPECT_EQ(health_fraction(10, 0), 1.0);
}

TEST(OverlayParts, PlayerWithoutMaximumHasNoBarButIconsAndName) {
  const OverlayParts player = overlay_parts(true, 1, 0, 2);
  EXPECT_FALSE(player.bar);
  EXPECT_TRUE(player.icons);
  EXPECT_TRUE(player.name);
  // The same player gets a bar as soon as the third argument, the maximum, is above 0.
  EXPECT_TRUE(overlay_parts(true, 1, 100, 2).bar);
  EXPECT_FALSE(overlay_parts(false, 0x80000001, 0, 2).bar) << "negative as a signed id";
  // The last argument sets how much is drawn: here 1 leaves the name out, and 0 below turns off
  // bar, icons and name together.
  EXPECT_FALSE(overlay_parts(false, 0x40000001, 0, 1).name);
  const OverlayParts off = overlay_parts(false, 0x40000001, 0, 0);
  EXPECT_FALSE(off.bar || off.icons || off.name);
}

TEST(Icons, BlinkingShieldHidesWhileTheSkullStaysInPlace) {
  bool shown_at_0 = false;
  // The times sit on either side of each switch: shown up to 499, hidden from 500 to 999, shown
  // again from 1000.
  for (std::uint64_t ms : {0u, 499u, 500u, 999u, 1000u}) {
    // Shield 7 and skull 2 are checked against 11 shields and 4 skulls, the last two arguments.
    const IconPlaces places = icon_places(7, 2, blink_on(ms), 11, 4);
    const bool shown = places.shield.has_value();
    EXPECT_EQ(shown, ms < 500 || ms >= 1000) << ms;
    if (ms == 0) shown_at_0 = shown;
    ASSERT_TRUE(places.skull);
    // This is checked in the hidden phases too: the shield keeps its slot while blinked off,
    // otherwise the skull would jump left twice a second.
    EXPECT_FLOAT_EQ((*places.skull)[0], 28.8f) << "14.4 further right than the shield";
    EXPECT_EQ(places.skull_index, 1u) << "skulls index by value - 1";
  }
  EXPECT_TRUE(shown_at_0);
  // Without a shield value the skull takes the first slot, at 14.4 instead of 28.8.
  EXPECT_FLOAT_EQ((*icon_places(0, 1, true, 11, 4).skull)[0], 14.4f);
  // 12 exceeds the 11 shields and 5 the 4 skulls, so both places must stay empty rather than index
  // past the images.
  EXPECT_FALSE(icon_places(12, 5, true, 11, 4).shield) << "past the end draws nothing";
  EXPECT_FALSE(icon_places(12, 5, true, 11, 4).skull);
}

TEST(AnimatedTexts, FadeRiseAndTheRaisedTexts) {
  // At 0.85 the text has risen 0.85 × 16 = 13.6. The alpha fits a linear fade from 0.7 to 1.0:
  // 0.15 / 0.3 × 255 = 127.5, cut to 127.
  const AnimatedTextLook plain = animated_text_look("12", 0.85, 215, 0);
  EXPECT_EQ(plain.alpha, 127);
  EXPECT_FLOAT_EQ(plain.offset[1], -13.6f);
  // These two words stand 6 higher than other texts at the same moment: -13.6 - 6 = -19.6.
  for (const char* raised : {"CRITICAL!", "PARRIED!"}) {
    EXPECT_FLOAT_EQ(animated_text_look(raised, 0.85, 215, 0).offset[1], -19.6f) << raised;
  }
  // Long past the end the rise stays at 16 and the alpha at 0. Stack place 2 adds 12 to the right
  // and 24 upward, which keeps simultaneous texts apart.
  const AnimatedTextLook stacked = animated_text_look("7", 2.0, 0, 2);
  EXPECT_EQ(stacked.alpha, 0);
  EXPECT_FLOAT_EQ(stacked.offset[0], 12.0f);
  EXPECT_FLOAT_EQ(stacked.offset[1], -16.0f - 24.0f);
  EXPECT_EQ(animated_text_alpha(0.7), 255);
}

TEST(AnimatedTexts, ColourCubeAndPremultiplying) {
  struct Case {
    std::uint8_t index;
    std::uint8_t alpha;
    std::array<std::uint8_t, 4> rgba;
  };
  // An index is 36 × red + 6 × green + blue, each from 0 to 5: 180 is red 5 and 185 adds blue 5.
  // Channels are scaled by alpha, so 102 (red 2, green 5) at alpha 1 keeps only green, as red 102
  // / 255 rounds to 0. Alpha 0 is the exception: the colour stays unscaled.
  const Case cases[] = {
      {215, 255, {255, 255, 255, 255}}, {180, 255, {255, 0, 0, 255}},     {30, 255, {0, 255, 0, 255}},
      {5, 255, {0, 0, 255, 255}},       {215, 127, {127, 127, 127, 127}}, {185, 128, {128, 0, 128, 128}},
      {102, 1, {0, 1, 0, 1}},           {215, 0, {255, 255, 255, 0}},
  };
  for (const Case& c : cases) {
    // The braces turn the bytes into int, since a stream would print a uint8_t as a character.
    EXPECT_EQ(cube_colour(c.index, c.alpha), c.rgba) << int{c.index} << " at " << int{c.alpha};
  }
}

TEST(Speech, VerbAndColourByKind) {
  struct Case {
    SpeakType kind;
    std::uint32_t colour;
    std::string_view verb;
  };
  // Colour and verb are chosen separately: PrivateTo and PrivateRed share a verb but not a colour,
  // ReportAnswer and MonsterYell a colour but not a verb.
  const Case cases[] = {
      {SpeakType::Say, 0xFFFFFF00, "says"},
      {SpeakType::ReportContinue, 0xFFFFFF00, "says"},
      {SpeakType::Whisper, 0xFFFFFF00, "whispers"},
      {SpeakType::Yell, 0xFFFFFF00, "yells"},
      {SpeakType::PrivateTo, 0xFF5FF7F7, "tells you"},
      {SpeakType::PrivateRed, 0xFFF55E5E, "tells you"},
      {SpeakType::Broadcast, 0xFFF55E5E, "broadcasts"},
      {SpeakType::ChannelRedAnonymous, 0xFFF55E5E, "says"},
      {SpeakType::ReportAnswer, 0xFFFE6500, "says"},
      {SpeakType::MonsterYell, 0xFFFE6500, "yells"},
  };
  for (const Case& c : cases) EXPECT_EQ(speech_style(c.kind), (SpeechStyle{c.colour, c.verb})) << c.verb;
  EXPECT_EQ(speech_header("Aldo", SpeakType::PrivateTo), "Aldo tells you:");
}

TEST(Speech, AGroupOfThreeStacksOlderAboveTheAnchorAndTheNewestBelow) {
  const std::vector<std::string> messages = {"first", "second", "third"};
  // A fixed height of 10 stands in for measured text, so the positions below need no font.
  const auto height = [](std::string_view) { return 10.0f; };
  // The newest message hangs down from the anchor at 100. The others give their lower edge:
  // "second" ends at 100, "first" at 100 - 10 = 90 and the header at 80. The list runs from the
  // newest up to the header.
  const std::vector<SpeechLine> expected = {
      {"third", 100.0f, true}, {"second", 100.0f, false}, {"first", 90.0f, false}, {"Aldo says:", 80.0f, false}};
  EXPECT_EQ(speech_lines("Aldo says:", messages, 100.0f, height), expected);
}

TEST(WrapToChars, WrapsWordsCutsLongOnesKeepsDoubleSpacesCountsLetters) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view wrapped;
  };
  // The rest of a cut word shares its line with the next word, as in "hij kl". A break swallows
  // one space, so of a double space one stays at the line's end. Width is counted in letters, not
  // bytes: the five letters with two-byte ü and ß fill a limit of 5. Literals are split after an
  // escape because a following "e" or "a" would be read as another hex digit.
  const Case cases[] = {
      {"abcdefghij kl", 7, "abcdefg\nhij kl"},
      {"abcdefghij kl", 4, "abcd\nefgh\nij\nkl"},
      {"hello there  general kenobi", 7, "hello\nthere \ngeneral\nkenobi"},
      {"hello there  general kenobi", 4, "hell\no\nther\ne \ngene\nral\nkeno\nbi"},
      {"a  b", 7, "a  b"},
      {"gr\xC3\xBC\xC3\x9F"
       "e",
       5,
       "gr\xC3\xBC\xC3\x9F"
       "e"},
      {"gr\xC3\xBC\xC3\x9F"
       "en",
       5,
       "gr\xC3\xBC\xC3\x9F"
       "e\nn"},
      {"", 7, ""},
      // Marks that only steer a text (a zero-width joiner, a right-to-left mark) take no room.
      {"ab\xE2\x80\x8D"
       "cd\xE2\x80\x8F"
       "e fg",
       5,
       "ab\xE2\x80\x8D"
       "cd\xE2\x80\x8F"
       "e\nfg"},
      {"\xEF\xBB\xBF"
       "abcdef",
       5,
       "\xEF\xBB\xBF"
       "abcde\nf"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_to_chars(c.text, c.max), c.wrapped) << c.text << " at " << c.max;
}

TEST(FloorIndicator, FirstLineThenThePresentTextsInTheirColours) {
  const auto lines =
      floor_indicator_lines(7, 5, 5, 7, {std::nullopt, std::string("sync"), std::nullopt, std::string("z")});
  // A missing text leaves no empty line, and a colour belongs to the slot, not to the row: "sync"
  // from the second slot and "z" from the fourth keep theirs.
  const std::vector<IndicatorLine> expected = {
      {"Floor 7  |  Pos (5, 5, 7)", 0xFFFFFFFF}, {"sync", 0xFFFFFF00}, {"z", 0xFFADD8E6}};
  EXPECT_EQ(lines, expected);
}

TEST(SpeechText, ABubbleShowsAtMostItsLinesOfFortyCharactersFromTheMessagesStart) {
  EXPECT_EQ(speech_text("hello there"), "hello there");
  // The units cover a text with no place to break, ordinary words, a three-byte character without
  // spaces and one with them, so bytes and characters cannot be confused.
  for (const std::string_view unit : {"a", "tree bark ", "\u2014", "\u4E2D "}) {
    std::string message;
    while (message.size() < 65535) message += unit;
    const std::string shown = speech_text(message);
    std::vector<std::string_view> lines;
    // The piece after the last line feed counts as a line too, so the loop pushes before it tests
    // for the end. The views point into `shown`, which must outlive them.
    for (std::size_t from = 0;;) {
      const std::size_t feed = shown.find('\n', from);
      lines.push_back(
          std::string_view(shown).substr(from, feed == std::string::npos ? std::string::npos : feed - from));
      if (feed == std::string::npos) break;
      from = feed + 1;
    }
    EXPECT_EQ(lines.size(), kSpeechLines) << unit;
    // The limit holds for the last line including its "…".
    for (const std::string_view line : lines) EXPECT_LE(core::char_count(line), kSpeechChars) << unit;
    EXPECT_TRUE(lines.back().ends_with("\u2026")) << unit;
    // The lines are those of the whole message wrapped, the last one cut for "…".
    const std::string whole = wrap_to_chars(message, kSpeechChars);
    // The last line is left out of the comparison because its end was replaced.
    EXPECT_TRUE(whole.starts_with(shown.substr(0, shown.rfind('\n')))) << unit;
  }
}

}  // namespace
}  // namespace kavra::app::windows
