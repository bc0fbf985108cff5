#pragma once
// The manifest's detached Ed25519 signature and the release key it is checked against.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kavra::update {

using ReleaseKey = std::array<std::uint8_t, 32>;

// The key from four 64-bit constants, each big-endian: the first constant's top byte is
// the key's first byte, so the key's hex text reads straight across the four.
ReleaseKey release_key_from_words(const std::array<std::uint64_t, 4>& words);

// Verifies `signature_text` (128 hex digits, white space around them ignored) over every
// byte of `manifest` as received. The strict form: a non-canonical scalar, a key or R of
// small order and an R that differs from the recomputed one are all refused. Errors:
// "signature is not hex", "signature is not 64 bytes", "release key: <reason>",
// "manifest signature does not match the release key".
std::expected<void, std::string> verify_manifest_signature(std::string_view manifest, std::string_view signature_text,
                                                           const ReleaseKey& key);

}  // namespace kavra::update
