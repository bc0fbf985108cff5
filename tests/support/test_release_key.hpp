#pragma once
// An Ed25519 key pair made at test time that signs update manifests in tests.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kavra::test {

class TestReleaseKey {
 public:
  static TestReleaseKey generate();
  static TestReleaseKey load(const std::string& private_pem);

  TestReleaseKey(TestReleaseKey&&) noexcept;
  TestReleaseKey& operator=(TestReleaseKey&&) noexcept;
  ~TestReleaseKey();

  std::array<std::uint8_t, 32> public_key() const;
  std::string private_pem() const;
  std::array<std::uint8_t, 64> sign(std::string_view message) const;
  // The signature file's text: 128 hex digits, lower case unless asked otherwise.
  std::string signature_text(std::string_view message, bool upper_case = false) const;

 private:
  struct Key;
  explicit TestReleaseKey(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

// Lower-case hex of any bytes.
std::string hex_text(const std::uint8_t* bytes, std::size_t size);

}  // namespace kavra::test
