/*
 * Turns environment text into typed display and debug settings. Each reader fetches its variable
 * through env_text, parses it with the core helpers or the local hex and int8 ones, and falls back
 * to a default or to none when a step fails. The colour, scratches and filter readers also warn
 * about text they reject; the others stay silent. Both dump timers go through deadline_after, so
 * neither accepts a delay that runs past the clock's range.
 */
#include "app/shell/switches.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/env.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view kSwitchesLogTarget = "kavra_app";

std::optional<std::uint32_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  return std::nullopt;
}

// An optional "+", then one or more hexadecimal digits; at most six digits are ever given here.
std::optional<std::uint32_t> parse_hex_u32(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  // Eight hexadecimal digits fill 32 bits exactly, so the loop below cannot lose high bits.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const std::optional<std::uint32_t> digit = hex_digit(c);
    if (!digit) return std::nullopt;
    value = value * 16 + *digit;
  }
  return value;
}

std::optional<RgbColor> parse_rgb_hex(std::string_view hex) {
  if (core::char_count(hex) != 6) return std::nullopt;
  const std::optional<std::uint32_t> value = parse_hex_u32(hex);
  if (!value) return std::nullopt;
  // Red sits in the top byte: FF8000 gives 255, 128 and 0, so about 1.0, 0.502 and 0.0.
  const auto channel = [&](int shift) { return static_cast<float>((*value >> shift) & 0xFF) / 255.0f; };
  return RgbColor{channel(16), channel(8), channel(0)};
}

// Parses at 32 bits and checks the range before narrowing, so 128 is refused instead of wrapping
// to -128.
std::optional<std::int8_t> parse_i8(std::string_view text) {
  const std::optional<std::int32_t> value = core::parse_i32(text);
  if (!value || *value < std::numeric_limits<std::int8_t>::min() || *value > std::numeric_limits<std::int8_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int8_t>(*value);
}

}  // namespace

std::optional<RgbColor> bg_color_setting() {
  const std::optional<std::string> value = env_text("KAVRA_BG_COLOR");
  if (!value) return std::nullopt;
  std::string_view hex = core::trim(*value);
  while (hex.starts_with('#')) hex.remove_prefix(1);
  // Blank text, or nothing but "#" signs, counts as no setting and gives no warning.
  if (hex.empty()) return std::nullopt;
  std::optional<RgbColor> colour = parse_rgb_hex(hex);
  if (!colour) log::warn(kSwitchesLogTarget, "KAVRA_BG_COLOR={} is not RRGGBB hex - using the tile's own tone", *value);
  return colour;
}

float bg_scratches_setting() {
  const std::optional<std::string> value = env_text("KAVRA_BG_SCRATCHES");
  if (!value) return 1.0f;
  // parse_f32 refuses NaN, infinities and values beyond the float range.
  const std::optional<float> strength = core::parse_f32(core::trim(*value));
  // There is no upper limit; zero is accepted as well.
  if (strength && !(*strength < 0.0f)) return *strength;
  log::warn(kSwitchesLogTarget, "KAVRA_BG_SCRATCHES={} is not a number >= 0 - using 1", *value);
  return 1.0f;
}

BlitFilter blit_filter_setting() {
  const std::optional<std::string> value = env_text("KAVRA_BLIT_FILTER");
  if (!value) return BlitFilter::Sharp;
  const std::string name = core::ascii_lower(core::trim(*value));
  // An empty value means the default, so it must be caught before the warning below.
  if (name.empty() || name == "sharp") return BlitFilter::Sharp;
  if (name == "linear") return BlitFilter::Linear;
  if (name == "nearest") return BlitFilter::Nearest;
  log::warn(kSwitchesLogTarget, "KAVRA_BLIT_FILTER={} is not one of sharp/linear/nearest - using sharp", name);
  return BlitFilter::Sharp;
}

bool light_setting() {
  const std::optional<std::string> value = env_text("KAVRA_LIGHT");
  return !value || core::ascii_lower(core::trim(*value)) != "off";
}

std::optional<AmbientLight> light_ambient_setting() {
  const std::optional<std::string> value = env_text("KAVRA_LIGHT_AMBIENT");
  if (!value) return std::nullopt;
  // Without a comma there is no colour part, and the whole setting is dropped; a level alone is
  // not used.
  const std::size_t comma = value->find(',');
  if (comma == std::string::npos) return std::nullopt;
  const std::string_view text(*value);
  const std::optional<std::uint8_t> level = core::parse_u8(core::trim(text.substr(0, comma)));
  const std::optional<std::uint8_t> colour = core::parse_u8(core::trim(text.substr(comma + 1)));
  if (!level || !colour) return std::nullopt;
  return AmbientLight{*level, *colour};
}

std::array<float, 3> ambient_light_rgb(const std::optional<AmbientLight>& ambient) {
  if (!ambient) return {255.0f, 255.0f, 255.0f};
  const float f = static_cast<float>(ambient->level) / 255.0f;
  const int colour = ambient->colour;
  // The index is 36 * red + 6 * green + blue, with steps of 51 per channel. Colour 200 splits into
  // 5, 3 and 2, so 255, 153 and 102; level 51 scales these by 0.2 to about 51, 30.6 and 20.4.
  return {static_cast<float>(colour / 36 * 51) * f, static_cast<float>(colour / 6 % 6 * 51) * f,
          static_cast<float>(colour % 6 * 51) * f};
}

// Compares before adding, because a signed overflow in now + delay would be undefined. Refusing
// negative delays first also keeps max() - delay itself from overflowing.
std::optional<DumpClock::time_point> deadline_after(DumpClock::time_point now, DumpClock::duration delay) {
  if (delay < DumpClock::duration::zero()) return std::nullopt;
  if (now.time_since_epoch() > DumpClock::duration::max() - delay) return std::nullopt;
  return now + delay;
}

std::optional<DumpClock::time_point> autodump_ms_setting() {
  // The clock is read before the variable is looked up and parsed, so that work does not push the
  // deadline back.
  const DumpClock::time_point now = DumpClock::now();
  const std::optional<std::string> value = env_text("KAVRA_AUTODUMP_MS");
  if (!value) return std::nullopt;
  const std::optional<std::uint64_t> ms = core::parse_u64(core::trim(*value));
  if (!ms) return std::nullopt;
  using std::chrono::milliseconds;
  constexpr auto kMaxMs =
      static_cast<std::uint64_t>(std::chrono::duration_cast<milliseconds>(DumpClock::duration::max()).count());
  // Must come before the conversion below: a larger count could overflow when turned into the
  // clock's finer ticks.
  if (*ms > kMaxMs) return std::nullopt;
  return deadline_after(now, std::chrono::duration_cast<DumpClock::duration>(milliseconds(*ms)));
}

std::optional<DumpClock::duration> auto_dump_period() {
  const std::optional<std::string> value = env_text("KAVRA_AUTO_DUMP_SECS");
  if (!value) return std::nullopt;
  const std::optional<double> seconds = core::parse_f64(*value);
  if (!seconds || *seconds < 0.0) return std::nullopt;
  // den / num is the number of ticks in a second; on a nanosecond clock 1.5 seconds becomes
  // 1,500,000,000 ticks. The range is checked while this is still a double, since casting a value
  // too large for the integer type is undefined.
  const double ticks =
      *seconds * static_cast<double>(DumpClock::period::den) / static_cast<double>(DumpClock::period::num);
  // 2^63 ticks (the first value past the maximum) is exactly representable as a double.
  if (!(ticks < std::ldexp(1.0, 63))) return std::nullopt;
  const DumpClock::duration period(static_cast<DumpClock::rep>(ticks));
  // Only tests that a deadline counted from now would fit; the caller gets the period, not the
  // deadline.
  if (!deadline_after(DumpClock::now(), period)) return std::nullopt;
  return period;
}

std::optional<core::Position> map_preview_pos_setting() {
  const std::optional<std::string> value = env_text("PELMORA_MAP_PREVIEW_POS");
  if (!value) return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest(*value);
  // Stops after three parts, so "10,20,7,99" gives 10, 20 and 7 and the tail is never parsed.
  // "10,20" runs out of commas after two parts and is refused below.
  while (parts.size() < 3) {
    const std::size_t comma = rest.find(',');
    parts.push_back(core::trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (parts.size() < 3) return std::nullopt;
  const std::optional<std::int32_t> x = core::parse_i32(parts[0]);
  const std::optional<std::int32_t> y = core::parse_i32(parts[1]);
  const std::optional<std::int8_t> z = parse_i8(parts[2]);
  if (!x || !y || !z) return std::nullopt;
  return core::Position{*x, *y, *z};
}

}  // namespace kavra::app
