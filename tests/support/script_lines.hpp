#pragma once
// A line in each script the built-in fonts carry beyond Latin-1, as players of those languages
// write them, and the same line as a font without those letters draws it: each letter beyond
// U+00FF shown as the toolkit's fallback mark "?".

#include <ostream>
#include <string>
#include <string_view>

namespace kavra::test {

struct ScriptLine {
  std::string_view language;
  std::string_view text;  // UTF-8
  friend void PrintTo(const ScriptLine& line, std::ostream* out) { *out << line.language; }
};

// Short enough for one line of the chat at its first width.
inline constexpr ScriptLine k_script_lines[] = {
    {"Polish", "Zażółć gęślą jaźń"},     {"Czech", "Žluťoučký kůň úpěl"},  {"Turkish", "İstanbul ılık ağır"},
    {"Esperanto", "Eĥoŝanĝo ĉiuĵaŭde"},  {"Hungarian", "Árvíztűrő tükör"}, {"Romanian", "Știința și țara"},
    {"Vietnamese", "Tiếng Việt có dấu"}, {"Russian", "Съешь ещё булок"},   {"Ukrainian", "Ґава, їжак, єнот"},
    {"Greek", "Γειά σου κόσμε"},
};

// `text` with every character beyond U+00FF replaced by "?".
std::string with_fallback_marks(std::string_view text);

}  // namespace kavra::test
