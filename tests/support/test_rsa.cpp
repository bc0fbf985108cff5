// A key pair that exists only for tests: the fake servers hold its private half and the client
// under test is given its public modulus. It protects nothing.

#include "tests/support/test_rsa.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <stdexcept>

namespace kavra::test {

namespace {

constexpr const char* kTestKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdwIBADANBgkqhkiG9w0BAQEFAASCAmEwggJdAgEAAoGBANCtYEMDlRuV+z7R\n"
    "EbuJ2+zyr7zAfc6bkOv86+AcEdk+30pkyFzJ+DvyA4Mc1WIuU8P7yzEOmCA44EoF\n"
    "uGv+ljQ5IckVF7KVRL/3oD7dFDpMXPyp/xrMGefK4VkuvsCvyGEYfnRn/OHDLQ/p\n"
    "6yDFhTujDMJlbTwo0k2m8c+UG+XPAgMBAAECgYBKI47zwC4Vou+knbrjGlOcl4yA\n"
    "TxNjeDnA3hcfhFmDCadjUvMspEUhZxaAWpolS7hPBQJn53t81zg4lFe1ZroOJ42U\n"
    "Iltlo3outC3ufas6750NojpvTsHtuEbWN0GMASwGWAy+c2Vip8neto9KRtrTqUzB\n"
    "ftNu0Zz1QsjnxqA7oQJBAOqIcbAnyNpqOSqEiouQitz6oJcbM3w1fSR2x5SeS2rA\n"
    "u6Nu2KkfYjYaw+ohRcJWWSrXu8Y3tGprSXPKuxRHSwUCQQDjxxUpvzqH+ORRY5/I\n"
    "5cuM2Z297DLauCs1YomH7BZr82ChOcGnVqMSrEhjYNM/pEe1Bmv0E+mVuX0k4Ta4\n"
    "TI3DAkEAj3BXp9cNPpgM0nYxjd4fL7uREBmwyVylZvHGapzNn0K0/+XBWN464MBJ\n"
    "5h3nXk4VRuCelUJoc1WenNT2yhY4SQJAFQ7z0u8+DxIgsbGfNSihn/0Ci2uJ7BS4\n"
    "0e+xPWLDU+mlVmKLl9f3raNF8gIipbCffIoCcwdgQhprCnzT3UgelwJBAMh7pUKo\n"
    "JUgMHhWvoPYvq4iHyh/hTjGw4M+keuoWoTiIui1uD8JRctdBcirAuw071NJxW3mG\n"
    "7V4yQ+etNEDT+XE=\n"
    "-----END PRIVATE KEY-----\n";

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};

EVP_PKEY* test_key() {
  static EVP_PKEY* key = [] {
    BIO* bio = BIO_new_mem_buf(kTestKeyPem, -1);
    EVP_PKEY* k = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!k) throw std::runtime_error("the test RSA key does not load");
    return k;
  }();
  return key;
}

}  // namespace

std::string test_rsa_modulus() {
  BIGNUM* n = nullptr;
  if (EVP_PKEY_get_bn_param(test_key(), "n", &n) != 1) throw std::runtime_error("test RSA key has no modulus");
  char* dec = BN_bn2dec(n);
  std::string out(dec);
  OPENSSL_free(dec);
  BN_free(n);
  return out;
}

std::array<std::uint8_t, 128> test_rsa_decrypt(std::span<const std::uint8_t> block) {
  if (block.size() != 128) throw std::invalid_argument("an RSA block is 128 bytes");
  std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(test_key(), nullptr));
  if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) {
    throw std::runtime_error("cannot set up raw RSA decryption");
  }
  std::array<std::uint8_t, 128> out{};
  std::size_t len = out.size();
  if (EVP_PKEY_decrypt(ctx.get(), out.data(), &len, block.data(), block.size()) != 1 || len != out.size()) {
    throw std::runtime_error("raw RSA decryption failed");
  }
  return out;
}

}  // namespace kavra::test
