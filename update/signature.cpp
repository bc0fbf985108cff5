/*
 * Checks a manifest's signature against the release key in two stages. The signature text is
 * decoded and its parts, like the key, go through explicit point and scalar checks; only then does
 * OpenSSL verify the manifest bytes. Callers must do this before they parse the manifest.
 */
#include "update/signature.hpp"

#include <openssl/evp.h>

#include <memory>
#include <span>

#include "core/text.hpp"
#include "update/digest.hpp"
#include "update/ed25519_point.hpp"

namespace kavra::update {

namespace {

constexpr const char* k_mismatch = "manifest signature does not match the release key";

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

ReleaseKey release_key_from_words(const std::array<std::uint64_t, 4>& words) {
  ReleaseKey key{};
  for (std::size_t w = 0; w < 4; ++w) {
    for (std::size_t b = 0; b < 8; ++b) {
      // The shift runs from 56 down to 0, so the result does not depend on the machine's byte
      // order: word 1, byte 2 is shifted by 40 and lands in key[10].
      key[w * 8 + b] = static_cast<std::uint8_t>(words[w] >> (56 - 8 * b));
    }
  }
  return key;
}

std::expected<void, std::string> verify_manifest_signature(std::string_view manifest, std::string_view signature_text,
                                                           const ReleaseKey& key) {
  std::optional<std::vector<std::uint8_t>> signature = decode_hex(core::trim(signature_text));
  if (!signature) return std::unexpected(std::string("signature is not hex"));
  // This check also guards the two 32-byte views below, which read up to byte 63.
  if (signature->size() != 64) return std::unexpected(std::string("signature is not 64 bytes"));

  switch (detail::check_point(std::span<const std::uint8_t, 32>(key))) {
    case detail::PointCheck::NotOnCurve:
      return std::unexpected(std::string("release key: not a point on the curve"));
    case detail::PointCheck::SmallOrder:
      return std::unexpected(std::string(k_mismatch));
    case detail::PointCheck::Valid:
      break;
  }
  // An Ed25519 signature is the encoded point R followed by the scalar S, 32 bytes each.
  const std::span<const std::uint8_t, 32> r(signature->data(), 32);
  const std::span<const std::uint8_t, 32> s(signature->data() + 32, 32);
  if (detail::check_point(r) != detail::PointCheck::Valid || !detail::is_canonical_scalar(s)) {
    return std::unexpected(std::string(k_mismatch));
  }

  std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
  if (!pkey) return std::unexpected(std::string("release key: not an Ed25519 public key"));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // The digest argument must be null, since Ed25519 does its own hashing and takes the message in
  // one call.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) {
    return std::unexpected(std::string(k_mismatch));
  }
  const int verdict = EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                                       reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size());
  // Only 1 means a match; a mismatch gives 0 and other errors may be negative, so testing for
  // non-zero would accept them.
  if (verdict != 1) return std::unexpected(std::string(k_mismatch));
  return {};
}

}  // namespace kavra::update
