// Thing-type reader: the same bytes through both layouts.

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/dat_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const auto version : {kavra::core::ClientVersion::Kavra772, kavra::core::ClientVersion::Kavra740}) {
    auto dat = kavra::assets::parse_dat(bytes, version);
    if (dat) (void)dat->item(100);
  }
  return 0;
}
