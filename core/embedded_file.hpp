#pragma once
// One file embedded into the program at build time. The generated sources (see tools/embed_writer.hpp)
// define arrays of these; the accessors in render/builtin_images and ui/builtin_fonts read them.
// Plain constants only, so the tables are constant-initialised and usable before main().

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kavra::embedded {

struct File {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

}  // namespace kavra::embedded
