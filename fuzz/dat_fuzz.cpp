// Thing-type reader: the same bytes through both layouts. Bytes after the last list are
// ignored, so the same bytes with more after them must read the same where they read at all,
// and fail the same on an attribute without a rule.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>
#include <vector>

#include "assets/dat_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::vector<std::uint8_t> padded(bytes.begin(), bytes.end());
  padded.resize(size + 64, 0xFF);
  for (const auto version : {kavra::core::ClientVersion::Kavra772, kavra::core::ClientVersion::Kavra740}) {
    auto dat = kavra::assets::parse_dat(bytes, version);
    if (dat) (void)dat->item(100);
    auto longer = kavra::assets::parse_dat(padded, version);
    if (dat && (!longer || *longer != *dat)) std::abort();
    if (!dat && std::holds_alternative<kavra::assets::AssetError::UnknownAttribute>(dat.error().kind) &&
        (longer || longer.error() != dat.error())) {
      std::abort();
    }
  }
  return 0;
}
