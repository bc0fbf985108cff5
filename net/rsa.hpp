#pragma once
// Raw RSA on the one 128-byte block that opens a login to either server. There is no padding scheme:
// callers keep byte 0 zero (so the number stays below the modulus) and make each block unique with
// the fresh session key inside it.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kavra::net {

inline constexpr std::size_t kRsaBlockSize = 128;
using RsaBlock = std::array<std::uint8_t, kRsaBlockSize>;

// The servers' public modulus as decimal text, chosen when the program is built.
std::string_view built_in_rsa_modulus();

// m^65537 mod n, with the plaintext read big-endian and the result left-padded with zeros to 128
// bytes. Fails only for a modulus that is not a decimal number or whose result does not fit 128 bytes.
std::expected<RsaBlock, std::string> rsa_encrypt_block(const RsaBlock& plaintext, std::string_view modulus_decimal);

// The same under the built-in modulus; it cannot fail.
RsaBlock rsa_encrypt_block(const RsaBlock& plaintext);

}  // namespace kavra::net
