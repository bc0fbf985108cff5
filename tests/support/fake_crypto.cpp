/*
 * Turns a payload into a sealed frame and a frame body back into its payload, for both fake
 * servers. Each direction works out the 64 round keys once, then runs the cipher over every 8-byte
 * block on its own, with no chaining between blocks. The inner length, enciphered with the
 * payload, tells real bytes from padding when the body is opened.
 */
#include "tests/support/fake_crypto.hpp"

namespace kavra::test {

namespace {

// The 64 round keys of XTEA, worked out once per key: even rounds use sum before the delta is
// added, odd rounds the sum after it.
struct RoundKeys {
  std::array<std::uint32_t, 64> k{};
};

RoundKeys schedule(const FakeKey& key) {
  std::uint32_t words[4];
  for (int i = 0; i < 4; ++i) {
    words[i] = 0;
    for (int b = 3; b >= 0; --b) words[i] = (words[i] << 8) | key[4 * i + b];
  }
  RoundKeys rk;
  std::uint32_t sum = 0;
  for (int cycle = 0; cycle < 32; ++cycle) {
    // The sum starts at 0, so the first key is words[0]; after one addition bits 11 and 12 of the
    // sum are both set, so the second key is 0x9E3779B9 + words[3].
    rk.k[2 * cycle] = sum + words[sum & 3];
    sum += 0x9E3779B9u;
    rk.k[2 * cycle + 1] = sum + words[(sum >> 11) & 3];
  }
  return rk;
}

std::uint32_t mix(std::uint32_t v) { return ((v << 4) ^ (v >> 5)) + v; }

std::uint32_t get32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

void seal_block(const RoundKeys& rk, std::uint8_t* block) {
  std::uint32_t l = get32(block), r = get32(block + 4);
  for (int round = 0; round < 64; round += 2) {
    l += mix(r) ^ rk.k[round];
    r += mix(l) ^ rk.k[round + 1];
  }
  put32(block, l);
  put32(block + 4, r);
}

void open_block(const RoundKeys& rk, std::uint8_t* block) {
  std::uint32_t l = get32(block), r = get32(block + 4);
  // Undoes the rounds last to first, and r before l, because sealing changed r with the already
  // updated l.
  for (int round = 62; round >= 0; round -= 2) {
    r -= mix(l) ^ rk.k[round + 1];
    l -= mix(r) ^ rk.k[round];
  }
  put32(block, l);
  put32(block + 4, r);
}

}  // namespace

std::vector<std::uint8_t> fake_seal(const FakeKey& key, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> body;
  // A payload of 5 bytes makes 7 with this length, is padded to 8, and ends as a frame of 10.
  body.push_back(std::uint8_t(payload.size()));
  body.push_back(std::uint8_t(payload.size() >> 8));
  body.insert(body.end(), payload.begin(), payload.end());
  while (body.size() % 8 != 0) body.push_back(0);
  const RoundKeys rk = schedule(key);
  for (std::size_t i = 0; i < body.size(); i += 8) seal_block(rk, &body[i]);
  std::vector<std::uint8_t> frame{std::uint8_t(body.size()), std::uint8_t(body.size() >> 8)};
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

std::optional<std::vector<std::uint8_t>> fake_open(const FakeKey& key, std::span<const std::uint8_t> body) {
  if (body.empty() || body.size() % 8 != 0) return std::nullopt;
  std::vector<std::uint8_t> plain(body.begin(), body.end());
  const RoundKeys rk = schedule(key);
  for (std::size_t i = 0; i < plain.size(); i += 8) open_block(rk, &plain[i]);
  const std::size_t inner = plain[0] | plain[1] << 8;
  // An 8-byte body can hold at most 6 payload bytes; a larger inner length, as a wrong key often
  // gives, is refused.
  if (inner + 2 > plain.size()) return std::nullopt;
  return std::vector<std::uint8_t>(plain.begin() + 2, plain.begin() + 2 + static_cast<std::ptrdiff_t>(inner));
}

}  // namespace kavra::test
