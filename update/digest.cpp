/*
 * Decodes hexadecimal text and computes SHA-256 digests through OpenSSL's EVP interface. A Sha256
 * object holds one running hash: feed it with update as often as needed, then call finish once,
 * since finishing closes the context to further input.
 */
#include "update/digest.hpp"

#include <openssl/evp.h>

#include "core/fatal.hpp"

namespace kavra::update {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_hex(std::string_view text) {
  // Two characters make one byte, so an odd length is refused; empty text gives an empty vector,
  // not nullopt.
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_value(text[i]);
    const int low = hex_value(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // "2f" becomes 2 * 16 + 15 = 47.
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::optional<Sha256Digest> decode_digest(std::string_view text) {
  std::optional<std::vector<std::uint8_t>> bytes = decode_hex(text);
  // Exactly 64 hex characters pass. The copy below writes as many bytes as were decoded, so the
  // size must be checked first.
  if (!bytes || bytes->size() != 32) return std::nullopt;
  Sha256Digest digest;
  std::copy(bytes->begin(), bytes->end(), digest.begin());
  return digest;
}

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) {
    core::fatal("SHA-256 is not available");
  }
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->ctx); }

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

Sha256Digest Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(state_->ctx, digest.data(), &length);
  return digest;
}

}  // namespace kavra::update
