// The update signature text: any bytes as the signature of a fixed manifest, and any bytes as the
// manifest under a fixed signature, both against the release key. No input may pass: none of them
// is signed with the release key's private half.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/signature.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavra::update;
  // An arbitrary but valid key: the Ed25519 base point's encoding.
  static const ReleaseKey key = release_key_from_words(
      {0x5866666666666666ULL, 0x6666666666666666ULL, 0x6666666666666666ULL, 0x6666666666666666ULL});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (verify_manifest_signature("version=1.0.0\n", text, key)) __builtin_trap();
  static const std::string_view zeros(
      "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
      "0"
      "000000000000000");
  if (verify_manifest_signature(text, zeros, key)) __builtin_trap();
  return 0;
}
