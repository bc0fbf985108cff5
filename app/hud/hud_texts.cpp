/*
 * Turns numbers into display text with integer arithmetic alone, so no rounding touches the
 * digits.
 */
#include "app/hud/hud_texts.hpp"

#include <fmt/format.h>
#include <algorithm>

namespace kavra::app::hud {

std::string format_thousands(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The digits still to come decide the comma: for 1234567, 6 remain at i = 1 and 3 at i = 4.
    if (i != 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

namespace {

// Whole part and two-digit hundredths: 4567 -> "45.67".
std::string hundredths_text(unsigned value) { return fmt::format("{}.{:02}", value / 100, value % 100); }

}  // namespace

std::string skill_percent_text(std::uint16_t hundredths) {
  // Without the cap, 10000 - done would wrap around as unsigned.
  const unsigned done = std::min<unsigned>(hundredths, 10000);
  return fmt::format("{}% ({}% to next level)", hundredths_text(done), hundredths_text(10000 - done));
}

}  // namespace kavra::app::hud
