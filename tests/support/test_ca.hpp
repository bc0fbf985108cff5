#pragma once
// A certificate authority made at test time (OpenSSL, P-256 keys) and the server
// certificates it issues, all as PEM text. Nothing of it is ever committed.

#include <memory>
#include <string>
#include <vector>

namespace kavra::test {

struct TestCertificate {
  std::string cert_pem;
  std::string key_pem;
};

class TestCa {
 public:
  // A fresh self-signed root.
  static TestCa generate(const std::string& common_name = "Kavra Test Root");
  // A root read back from PEM (as written by cert_pem() and key_pem()).
  static TestCa load(const std::string& cert_pem, const std::string& key_pem);

  TestCa(TestCa&&) noexcept;
  TestCa& operator=(TestCa&&) noexcept;
  ~TestCa();

  std::string cert_pem() const;
  std::string key_pem() const;
  // A server certificate for the given DNS names and IP addresses (subject alternative names).
  TestCertificate issue_server(const std::vector<std::string>& dns_names,
                               const std::vector<std::string>& ip_addresses) const;

 private:
  struct Keys;
  explicit TestCa(std::unique_ptr<Keys> keys);
  std::unique_ptr<Keys> keys_;
};

}  // namespace kavra::test
