#pragma once
// Text outlines from a TrueType font, for lettering drawn into the built-in pictures.

#include "tools/images/raster.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kavra::gen {

class OutlineFont {
 public:
  static std::expected<OutlineFont, std::string> load(const std::filesystem::path& ttf);
  OutlineFont(OutlineFont&&) noexcept;
  OutlineFont& operator=(OutlineFont&&) noexcept;
  ~OutlineFont();

  // Outline of `text` (ASCII and Latin-1 as UTF-8) with its baseline's left end at `origin`,
  // `em` pixels to the em, `tracking` extra pixels between letters.
  Path text_path(std::string_view text, Vec origin, double em, double tracking = 0) const;
  double text_width(std::string_view text, double em, double tracking = 0) const;
  // Height of capital letters above the baseline, in pixels at `em`.
  double cap_height(double em) const;

 private:
  OutlineFont();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace kavra::gen
