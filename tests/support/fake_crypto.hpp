#pragma once
// The fake servers' own frame cipher: XTEA on 8-byte blocks with little-endian words, written apart
// from the client's code so that the two check each other.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavra::test {

using FakeKey = std::array<std::uint8_t, 16>;

// A complete frame: outer length, enciphered (inner length, payload, zero padding).
std::vector<std::uint8_t> fake_seal(const FakeKey& key, std::span<const std::uint8_t> payload);

// Opens a frame body (the bytes after the outer length); the payload, or none when the body is not
// whole blocks or its inner length runs past it.
std::optional<std::vector<std::uint8_t>> fake_open(const FakeKey& key, std::span<const std::uint8_t> body);

}  // namespace kavra::test
