#include "ui/builtin_fonts.hpp"

#include "core/embedded_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kavra::ui {

namespace detail {
// Defined by the generated source (tools/CMakeLists.txt).
extern const kavra::embedded::File builtin_font_files[];
extern const std::size_t builtin_font_files_count;
}  // namespace detail

namespace {

std::span<const std::uint8_t> embedded(std::string_view name) {
  for (std::size_t i = 0; i < detail::builtin_font_files_count; ++i)
    if (detail::builtin_font_files[i].name == name) return detail::builtin_font_files[i].bytes;
  // The font table is generated with this file; a missing entry is a broken build.
  std::fprintf(stderr, "built-in font file %.*s is missing from the generated table\n", int(name.size()), name.data());
  std::abort();
}

BuiltinFont font(std::string_view name) {
  auto licence = embedded(std::string(name) + ".licence");
  return {name, embedded(name), {reinterpret_cast<const char*>(licence.data()), licence.size()}};
}

}  // namespace

BuiltinFont oldenburg_font() { return font("Oldenburg"); }

BuiltinFont lato_font() { return font("Lato"); }

}  // namespace kavra::ui
