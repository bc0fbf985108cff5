/*
 * Checks unpadded RSA on 128-byte big-endian blocks, using a test key pair whose private half
 * reverses the encryption, and the built-in modulus.
 */
#include "net/rsa.hpp"

#include <gtest/gtest.h>

#include "tests/support/test_rsa.hpp"

namespace kavra::net {
namespace {

RsaBlock encrypt(const RsaBlock& plain) {
  auto block = rsa_encrypt_block(plain, test::test_rsa_modulus());
  EXPECT_TRUE(block.has_value());
  // EXPECT_TRUE does not stop the test, so a failed encryption falls back to a zero block instead
  // of reading an empty optional.
  return block.value_or(RsaBlock{});
}

TEST(Rsa, ZeroGivesZeroAndOneGivesOne) {
  EXPECT_EQ(encrypt(RsaBlock{}), RsaBlock{});
  RsaBlock one{};
  one[127] = 1;
  EXPECT_EQ(encrypt(one), one);
}

TEST(Rsa, PrivateKeyGivesThePlaintextBack) {
  RsaBlock plain{};
  // Starting at 1 leaves the top byte zero, which keeps the number below a full 1024-bit modulus;
  // a larger one would decrypt to its remainder.
  for (std::size_t i = 1; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
  const RsaBlock c = encrypt(plain);
  EXPECT_NE(c, plain);
  EXPECT_EQ(test::test_rsa_decrypt(c), plain);
}

TEST(Rsa, EqualInputsGiveEqualBlocks) {
  RsaBlock plain{};
  plain[5] = 42;
  EXPECT_EQ(encrypt(plain), encrypt(plain));
}

TEST(Rsa, BuiltInModulusIsA1024BitDecimalNumber) {
  const auto n = built_in_rsa_modulus();
  EXPECT_EQ(n.size(), 309u);
  EXPECT_EQ(n.find_first_not_of("0123456789"), std::string_view::npos);
  RsaBlock one{};
  one[127] = 1;
  // One raised to any power is one, so this needs no private key.
  EXPECT_EQ(rsa_encrypt_block(one), one);
}

TEST(Rsa, RefusesAModulusThatIsNotANumber) {
  EXPECT_FALSE(rsa_encrypt_block(RsaBlock{}, "12a4").has_value());
  EXPECT_FALSE(rsa_encrypt_block(RsaBlock{}, "").has_value());
  EXPECT_FALSE(rsa_encrypt_block(RsaBlock{}, "0").has_value());
}

}  // namespace
}  // namespace kavra::net
