/*
 * Reduces a POSIX locale value to a language tag made of ASCII letters, digits and hyphens.
 */
#include "platform/locale.hpp"

#include <cstdlib>

namespace kavra::platform {

std::string language_tag_from_locale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  const std::size_t end = locale.find_first_of(".@");
  // Without a dot or at sign, end is npos and the whole value is kept.
  const std::string_view name = locale.substr(0, end);
  if (name.empty() || name == "C" || name == "POSIX") return {};
  std::string tag;
  tag.reserve(name.size());
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (c == '_' || c == '-') {
      tag.push_back('-');
    } else if (letter || digit) {
      tag.push_back(c);
    } else {
      return {};
    }
  }
  if (tag.front() == '-' || tag.back() == '-') return {};
  return tag;
}

std::string ui_language() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // The first non-empty variable decides even if it gives no tag: LC_ALL=C with LANG=de_DE
    // returns an empty string.
    if (value != nullptr && value[0] != '\0') return language_tag_from_locale(value);
  }
  return {};
}

}  // namespace kavra::platform
