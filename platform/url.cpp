/*
 * Checks the scheme and bytes of a web address, and hands it to SDL only if it passes.
 */
#include "platform/url.hpp"

#include <SDL.h>

#include <algorithm>

#include "core/text.hpp"

namespace kavra::platform {

bool is_openable_url(std::string_view url) {
  // Eight characters cover the longer scheme; substr stops at the end of a shorter address, so an
  // empty one just fails both tests.
  const std::string lower = core::ascii_lower(url.substr(0, 8));
  std::size_t scheme_end = 0;
  if (lower.starts_with("https://")) {
    scheme_end = 8;
  } else if (lower.starts_with("http://")) {
    scheme_end = 7;
  } else {
    return false;
  }
  if (url.size() == scheme_end) return false;
  // Spaces and control characters (NUL included) have no place in an address.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
  });
}

std::expected<void, std::string> open_url(std::string_view url) {
  if (!is_openable_url(url)) return std::unexpected(std::string("refused to open a link that is not http(s)"));
  // SDL reads up to a NUL, which a string_view need not end with.
  const std::string text(url);
  if (SDL_OpenURL(text.c_str()) != 0) return std::unexpected(std::string("couldn't open the link: ") + SDL_GetError());
  return {};
}

}  // namespace kavra::platform
