#pragma once
// Debug-style texts for log lines: Some(5), None, "quoted\nstrings".
// One formatter per shape, so every log line spells them the same way.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace kavra::core {

// The text quoted, with backslash escapes for '"', '\\', tab, CR, LF, NUL and
// \u{..} for other control characters: a<LF>b -> "a\nb" (with the quotes).
// Invalid UTF-8 is shown as U+FFFD.
std::string debug_string(std::string_view text);

template <class T>
std::string debug_value(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    // Widen so that 8-bit values print as numbers, not characters.
    if constexpr (std::is_signed_v<T>) {
      return std::to_string(static_cast<long long>(value));
    } else {
      return std::to_string(static_cast<unsigned long long>(value));
    }
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "debug_value handles integers, bool and strings");
    return debug_string(std::string_view(value));
  }
}

// "Some(<value>)" or "None"; strings inside are quoted: Some("x").
template <class T>
std::string debug_optional(const std::optional<T>& value) {
  if (!value) return "None";
  return "Some(" + debug_value(*value) + ")";
}

}  // namespace kavra::core
