#pragma once
// The user interface language of the session.

#include <string>
#include <string_view>

namespace kavra::platform {

// The language tag of the first set variable of LC_ALL, LC_MESSAGES and LANG:
// "pt_BR.UTF-8" -> "pt-BR", "en_US" -> "en-US", "de" -> "de". Empty for the
// "C" and "POSIX" locales, when nothing is set, or for malformed values.
std::string ui_language();

// The same conversion for one locale value.
std::string language_tag_from_locale(std::string_view locale);

}  // namespace kavra::platform
