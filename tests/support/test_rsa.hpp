#pragma once
// A test-only RSA key pair: its public modulus for the client under test, its private half (through
// OpenSSL, independent of the client's own RSA code) for the fake servers.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kavra::test {

// The public modulus as decimal text.
std::string test_rsa_modulus();

// Raw RSA decryption of one 128-byte block with the private key (no padding scheme).
std::array<std::uint8_t, 128> test_rsa_decrypt(std::span<const std::uint8_t> block);

}  // namespace kavra::test
