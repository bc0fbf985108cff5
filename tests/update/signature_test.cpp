/*
 * Exercises the manifest signature check with freshly generated Ed25519 keys: exact-byte matching,
 * the hex text form, and signatures or keys that satisfy the bare curve equation but must still be
 * refused. The cases go through verify_text, which folds the result into one string, and
 * plain_openssl_accepts gives a baseline to show that a refusal comes from a stricter rule.
 */
#include "update/signature.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <string>

#include "tests/support/test_release_key.hpp"
#include "update/digest.hpp"

namespace kavra::update {
namespace {

constexpr const char* k_mismatch = "manifest signature does not match the release key";

// Turns success into "ok" and failure into its message, so one string comparison covers both
// outcomes and pins the exact error.
std::string verify_text(std::string_view manifest, std::string_view signature, const ReleaseKey& key) {
  std::expected<void, std::string> r = verify_manifest_signature(manifest, signature, key);
  return r ? std::string("ok") : r.error();
}

// What a verifier without the extra checks says.
bool plain_openssl_accepts(std::string_view message, const std::array<std::uint8_t, 64>& sig, const ReleaseKey& key) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 hashes internally, so no digest is named here, and the whole message has to go through
  // the one-shot EVP_DigestVerify.
  EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey);
  const int ok = EVP_DigestVerify(ctx, sig.data(), sig.size(), reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size());
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  // OpenSSL returns 1 only for a valid signature; 0 and negative values both count as refusal.
  return ok == 1;
}

// Built anew for each test, so each one has its own key. public_ is derived from key_ and must
// stay declared after it.
class Signature : public ::testing::Test {
 protected:
  test::TestReleaseKey key_ = test::TestReleaseKey::generate();
  ReleaseKey public_ = key_.public_key();
  std::string manifest_ = "version = 0.9.6\r\nfile = setup.exe\r\n";
};

TEST_F(Signature, VerifiesOverTheExactBytesInEitherHexCase) {
  EXPECT_EQ(verify_text(manifest_, key_.signature_text(manifest_, true) + "\n", public_), "ok");
  EXPECT_EQ(verify_text(manifest_, "  " + key_.signature_text(manifest_) + " \r\n", public_), "ok");

  // A manifest served with CRLF verifies only against a signature over those bytes.
  std::string lf = manifest_;
  std::erase(lf, '\r');
  // The signature covers the LF form while the manifest still has CRLF, so a verifier that
  // normalised line ends would wrongly accept it.
  EXPECT_EQ(verify_text(manifest_, key_.signature_text(lf), public_), k_mismatch);
  EXPECT_EQ(verify_text(lf, key_.signature_text(lf), public_), "ok");
  // Another key's signature.
  EXPECT_EQ(verify_text(manifest_, test::TestReleaseKey::generate().signature_text(manifest_), public_), k_mismatch);
}

TEST_F(Signature, SignatureTextMustBe128HexDigits) {
  const std::string good = key_.signature_text(manifest_);
  struct Case {
    std::string text;
    std::string error;
  };
  // A good text has 128 digits. Dropping one leaves 127, which cannot pair up into bytes and
  // counts as not hex; adding or dropping a pair gives 65 or 63 bytes, valid hex of the wrong
  // size.
  for (const Case& c :
       {Case{good.substr(1), "signature is not hex"}, Case{"zz" + good.substr(2), "signature is not hex"},
        Case{"", "signature is not 64 bytes"}, Case{good + "00", "signature is not 64 bytes"},
        Case{good.substr(2), "signature is not 64 bytes"}}) {
    EXPECT_EQ(verify_text(manifest_, c.text, public_), c.error) << c.text;
  }
}

TEST_F(Signature, SmallOrderKeyAndPointAreRefusedThoughAPlainVerifierAcceptsThem) {
  // Points are encoded as a little-endian y, so a first byte of 1 is y = 1, the neutral element.
  ReleaseKey identity{};
  identity[0] = 1;
  std::array<std::uint8_t, 64> sig{};
  sig[0] = 1;  // R is the neutral element, S = 0
  // With key and R both neutral and S = 0, the equation S*B = R + k*A reads neutral = neutral for
  // every message, so this signature fits any manifest.
  ASSERT_TRUE(plain_openssl_accepts(manifest_, sig, identity));
  EXPECT_EQ(verify_text(manifest_, test::hex_text(sig.data(), sig.size()), identity), k_mismatch);

  // A small-order R under a sound key.
  EXPECT_EQ(verify_text(manifest_, test::hex_text(sig.data(), sig.size()), public_), k_mismatch);
}

TEST_F(Signature, NonCanonicalScalarIsRefused) {
  std::array<std::uint8_t, 64> sig = key_.sign(manifest_);
  // S + L: the same point equation, but S is not reduced.
  static constexpr std::array<std::uint8_t, 32> order = {
      0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7, 0xa2, 0xde, 0xf9, 0xde, 0x14,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0x10};
  unsigned carry = 0;
  // S is the second half of the signature, little-endian, so the addition runs upwards from byte
  // 32. For example 0xff + 0xed = 0x1ec stores 0xec and carries 1.
  for (std::size_t i = 0; i < 32; ++i) {
    const unsigned sum = sig[32 + i] + order[i] + carry;
    sig[32 + i] = static_cast<std::uint8_t>(sum);
    carry = sum >> 8;
  }
  // S is below L and L is below 2^253, so the sum fits in 32 bytes.
  ASSERT_EQ(carry, 0u);
  EXPECT_EQ(verify_text(manifest_, test::hex_text(sig.data(), sig.size()), public_), k_mismatch);
}

TEST_F(Signature, AKeyOffTheCurveIsAReleaseKeyError) {
  ReleaseKey off_curve{};
  off_curve[0] = 2;  // no point has y = 2
  const std::string error = verify_text(manifest_, key_.signature_text(manifest_), off_curve);
  EXPECT_TRUE(error.starts_with("release key: ")) << error;

  ReleaseKey beyond_field{};
  beyond_field.fill(0xff);
  // The top bit of the last byte is the sign of x, so 0x7f leaves it clear. The y that remains is
  // 18 above p = 2^255 - 19.
  beyond_field[31] = 0x7f;  // y = 2^255 - 1, not below p
  EXPECT_TRUE(verify_text(manifest_, key_.signature_text(manifest_), beyond_field).starts_with("release key: "));
}

TEST(ReleaseKeyWords, ReadStraightAcrossTheFourConstants) {
  // Each word gives its most significant byte first: 0x0011223344556677 becomes key bytes 00, 11,
  // up to 77.
  const ReleaseKey key = release_key_from_words(
      {0x0011223344556677ULL, 0x8899aabbccddeeffULL, 0x0102030405060708ULL, 0xf0e0d0c0b0a09080ULL});
  EXPECT_EQ(test::hex_text(key.data(), key.size()), "00112233445566778899aabbccddeeff0102030405060708f0e0d0c0b0a09080");
}

}  // namespace
}  // namespace kavra::update
