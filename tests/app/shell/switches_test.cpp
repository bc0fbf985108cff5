/*
 * Puts text into the environment variables, calls the reader of each and compares the outcome with
 * what that text should give. Most tests walk a table whose rows pair a value, or std::nullopt for
 * a variable that is not set, with the expected result. Readers that report refused text run
 * through a helper that collects their log lines, so silence is checked as well as wording. The
 * dump tests compare against the clock itself, and two tests call the helpers for colour and
 * deadlines directly, without the environment.
 */
#include "app/shell/switches.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/platform/env_guard.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;
using platform::testing::EnvGuard;

// The warning lines of one reader call (target kavra_app only).
template <class Read>
auto read_logged(Read&& read, std::vector<std::string>& warnings) {
  // The capture has to exist before read() runs, or the reader's lines would not be in it. Lines
  // are appended to `warnings`, which is not cleared here, so callers pass an empty vector.
  log::CaptureLog log;
  auto value = read();
  for (const log::Record& record : log.records()) {
    EXPECT_EQ(record.target, "kavra_app");
    EXPECT_EQ(record.level, log::Level::Warn);
    warnings.push_back(record.message);
  }
  return value;
}

RgbColor rgb(int r, int g, int b) {
  // Results are compared with EXPECT_EQ, without tolerance, so the reader must arrive at the same
  // floats as this division by 255.
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f};
}

TEST(Switches, BackgroundColourIsHexRrggbbAfterHashes) {
  struct Case {
    std::optional<std::string> value;
    std::optional<RgbColor> colour;
    bool warns;
  };
  // Spaces around the value and leading hashes are dropped, then each pair of digits is one
  // channel: 1A, 2b, 3C give 26, 43, 60. A plus sign passes as the first character of a pair, so
  // "+12345" reads as 1, 0x23 = 35, 0x45 = 69, while a minus is refused. With nothing left after
  // the hashes the value counts as no colour, without a warning.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, false}, {"  ##1A2b3C ", rgb(26, 43, 60), false},
      {"000000", rgb(0, 0, 0), false},     {"+12345", rgb(1, 35, 69), false},
      {"#", std::nullopt, false},          {" ## ", std::nullopt, false},
      {"", std::nullopt, false},           {"12345", std::nullopt, true},
      {"1234567", std::nullopt, true},     {"12 456", std::nullopt, true},
      {"-12345", std::nullopt, true},      {"12345g", std::nullopt, true},
      {"1#2345", std::nullopt, true},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_BG_COLOR", c.value);
    std::vector<std::string> warnings;
    EXPECT_EQ(read_logged(bg_color_setting, warnings), c.colour) << c.value.value_or("<unset>");
    if (c.warns) {
      // ASSERT ends the test here when the count is wrong, so warnings[0] below is not read from
      // an empty vector. Rows that warn must hold a value, since *c.value is read.
      ASSERT_EQ(warnings.size(), 1u) << *c.value;
      EXPECT_EQ(warnings[0], "KAVRA_BG_COLOR=" + *c.value + " is not RRGGBB hex - using the tile's own tone");
    } else {
      EXPECT_TRUE(warnings.empty()) << c.value.value_or("<unset>");
    }
  }
}

TEST(Switches, ScratchStrengthIsAFiniteNumberNotBelowZero) {
  struct Case {
    std::optional<std::string> value;
    float strength;
    bool warns;
  };
  // Refused text falls back to 1, the same strength as an unset variable, so only the warning
  // tells them apart. An empty value warns here, unlike an empty colour. "1e39" is refused because
  // a float ends near 3.4e38, and "-0" passes because it equals 0.
  const std::vector<Case> cases = {
      {std::nullopt, 1.0f, false}, {"0.5", 0.5f, false}, {" 2 ", 2.0f, false},
      {"-0", 0.0f, false},         {"0", 0.0f, false},   {"-1", 1.0f, true},
      {"inf", 1.0f, true},         {"NaN", 1.0f, true},  {"", 1.0f, true},
      {"1e39", 1.0f, true},        {"x", 1.0f, true},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_BG_SCRATCHES", c.value);
    std::vector<std::string> warnings;
    EXPECT_EQ(read_logged(bg_scratches_setting, warnings), c.strength) << c.value.value_or("<unset>");
    if (c.warns) {
      ASSERT_EQ(warnings.size(), 1u) << *c.value;
      EXPECT_EQ(warnings[0], "KAVRA_BG_SCRATCHES=" + *c.value + " is not a number >= 0 - using 1");
    } else {
      EXPECT_TRUE(warnings.empty()) << c.value.value_or("<unset>");
    }
  }
}

TEST(Switches, BlitFilterNamesAreTrimmedAndLowered) {
  struct Case {
    std::optional<std::string> value;
    BlitFilter filter;
    std::optional<std::string> warning;
  };
  // A blank value gives Sharp silently. The warning quotes the name after trimming and lowering,
  // so " Bilinear " appears as "bilinear".
  const std::vector<Case> cases = {
      {std::nullopt, BlitFilter::Sharp, std::nullopt},
      {" Nearest ", BlitFilter::Nearest, std::nullopt},
      {"LINEAR", BlitFilter::Linear, std::nullopt},
      {"sharp", BlitFilter::Sharp, std::nullopt},
      {"  ", BlitFilter::Sharp, std::nullopt},
      {" Bilinear ", BlitFilter::Sharp, "KAVRA_BLIT_FILTER=bilinear is not one of sharp/linear/nearest - using sharp"},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_BLIT_FILTER", c.value);
    std::vector<std::string> warnings;
    EXPECT_EQ(read_logged(blit_filter_setting, warnings), c.filter) << c.value.value_or("<unset>");
    // Comparing whole vectors catches a missing warning, a changed one and an extra one alike.
    EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{*c.warning} : std::vector<std::string>{});
  }
}

TEST(Switches, OnlyOffTurnsLightingOff) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  // Case and outer spaces do not matter, but other usual words for no, such as "0" and "false",
  // leave the lighting on.
  const std::vector<Case> cases = {
      {std::nullopt, true}, {"OFF", false}, {" off ", false}, {"0", true}, {"false", true}, {"", true},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_LIGHT", c.value);
    EXPECT_EQ(light_setting(), c.on) << c.value.value_or("<unset>");
  }
}

TEST(Switches, AmbientLightIsTwoBytes) {
  struct Case {
    std::optional<std::string> value;
    std::optional<AmbientLight> ambient;
  };
  // Exactly two parts are needed, each from 0 to 255 once its spaces are trimmed; "," has two
  // parts, but both are empty.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt}, {" 128 , 215 ", AmbientLight{128, 215}},
      {"0,0", AmbientLight{0, 0}},  {"256,1", std::nullopt},
      {"128", std::nullopt},        {"1,2,3", std::nullopt},
      {"-1,2", std::nullopt},       {",", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_LIGHT_AMBIENT", c.value);
    EXPECT_EQ(light_ambient_setting(), c.ambient) << c.value.value_or("<unset>");
  }
}

TEST(Switches, AmbientLightIndexesTheColourCubeScaledByLevel) {
  // No setting means full white, the same as index 215 = 5*36 + 5*6 + 5 at level 255, where each
  // channel is 5 * 51 = 255.
  EXPECT_EQ(ambient_light_rgb(std::nullopt), (std::array<float, 3>{255.0f, 255.0f, 255.0f}));
  EXPECT_EQ(ambient_light_rgb(AmbientLight{255, 215}), (std::array<float, 3>{255.0f, 255.0f, 255.0f}));
  // 5*36 + 2*6 + 1 = 193: red 5, green 2, blue 1 steps of 51.
  EXPECT_EQ(ambient_light_rgb(AmbientLight{255, 193}), (std::array<float, 3>{255.0f, 102.0f, 51.0f}));
  EXPECT_EQ(ambient_light_rgb(AmbientLight{0, 215}), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
  // The level scales the channel: 255 * 51 / 255 = 51, compared with a tolerance for float
  // rounding.
  const auto half = ambient_light_rgb(AmbientLight{51, 215});
  EXPECT_FLOAT_EQ(half[0], 51.0f);
}

TEST(Switches, AutoDumpMillisecondsCountFromTheCall) {
  EnvGuard env;
  env.set("KAVRA_AUTODUMP_MS", " 1500 ");
  // The reader takes its own time somewhere between these two readings, so the deadline can only
  // be bounded from both sides, not matched exactly.
  const auto before = DumpClock::now();
  const std::optional<DumpClock::time_point> at = autodump_ms_setting();
  const auto after = DumpClock::now();
  ASSERT_TRUE(at.has_value());
  EXPECT_GE(*at, before + 1500ms);
  EXPECT_LE(*at, after + 1500ms);

  // Only whole, non-negative counts pass, and the two huge ones are refused because no deadline
  // that far ahead can be held.
  for (const char* refused : {"", "1.5", "-1", "18446744073709551615", "9223372036854775807"}) {
    env.set("KAVRA_AUTODUMP_MS", refused);
    EXPECT_EQ(autodump_ms_setting(), std::nullopt) << refused;
  }
  env.set("KAVRA_AUTODUMP_MS", std::nullopt);
  EXPECT_EQ(autodump_ms_setting(), std::nullopt);
}

TEST(Switches, AutoDumpPeriodIsUntrimmedSecondsThatFitTheClock) {
  struct Case {
    std::optional<std::string> value;
    std::optional<DumpClock::duration> period;
  };
  // Unlike the millisecond reader, a leading space is refused here, and zero is a valid period,
  // distinct from none. On a clock counting signed 64-bit nanoseconds, 9223372036 s is
  // 9.223372036e18, just below the limit of about 9.223372037e18: the period alone would fit, but
  // not once added to the present time.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"2.5", std::chrono::duration_cast<DumpClock::duration>(2500ms)},
      {"0", DumpClock::duration::zero()},
      {"-0", DumpClock::duration::zero()},
      {" 5", std::nullopt},
      {"5s", std::nullopt},
      {"-1", std::nullopt},
      {"inf", std::nullopt},
      {"NaN", std::nullopt},
      {"1e300", std::nullopt},
      {"9223372036", std::nullopt},  // about 292 years: past what the clock can hold from now
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("KAVRA_AUTO_DUMP_SECS", c.value);
    EXPECT_EQ(auto_dump_period(), c.period) << c.value.value_or("<unset>");
  }
}

TEST(Switches, DeadlinesThatCannotBeRepresentedAreRefused) {
  const DumpClock::time_point now = DumpClock::now();
  EXPECT_EQ(deadline_after(now, 10ms), now + 10ms);
  EXPECT_EQ(deadline_after(now, DumpClock::duration::max()), std::nullopt);
  // A negative delay is refused although the earlier time could be represented.
  EXPECT_EQ(deadline_after(now, -1ms), std::nullopt);
  // The limit itself is allowed: adding zero to the last time point still fits.
  EXPECT_EQ(deadline_after(DumpClock::time_point::max(), DumpClock::duration::zero()), DumpClock::time_point::max());
}

TEST(Switches, MapPreviewPositionTakesTheFirstThreeParts) {
  struct Case {
    std::optional<std::string> value;
    std::optional<core::Position> position;
  };
  // Parts after the third are ignored, so the "x" does no harm, but the first three must all be
  // numbers in range: 300 is too large for the third, and "100,200," leaves it empty. Spaces are
  // trimmed around a part, not inside it.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"100, 200, 7, x", core::Position{100, 200, 7}},
      {" -5 ,+6,  0", core::Position{-5, 6, 0}},
      {"100,200", std::nullopt},
      {"100,200,300", std::nullopt},
      {"100,200,", std::nullopt},
      {"1 0,200,7", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvGuard env;
    env.set("PELMORA_MAP_PREVIEW_POS", c.value);
    EXPECT_EQ(map_preview_pos_setting(), c.position) << c.value.value_or("<unset>");
  }
}

TEST(Switches, ValuesThatAreNotUtf8CountAsUnset) {
  EnvGuard env;
  // The byte 0xFF occurs nowhere in valid UTF-8. Text that is merely not a number also gives 1 but
  // warns, so the empty warning list shows that this value was treated as absent.
  env.set("KAVRA_BG_SCRATCHES", "\xFF");
  env.set("KAVRA_LIGHT", "off\xFF");
  std::vector<std::string> warnings;
  EXPECT_EQ(read_logged(bg_scratches_setting, warnings), 1.0f);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(light_setting());
}

}  // namespace
}  // namespace kavra::app
