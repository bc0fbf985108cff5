#pragma once
// SHA-256 digests and the hexadecimal texts the update service writes them in.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kavra::update {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Decodes two characters at a time, either letter case; none for an odd length or a
// pair that is not hexadecimal.
std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view text);

// A hexadecimal text of exactly 32 bytes.
std::optional<Sha256Digest> decode_digest(std::string_view text);

// An incremental SHA-256 over the bytes fed to it.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::uint8_t> bytes);
  Sha256Digest finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kavra::update
