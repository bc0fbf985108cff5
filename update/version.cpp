/*
 * Turns dotted version text into number lists and compares them numerically from the left, so 0.10
 * ranks above 0.9.
 */
#include "update/version.hpp"

#include "core/text.hpp"
#include "core/version.hpp"

namespace kavra::update {

std::optional<std::vector<std::uint64_t>> parse_version(std::string_view text) {
  text = core::trim(text);
  std::vector<std::uint64_t> numbers;
  while (true) {
    const std::size_t dot = text.find('.');
    // With no dot left, npos makes substr take the whole remainder, so the last part is parsed
    // too.
    std::optional<std::uint64_t> number = core::parse_u64(text.substr(0, dot));
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (dot == std::string_view::npos) return numbers;
    text.remove_prefix(dot + 1);
  }
}

bool is_newer_than(std::string_view candidate, std::string_view current) {
  std::optional<std::vector<std::uint64_t>> a = parse_version(candidate);
  std::optional<std::vector<std::uint64_t>> b = parse_version(current);
  if (!a || !b) return false;
  const std::size_t length = std::max(a->size(), b->size());
  // Vector comparison ranks a list above its own prefix; unpadded, 1.2.0 would count as newer than
  // 1.2.
  a->resize(length, 0);
  b->resize(length, 0);
  return *a > *b;
}

bool is_newer_version(std::string_view candidate) { return is_newer_than(candidate, core::k_version); }

}  // namespace kavra::update
