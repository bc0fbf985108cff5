/*
 * Checks the rules that decide how long entries of the frame's lists live and which one of several
 * wins. The retain functions take the current time or a position and drop entries from the
 * caller's vector in place, keeping the order of the rest. Ages must be strictly below the
 * lifetime, so most cases sit one millisecond on either side of a limit. Several rules are
 * templates over the record type, which lets small local structs take the place of the real
 * records.
 */
#include "app/frame/list_lifetimes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// A fixed time well past the clock's zero, so that starts such as kNow - 1h stay positive and no
// test depends on the real clock.
const FrameClock::time_point kNow = FrameClock::time_point{} + 1000h;

// Stand-ins for the records other modules own, with just the members the rules read.
struct EffectType {
  std::uint8_t frames = 0;
};
struct Creature {
  std::uint32_t id = 0;
  std::string name;
  core::Position position;
};
struct ShopWindow {
  std::string npc_name;
  // Counts how often the window was shown, to prove that filtering shows each kept window once.
  int shown = 0;
};
struct Marker {
  std::string description;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t z = 0;
};

// An age of exactly 1000 ms is already too old. A start in the future gives a negative age, which
// is below the limit, so that text stays.
TEST(Lifetimes, AnimatedTextLivesBelowOneSecond) {
  std::vector<AnimatedTextEntry> texts = {
      {"stays", kNow - 999ms, {}, 0, 0},
      {"goes", kNow - 1000ms, {}, 0, 0},
      {"future", kNow + 5s, {}, 0, 0},
      {"old", kNow - 1h, {}, 0, 0},
  };
  retain_young_texts(texts, kNow);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "stays");
  EXPECT_EQ(texts[1].text, "future");
}

// A character is worth 60 ms, with a floor of 4000 ms: 66 characters would give 3960 and are
// raised to 4000, while 67 give 4020.
TEST(Lifetimes, SpeechBubbleLivesByTheCharactersOfItsText) {
  struct Case {
    std::string speaker;
    std::string text;
    Millis lifetime;
  };
  std::string two_byte_ten;
  for (int i = 0; i < 10; ++i) two_byte_ten += "\xC3\xA9";
  const std::vector<Case> cases = {
      {"", std::string(66, 'a'), 4000ms},
      {"", std::string(67, 'a'), 4020ms},
      {std::string(500, 'n'), "hi", 4000ms},  // the speaker's name does not count
      {"", two_byte_ten, 4000ms},             // characters, not bytes
      {"", std::string(100, 'a'), 6000ms},
  };
  std::string many;
  // These are 201 bytes; counting bytes instead of characters would give 12,060 ms instead of
  // 4020.
  for (int i = 0; i < 67; ++i) many += "\xE2\x82\xAC";  // 67 three-byte characters
  EXPECT_EQ(speech_bubble_lifetime(SpeechBubble{"", many, {}, {}, 0}), 4020ms);
  for (const Case& c : cases) {
    EXPECT_EQ(speech_bubble_lifetime(SpeechBubble{c.speaker, c.text, {}, {}, 0}), c.lifetime) << c.text;
  }

  std::vector<SpeechBubble> bubbles = {
      {"a", std::string(67, 'x'), kNow - 4019ms, {}, 0},
      {"b", std::string(67, 'x'), kNow - 4020ms, {}, 0},
      {"c", "short", kNow - 3999ms, {}, 0},
  };
  retain_live_speech_texts(bubbles, kNow);
  ASSERT_EQ(bubbles.size(), 2u);
  EXPECT_EQ(bubbles[0].speaker, "a");
  EXPECT_EQ(bubbles[1].speaker, "c");
}

TEST(Lifetimes, EffectLivesByItsTypesFrameCount) {
  // Effect ids start at 1, so id 1 reads the first entry and id 4 the last. Each frame lasts 75
  // ms, and a type with 0 frames is treated as having one.
  const std::vector<EffectType> types = {{0}, {1}, {3}, {255}};
  std::vector<MapEffect> effects = {
      {kNow, {}, 0},                                   // id 0: removed at once
      {kNow, {}, 5},                                   // beyond the list: removed at once
      {kNow - 74ms, {}, 1},                            // 0 frames: 75 ms
      {kNow - 75ms, {}, 1},  {kNow - 74ms, {}, 2},     // 1 frame: 75 ms
      {kNow - 224ms, {}, 3},                           // 3 frames: 225 ms
      {kNow - 225ms, {}, 3}, {kNow - 19124ms, {}, 4},  // 255 frames: 19,125 ms
  };
  retain_running_effects(effects, std::span<const EffectType>(types), kNow);
  std::vector<std::uint8_t> ids;
  std::vector<Millis> ages;
  for (const MapEffect& e : effects) {
    ids.push_back(e.effect_id);
    ages.push_back(std::chrono::duration_cast<Millis>(kNow - e.start));
  }
  // Ids alone could not tell the two entries of id 1 or of id 3 apart; the ages below show that
  // the younger one was kept.
  EXPECT_EQ(ids, (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(ages, (std::vector<Millis>{74ms, 74ms, 224ms, 19124ms}));
}

// Flight time is 150 ms times the square root of the distance: 2 tiles take 212 ms, 4 take 300 and
// 9 take 450. The last case spans 2^32 - 1 tiles, more than a 32-bit difference can hold, so the
// subtraction has to be done in a wider type.
TEST(Lifetimes, ProjectileFliesByTheRootOfItsDistance) {
  struct Case {
    core::Position source;
    core::Position target;
    Millis flight;
  };
  const std::vector<Case> cases = {
      {{5, 5, 7}, {5, 5, 7}, 0ms},
      {{5, 5, 7}, {6, 5, 7}, 150ms},
      {{5, 5, 7}, {7, 5, 7}, 212ms},
      {{5, 5, 7}, {5, 1, 7}, 300ms},
      {{5, 5, 7}, {14, 5, 7}, 450ms},
      {{5, 5, 7}, {5, 5, 3}, 0ms},  // floors are not used
      {{-2147483647 - 1, 0, 7}, {2147483647, 0, 7}, 9830400ms},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(projectile_flight_time(c.source, c.target), c.flight) << c.target.x << "," << c.target.y;
  }

  // The first missile has no distance and a flight time of 0, so it is removed even at age 0.
  std::vector<Projectile> projectiles = {
      {kNow, 5, 5, 7, 5, 5, 1},
      {kNow - 211ms, 5, 5, 7, 7, 5, 2},
      {kNow - 212ms, 5, 5, 7, 7, 5, 3},
  };
  retain_flying_missiles(projectiles, kNow);
  ASSERT_EQ(projectiles.size(), 1u);
  EXPECT_EQ(projectiles[0].missile_id, 2);
}

TEST(TextStacking, TextsAtOneTileWithinHalfASecondStackUpToSix) {
  const core::Position tile{100, 100, 7};
  std::vector<AnimatedTextEntry> texts;
  std::vector<std::uint8_t> levels;
  for (int i = 0; i < 8; ++i) {
    const FrameClock::time_point at = kNow + Millis{i * 10};
    // The level is asked for before the text is added. Each new text then sees all earlier ones
    // and goes one above the highest, until 6 is reached.
    const std::uint8_t level = new_text_level(texts, tile, at);
    levels.push_back(level);
    texts.push_back({"x", at, tile, 0, level});
  }
  EXPECT_EQ(levels, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 6}));

  // Other tiles, other floors and texts of 500 ms or more do not count.
  EXPECT_EQ(new_text_level(texts, {100, 100, 6}, kNow), 0);
  EXPECT_EQ(new_text_level(texts, {101, 100, 7}, kNow), 0);
  // The newest text started at kNow + 70 ms, so at 570 it is exactly 500 ms old and no longer
  // counts; one millisecond earlier it still does.
  EXPECT_EQ(new_text_level(texts, tile, kNow + 570ms), 0);
  EXPECT_EQ(new_text_level(texts, tile, kNow + 569ms), 6);
  // The height itself is not capped: the text at level 6 gives 7, and new_text_level brings that
  // down to 6. The third argument is the starting height, so 9 stays 9 when the texts reach less.
  EXPECT_EQ(recent_height_at_position(texts, tile, 0, kNow + 569ms), 7);
  EXPECT_EQ(recent_height_at_position(texts, tile, 9, kNow), 9);
}

// Id 7 is the player's own and is skipped. For the doubled id 12 the later entry must overwrite
// the earlier, which a plain insert into the map would not do.
TEST(CreatureTable, LeavesThePlayerOutAndKeepsTheLaterOfTwoEqualIds) {
  const std::vector<Creature> snapshot = {{7, "Me", {}}, {9, "Rat", {}}, {12, "Old", {}}, {12, "New", {}}};
  std::unordered_map<std::uint32_t, Creature> table;
  fill_creature_table(std::span<const Creature>(snapshot), 7, table);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_FALSE(table.contains(7));
  EXPECT_EQ(table.at(12).name, "New");
}

TEST(NpcShops, ShownWindowsThatReportClosedAreRemoved) {
  std::vector<ShopWindow> windows = {{"A"}, {"B"}, {"C"}};
  // The callback both shows the window and reports whether it stays open, so it must run exactly
  // once per window; a second call would show it twice.
  retain_shown_npc_shops(windows, [](ShopWindow& w) {
    ++w.shown;
    return w.npc_name != "B";
  });
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].npc_name, "A");
  EXPECT_EQ(windows[1].npc_name, "C");
  EXPECT_EQ(windows[0].shown + windows[1].shown, 2);
}

TEST(MinimapMarkers, ConfirmingAtAPositionLeavesOneMarkerThere) {
  std::vector<Marker> markers = {{"a", 5, 5, 7}, {"other floor", 5, 5, 6}, {"b", 5, 5, 7}, {"c", 6, 5, 7}};
  const core::Position edited{5, 5, 7};
  // Clears both markers on the tile, but not those on another floor or a neighbouring tile. The
  // edited marker is added afterwards, since adding it first would remove it too.
  retain_not_at_position(markers, edited);
  markers.push_back({"edited", 5, 5, 7});
  std::vector<std::string> left;
  for (const Marker& m : markers) left.push_back(m.description);
  EXPECT_EQ(left, (std::vector<std::string>{"other floor", "c", "edited"}));
}

TEST(MinimapMarkers, NearestOnTheShownFloorWithTheEarlierOfEqualOnesWinning) {
  const std::vector<Marker> markers = {
      {"far", 50, 50, 7}, {"deeper", 10, 10, 8}, {"first of two", 12, 10, 7}, {"second of two", 8, 10, 7}};
  // The result is the marker's index and its distance. Both candidates are 2 tiles from (10, 10),
  // so the earlier, index 2, wins; "deeper" is right on the spot but on floor 8.
  const auto nearest = nearest_marker_on_floor(std::span<const Marker>(markers), 7, 10, 10);
  ASSERT_TRUE(nearest.has_value());
  EXPECT_EQ(nearest->first, 2u);
  EXPECT_EQ(nearest->second, 2);
  EXPECT_EQ(nearest_marker_on_floor(std::span<const Marker>(markers), 3, 10, 10), std::nullopt);

  // The scan only replaces on a strictly smaller distance below the running limit.
  const Marker start{"start", 0, 0, 7};
  // The scan begins with a choice already made at limit 2. Markers at exactly 2 do not beat it, so
  // both the choice and the limit come back unchanged.
  const auto [choice, limit] = nearest_on_floor_within(std::span<const Marker>(markers), 7, 10, 10, 2, &start);
  EXPECT_EQ(choice, &start);
  EXPECT_EQ(limit, 2);
}

TEST(MinimapMarkers, DistanceDoesNotWrapForFarApartCoordinates) {
  // The true distance, 4,294,967,295, does not fit the result and is held at the largest 32-bit
  // value instead of wrapping to a small or negative one.
  EXPECT_EQ(chebyshev_distance(-2147483647 - 1, 0, 2147483647, 0), 2147483647);
  EXPECT_EQ(chebyshev_distance(3, -4, 0, 0), 4);
}

}  // namespace
}  // namespace kavra::app
