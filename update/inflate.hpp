#pragma once
// The patch update's inflate: one downloaded gzip file into the file it stands for.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "update/digest.hpp"

namespace kavra::update {

// What an inflated file came to.
struct ByteCount {
  std::uint64_t bytes = 0;
  Sha256Digest digest{};
};

// Inflates the first gzip member of `source` into the new file `target`, stopping once more than
// `limit` bytes have come out (at most one transfer buffer more is written).
std::expected<ByteCount, std::string> inflate_file(const std::filesystem::path& source,
                                                   const std::filesystem::path& target, std::uint64_t limit);

}  // namespace kavra::update
