/*
 * Raises one block to the public exponent with OpenSSL's big numbers, held in owning pointers so
 * that each return path frees them. The overload that takes a modulus checks its text and reports
 * failures as strings; the other passes the built-in modulus and treats a failure as fatal.
 */
#include "net/rsa.hpp"

#include <openssl/bn.h>

#include <memory>

#include "core/fatal.hpp"

#ifndef KAVRA_RSA_MODULUS
#error "KAVRA_RSA_MODULUS is set by the build (cmake/Settings.cmake)"
#endif

namespace kavra::net {

namespace {

// Cleared as well as freed: one of the numbers is the plaintext block with the password.
struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
struct CtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

constexpr unsigned long kPublicExponent = 65537;

}  // namespace

std::string_view built_in_rsa_modulus() { return KAVRA_RSA_MODULUS; }

std::expected<RsaBlock, std::string> rsa_encrypt_block(const RsaBlock& plaintext, std::string_view modulus_decimal) {
  // `BN_dec2bn` alone would accept a minus sign and stop quietly at the first non-digit, reading
  // "12x" as 12. A 128-byte modulus has at most 309 digits, so the limit of 1000 leaves ample
  // room.
  if (modulus_decimal.empty() || modulus_decimal.size() > 1000 ||
      modulus_decimal.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::unexpected(std::string("RSA modulus is not a decimal number"));
  }
  // BN_dec2bn wants a terminated string.
  const std::string text(modulus_decimal);
  BIGNUM* raw_n = nullptr;
  if (BN_dec2bn(&raw_n, text.c_str()) == 0) return std::unexpected(std::string("RSA modulus is not a decimal number"));
  Bn n(raw_n);
  // Text such as "000" passes the digit check, but there is no remainder modulo zero.
  if (BN_is_zero(n.get())) return std::unexpected(std::string("RSA modulus is zero"));

  Bn m(BN_bin2bn(plaintext.data(), static_cast<int>(plaintext.size()), nullptr));
  Bn e(BN_new());
  Bn c(BN_new());
  std::unique_ptr<BN_CTX, CtxFree> ctx(BN_CTX_new());
  // The null checks come first, so no failed allocation reaches the arithmetic.
  if (!m || !e || !c || !ctx || BN_set_word(e.get(), kPublicExponent) != 1 ||
      BN_mod_exp(c.get(), m.get(), e.get(), n.get(), ctx.get()) != 1) {
    return std::unexpected(std::string("RSA arithmetic failed"));
  }
  RsaBlock out{};
  // Pads on the left, so a 127-byte result gets one leading zero, and returns -1 when the number
  // needs more than 128 bytes.
  if (BN_bn2binpad(c.get(), out.data(), static_cast<int>(out.size())) < 0) {
    return std::unexpected(std::string("RSA result is longer than 128 bytes"));
  }
  return out;
}

RsaBlock rsa_encrypt_block(const RsaBlock& plaintext) {
  auto block = rsa_encrypt_block(plaintext, built_in_rsa_modulus());
  // The build checks the built-in modulus, so only a broken build gets here.
  if (!block) core::fatal("the built-in RSA modulus cannot be used: " + block.error());
  return *block;
}

}  // namespace kavra::net
