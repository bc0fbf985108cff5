/*
 * Wraps an Ed25519 key that is generated or read from PEM, signs messages with it and gives
 * signatures as raw bytes or hex text. The Key struct owns the OpenSSL object, so a TestReleaseKey
 * can be moved but not copied. signature_text builds on sign and hex_text.
 */
#include "tests/support/test_release_key.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cctype>
#include <stdexcept>

namespace kavra::test {

struct TestReleaseKey::Key {
  EVP_PKEY* pkey = nullptr;
  // Freeing null is harmless, so a failed generate or load can simply throw.
  ~Key() { EVP_PKEY_free(pkey); }
};

TestReleaseKey::TestReleaseKey(std::unique_ptr<Key> key) : key_(std::move(key)) {}
TestReleaseKey::TestReleaseKey(TestReleaseKey&&) noexcept = default;
TestReleaseKey& TestReleaseKey::operator=(TestReleaseKey&&) noexcept = default;
TestReleaseKey::~TestReleaseKey() = default;

TestReleaseKey TestReleaseKey::generate() {
  auto key = std::make_unique<Key>();
  key->pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
  if (key->pkey == nullptr) throw std::runtime_error("test release key: generation failed");
  return TestReleaseKey(std::move(key));
}

TestReleaseKey TestReleaseKey::load(const std::string& private_pem) {
  auto key = std::make_unique<Key>();
  BIO* bio = BIO_new_mem_buf(private_pem.data(), static_cast<int>(private_pem.size()));
  key->pkey = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (key->pkey == nullptr) throw std::runtime_error("test release key: unreadable");
  return TestReleaseKey(std::move(key));
}

std::array<std::uint8_t, 32> TestReleaseKey::public_key() const {
  std::array<std::uint8_t, 32> out{};
  // Holds the buffer's size on the way in and the bytes written on the way out; a raw Ed25519
  // public key fills all 32.
  std::size_t length = out.size();
  EVP_PKEY_get_raw_public_key(key_->pkey, out.data(), &length);
  return out;
}

std::string TestReleaseKey::private_pem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  // No cipher or password is given, so the PEM is unencrypted and load can read it without a
  // prompt.
  PEM_write_bio_PrivateKey(bio, key_->pkey, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return pem;
}

std::array<std::uint8_t, 64> TestReleaseKey::sign(std::string_view message) const {
  std::array<std::uint8_t, 64> out{};
  std::size_t length = out.size();
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest stays null because Ed25519 does its own hashing. It also takes the message in one
  // call, hence EVP_DigestSign without update steps. Signing is deterministic: the same key and
  // message give the same 64 bytes.
  EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_->pkey);
  EVP_DigestSign(ctx, out.data(), &length, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  EVP_MD_CTX_free(ctx);
  return out;
}

std::string TestReleaseKey::signature_text(std::string_view message, bool upper_case) const {
  const std::array<std::uint8_t, 64> sig = sign(message);
  std::string text = hex_text(sig.data(), sig.size());
  if (upper_case) {
    // toupper is undefined for negative values, so the character goes through unsigned char first;
    // digits stay as they are.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string hex_text(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    // The high four bits come first: 0x2f gives 2 and then 15, written "2f".
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

}  // namespace kavra::test
