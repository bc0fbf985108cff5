// The built-in fonts carry every character of the program's own texts: the font atlas is built as the
// program builds it, and each character outside ASCII that a string literal under app/ or ui/ holds
// (raw UTF-8 or written as an escape) must have a glyph of its own in the fonts that draw texts, so a
// new text with a character the atlas lacks fails here instead of showing "?" to the player.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/screens/screen_style.hpp"
#include "app/shell/ui_setup.hpp"
#include "tests/support/script_lines.hpp"
#include "ui/builtin_fonts.hpp"
#include "ui/font_characters.hpp"

namespace kavra::app {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// String literals of C++ source

// A namespace of its own: the test programs are compiled in batches of several files.
namespace literal_scan {

struct LiteralChar {
  char32_t code = 0;
  std::size_t line = 0;
  friend bool operator==(const LiteralChar&, const LiteralChar&) = default;
  friend void PrintTo(const LiteralChar& c, std::ostream* out) {
    *out << fmt::format("U+{:04X} on line {}", static_cast<std::uint32_t>(c.code), c.line);
  }
};

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The characters outside ASCII of a literal's bytes; each byte of a malformed sequence counts as
// U+FFFD, which no font check lets pass.
void add_non_ascii(std::string_view bytes, std::size_t line, std::vector<LiteralChar>& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t code = length == 4 ? lead & 0x07u : length == 3 ? lead & 0x0Fu : lead & 0x1Fu;
    bool whole = length > 1 && i + length <= bytes.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      whole = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    out.push_back(LiteralChar{whole ? code : U'\uFFFD', line});
    i += whole ? length : 1;
  }
}

// The bytes of an ordinary string literal's body from `at` (just past the opening quote) to its
// closing quote, escapes resolved; `at` ends on the closing quote.
std::string literal_bytes(std::string_view source, std::size_t& at, std::size_t& line) {
  std::string bytes;
  while (at < source.size() && source[at] != '"') {
    if (source[at] != '\\' || at + 1 >= source.size()) {
      bytes += source[at++];
      continue;
    }
    const char kind = source[at + 1];
    at += 2;
    if (kind == 'x') {
      unsigned value = 0;
      while (at < source.size() && hex_value(source[at]) >= 0) value = value * 16 + hex_value(source[at++]);
      bytes += static_cast<char>(value & 0xFF);
    } else if (kind == 'u' || kind == 'U') {
      char32_t code = 0;
      for (int digits = kind == 'u' ? 4 : 8; digits > 0 && at < source.size() && hex_value(source[at]) >= 0; --digits) {
        code = code * 16 + static_cast<char32_t>(hex_value(source[at++]));
      }
      append_utf8(bytes, code);
    } else if (kind >= '0' && kind <= '7') {
      unsigned value = static_cast<unsigned>(kind - '0');
      for (int digits = 2; digits > 0 && at < source.size() && source[at] >= '0' && source[at] <= '7'; --digits) {
        value = value * 8 + static_cast<unsigned>(source[at++] - '0');
      }
      bytes += static_cast<char>(value & 0xFF);
    } else {
      if (kind == '\n') ++line;
      bytes += '?';  // a plain escape stands for an ASCII character
    }
  }
  return bytes;
}

// Every character outside ASCII in the string literals of a C++ source, with the line its literal
// starts on. Comments and character literals are passed over; raw string literals count.
std::vector<LiteralChar> literal_chars(std::string_view source) {
  std::vector<LiteralChar> found;
  std::size_t line = 1;
  const auto count_lines = [&](std::size_t from, std::size_t to) {
    line += static_cast<std::size_t>(std::count(source.begin() + static_cast<std::ptrdiff_t>(from),
                                                source.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  };
  std::size_t at = 0;
  while (at < source.size()) {
    const std::string_view rest = source.substr(at);
    const char c = source[at];
    if (rest.starts_with("//")) {
      at = std::min(source.find('\n', at), source.size());
    } else if (rest.starts_with("/*")) {
      const std::size_t end = std::min(source.find("*/", at + 2), source.size());
      count_lines(at, end);
      at = std::min(end + 2, source.size());
    } else if (c == '\'' && (at == 0 || !is_identifier_char(source[at - 1]))) {
      // A character literal; after a digit or letter the quote separates digits (1'000).
      ++at;
      while (at < source.size() && source[at] != '\'') at += source[at] == '\\' ? 2 : 1;
      ++at;
    } else if (c == '"') {
      std::size_t prefix_start = at;
      while (prefix_start > 0 && is_identifier_char(source[prefix_start - 1])) --prefix_start;
      const std::string_view prefix = source.substr(prefix_start, at - prefix_start);
      const std::size_t first_line = line;
      if (prefix == "R" || prefix == "u8R" || prefix == "LR" || prefix == "uR" || prefix == "UR") {
        const std::size_t open = source.find('(', at);
        const std::string close = ")" + std::string(source.substr(at + 1, open - at - 1)) + "\"";
        const std::size_t end = std::min(source.find(close, open), source.size());
        add_non_ascii(source.substr(open + 1, end - open - 1), first_line, found);
        count_lines(at, end);
        at = std::min(end + close.size(), source.size());
      } else {
        ++at;
        add_non_ascii(literal_bytes(source, at, line), first_line, found);
        ++at;
      }
    } else {
      if (c == '\n') ++line;
      ++at;
    }
  }
  return found;
}

}  // namespace literal_scan

using literal_scan::add_non_ascii;
using literal_scan::literal_chars;
using literal_scan::LiteralChar;

TEST(SourceLiteralChars, finds_the_characters_of_string_literals_written_raw_or_escaped) {
  struct Case {
    const char* what;
    std::string_view source;
    std::vector<LiteralChar> found;
  };
  const Case cases[] = {
      {"raw UTF-8", "f(\"Espa\xC3\xB1ol\");", {{U'\u00F1', 1}}},
      {"byte escapes", "x = \"a \\xE2\\x80\\x94 b\";", {{U'\u2014', 1}}},
      {"a universal name", "\n\nx = \"\\u2026\";", {{U'\u2026', 3}}},
      {"two in one literal", "\"\\xC2\\xB7\\u2022\"", {{U'\u00B7', 1}, {U'\u2022', 1}}},
      {"a raw literal", "R\"x(\xE2\x80\xA6 \" // )x\"", {{U'\u2026', 1}}},
      {"a line comment", "// \"\xE2\x80\x94\"\n\"\xC3\xA3\"", {{U'\u00E3', 2}}},
      {"a block comment", "/* \"\xE2\x80\x94\"\n */ \"ok\"", {}},
      {"a quote inside a character literal", "'\"'; \"\xC3\xAA\"", {{U'\u00EA', 1}}},
      {"a digit separator", "1'000; \"\xC3\xB3\"", {{U'\u00F3', 1}}},
      {"an escaped backslash and quote", "\"\\\\xE2 \\\" \\u2212\"", {{U'\u2212', 1}}},
      {"a broken sequence", "\"\\xE2\\x80\"", {{U'\uFFFD', 1}, {U'\uFFFD', 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(literal_chars(c.source), c.found) << c.what;
}

// ---------------------------------------------------------------------------------------------
// Glyphs of the fonts that draw the program's texts

// The fonts built as the program builds them.
class UiFontGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = make_ui_context();
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  }

  // The text fonts whose atlas lacks a glyph for `code`, by name; empty when all have it. The
  // monospace font draws only the Store's payment code (digits and letters).
  std::vector<std::string> fonts_without(char32_t code) const {
    const UiFonts& fonts = context_->fonts;
    const std::pair<const char*, ImFont*> text_fonts[] = {
        {"proportional", fonts.proportional}, {"body", fonts.body}, {"display", fonts.display}};
    std::vector<std::string> missing;
    for (const auto& [name, font] : text_fonts) {
      if (code > IM_UNICODE_CODEPOINT_MAX || font->FindGlyphNoFallback(static_cast<ImWchar>(code)) == nullptr) {
        missing.emplace_back(name);
      }
    }
    return missing;
  }

  std::string lacking(std::string_view text) const {
    std::vector<LiteralChar> chars;
    add_non_ascii(text, 0, chars);
    std::string report;
    for (const LiteralChar& c : chars) {
      for (const std::string& font : fonts_without(c.code)) {
        report += fmt::format("U+{:04X} in {}; ", static_cast<std::uint32_t>(c.code), font);
      }
    }
    return report;
  }

  SharedUiContext context_;
};

TEST_F(UiFontGlyphs, the_dashes_bullets_accents_and_ellipses_of_the_interface_have_glyphs) {
  const std::string shortened = panel_text_shown(std::string(k_panel_text_limit + 1, 'x'));
  ASSERT_TRUE(shortened.ends_with("\xE2\x80\xA6"));
  const std::string_view texts[] = {
      "Peeking \xE2\x80\x94 not your floor",
      "Sort by health \xE2\x80\x94 click again for descending, a third time to restore appearance order",
      shortened,
      "Portugu\xC3\xAAs",
      "Idioma das notas de vers\xC3\xA3o",
      "Espa\xC3\xB1ol",
      "Versi\xC3\xB3n 1.2  \xC2\xB7  2026-01-01",
      "\xE2\x80\xA2",
  };
  for (const std::string_view text : texts) EXPECT_EQ(lacking(text), "") << text;
  // The look-up tells a missing glyph (which the toolkit draws as "?") from a present one.
  EXPECT_NE(lacking("\xE2\x8F\xB4"), "");
}

// What players write: every family draws the letters of each script a built-in font carries, and a
// character no built-in font has is still the toolkit's fallback mark.
TEST_F(UiFontGlyphs, every_family_draws_the_letters_of_each_script_the_builtin_fonts_carry) {
  for (const test::ScriptLine& line : test::k_script_lines) EXPECT_EQ(lacking(line.text), "") << line.language;
  // Armenian and Han: neither font has them.
  for (const std::string_view text : {"\xD5\x80", "\xE6\xBC\xA2"}) {
    std::vector<LiteralChar> chars;
    add_non_ascii(text, 0, chars);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(fonts_without(chars[0].code), (std::vector<std::string>{"proportional", "body", "display"})) << text;
    const ImFont* body = context_->fonts.body;
    EXPECT_EQ(body->FindGlyph(static_cast<ImWchar>(chars[0].code)), body->FindGlyph('?')) << text;
  }
}

// The atlas holds every character either built-in font maps: Lato's in every family, and the
// display family's own font keeps the letters it has, taking only the others from Lato.
TEST_F(UiFontGlyphs, every_family_has_each_character_a_builtin_font_maps_and_display_keeps_its_own_letters) {
  const auto lato = ui::font_characters(ui::lato_font().ttf);
  const auto oldenburg = ui::font_characters(ui::oldenburg_font().ttf);
  ASSERT_TRUE(lato.has_value()) << lato.error();
  ASSERT_TRUE(oldenburg.has_value()) << oldenburg.error();
  std::size_t missing = 0;
  for (const std::vector<char32_t>* characters : {&*lato, &*oldenburg}) {
    for (const char32_t c : *characters) {
      if (c < 0x20) continue;
      for (const std::string& font : fonts_without(c)) {
        if (++missing <= 20) {
          ADD_FAILURE() << fmt::format("U+{:04X} has no glyph in the {} font", static_cast<std::uint32_t>(c), font);
        }
      }
    }
  }
  EXPECT_EQ(missing, 0u);

  // Oldenburg alone, at the families' size: the display family draws its letters with the same
  // advances, and a letter Oldenburg lacks with Lato's (the body family's).
  ImFontAtlas alone;
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;
  const ui::BuiltinFont face = ui::oldenburg_font();
  ImFont* reference = alone.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(face.ttf.data()),
                                                 static_cast<int>(face.ttf.size()), k_ui_font_size, &config);
  ASSERT_TRUE(alone.Build());
  const ImFont* display = context_->fonts.display;
  const ImFont* body = context_->fonts.body;
  for (const ImWchar c : {ImWchar('A'), ImWchar('g'), ImWchar('W'), ImWchar(0x00E9), ImWchar(0x00F1)}) {
    ASSERT_NE(display->FindGlyphNoFallback(c), nullptr) << c;
    EXPECT_EQ(display->FindGlyphNoFallback(c)->AdvanceX, reference->FindGlyphNoFallback(c)->AdvanceX) << c;
  }
  EXPECT_NE(display->FindGlyphNoFallback('W')->AdvanceX, body->FindGlyphNoFallback('W')->AdvanceX)
      << "the display family draws Oldenburg's letters, not Lato's";
  for (const ImWchar c : {ImWchar(0x017C), ImWchar(0x0416), ImWchar(0x03A9)}) {
    ASSERT_NE(display->FindGlyphNoFallback(c), nullptr) << c;
    EXPECT_EQ(display->FindGlyphNoFallback(c)->AdvanceX, body->FindGlyphNoFallback(c)->AdvanceX) << c;
  }
}

// Characters of literals that the toolkit never draws: other spellings of the arrow keys that the
// key-binding reader accepts from a file, and the ideographic space of the crash box's marker lines,
// which the system's message box draws with its own fonts. Neither built-in font has them.
struct UndrawnChar {
  std::string_view file;
  char32_t code;
};
constexpr UndrawnChar k_undrawn[] = {
    {"ui/keybindings.cpp", U'\u23F4'}, {"ui/keybindings.cpp", U'\u23F5'},       {"ui/keybindings.cpp", U'\u23F6'},
    {"ui/keybindings.cpp", U'\u23F7'}, {"app/shell/crash_text.cpp", U'\u3000'},
};

TEST_F(UiFontGlyphs, every_character_of_a_string_literal_under_app_and_ui_has_a_glyph) {
  const fs::path root = fs::path(KAVRA_SOURCE_DIR);
  std::vector<fs::path> files;
  for (const char* folder : {"app", "ui"}) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      const fs::path& path = entry.path();
      if (entry.is_regular_file() && (path.extension() == ".cpp" || path.extension() == ".hpp")) files.push_back(path);
    }
  }
  std::ranges::sort(files);
  ASSERT_GT(files.size(), 100u) << "the program's sources are not under " << root;

  std::vector<char32_t> seen;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string where = path.lexically_relative(root).generic_string();
    for (const LiteralChar& c : literal_chars(text.str())) {
      seen.push_back(c.code);
      if (std::ranges::any_of(k_undrawn, [&](const UndrawnChar& u) { return u.file == where && u.code == c.code; })) {
        continue;
      }
      for (const std::string& font : fonts_without(c.code)) {
        ADD_FAILURE() << where << ":" << c.line << ": U+" << fmt::format("{:04X}", static_cast<std::uint32_t>(c.code))
                      << " has no glyph in the " << font << " font (neither built-in font carries it: reword the text)";
      }
    }
  }
  // The scan sees the texts it is meant to see: the em dash of the minimap's note and the ellipsis of
  // shortened texts.
  EXPECT_NE(std::ranges::find(seen, U'\u2014'), seen.end());
  EXPECT_NE(std::ranges::find(seen, U'\u2026'), seen.end());
}

}  // namespace
}  // namespace kavra::app
