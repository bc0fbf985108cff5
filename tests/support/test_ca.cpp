/*
 * Makes a root certificate with OpenSSL, or reads one from PEM, and uses it to sign server
 * certificates. Both kinds start in new_cert, then get an issuer name and extensions, and are
 * signed last because the signature covers all of that. TestCa owns the root's key and certificate
 * through Keys; an issued certificate leaves only as PEM text, and its OpenSSL objects are freed
 * before issue_server returns.
 */
#include "tests/support/test_ca.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace kavra::test {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

EVP_PKEY* new_key() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "key generation");
  return key;
}

std::string key_to_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  // The data pointer belongs to the BIO, so the text is copied out before the BIO is freed.
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return pem;
}

std::string cert_to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio, &data);
  std::string pem(data, static_cast<std::size_t>(n));
  BIO_free(bio);
  return pem;
}

// The context names the issuer and the subject because values such as "hash" and "keyid:always"
// are computed from those certificates. For the root, both are the same certificate.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  // X509_add_ext stores its own copy, so this one is still ours to free.
  X509_EXTENSION_free(ext);
}

// Returns an unsigned certificate without an issuer name; the caller sets that, signs it and owns
// it.
X509* new_cert(EVP_PKEY* key, const std::string& common_name, long serial) {
  X509* cert = X509_new();
  // Versions count from zero, so 2 means X.509 v3, which extensions require.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
  // Validity begins an hour ago, so a slightly slow clock still accepts the certificate, and ends
  // seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  return cert;
}

}  // namespace

struct TestCa::Keys {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  // Both free functions accept null, so a half-filled Keys is released properly when a check
  // throws.
  ~Keys() {
    EVP_PKEY_free(key);
    X509_free(cert);
  }
};

TestCa::TestCa(std::unique_ptr<Keys> keys) : keys_(std::move(keys)) {}
TestCa::TestCa(TestCa&&) noexcept = default;
TestCa& TestCa::operator=(TestCa&&) noexcept = default;
// The destructor and moves are defined here, where Keys is complete, because unique_ptr needs the
// full type to delete it.
TestCa::~TestCa() = default;

TestCa TestCa::generate(const std::string& common_name) {
  auto keys = std::make_unique<Keys>();
  keys->key = new_key();
  keys->cert = new_cert(keys->key, common_name, 1);
  // Issuer and subject are the same name, which makes this a self-issued root.
  X509_set_issuer_name(keys->cert, X509_get_subject_name(keys->cert));
  add_extension(keys->cert, keys->cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(keys->cert, keys->cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  // Issued certificates copy this identifier into their authority key identifier.
  add_extension(keys->cert, keys->cert, NID_subject_key_identifier, "hash");
  // X509_sign returns the signature's size, or zero on failure.
  check(X509_sign(keys->cert, keys->key, EVP_sha256()) > 0, "signing the root");
  return TestCa(std::move(keys));
}

TestCa TestCa::load(const std::string& cert_pem, const std::string& key_pem) {
  auto keys = std::make_unique<Keys>();
  BIO* bio = BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size()));
  keys->cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
  keys->key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  check(keys->cert != nullptr && keys->key != nullptr, "reading the root");
  return TestCa(std::move(keys));
}

std::string TestCa::cert_pem() const { return cert_to_pem(keys_->cert); }
std::string TestCa::key_pem() const { return key_to_pem(keys_->key); }

// Needs at least one DNS name or address, since the first one becomes the common name.
TestCertificate TestCa::issue_server(const std::vector<std::string>& dns_names,
                                     const std::vector<std::string>& ip_addresses) const {
  // Shared by all TestCa objects in the process; the first certificate gets 101, clear of the
  // generated root's 1.
  static long serial = 100;
  EVP_PKEY* key = new_key();
  const std::string common_name = !dns_names.empty() ? dns_names.front() : ip_addresses.front();
  X509* cert = new_cert(key, common_name, ++serial);
  X509_set_issuer_name(cert, X509_get_subject_name(keys_->cert));
  std::string names;
  // Builds a comma-separated list: names a and b give "DNS:a,DNS:b", and addresses follow with the
  // prefix "IP:".
  for (const std::string& dns : dns_names) names += (names.empty() ? "" : ",") + ("DNS:" + dns);
  for (const std::string& ip : ip_addresses) names += (names.empty() ? "" : ",") + ("IP:" + ip);
  add_extension(cert, keys_->cert, NID_subject_alt_name, names);
  add_extension(cert, keys_->cert, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert, keys_->cert, NID_key_usage, "critical,digitalSignature");
  add_extension(cert, keys_->cert, NID_ext_key_usage, "serverAuth");
  add_extension(cert, keys_->cert, NID_authority_key_identifier, "keyid:always");
  // Signed with the root's key, not the certificate's own.
  check(X509_sign(cert, keys_->key, EVP_sha256()) > 0, "signing a server certificate");
  TestCertificate out{cert_to_pem(cert), key_to_pem(key)};
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

}  // namespace kavra::test
