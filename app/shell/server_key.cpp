/*
 * Keeps one process-wide modulus string, filled from the built-in key on first use, which getter
 * and installer share.
 */
#include "app/shell/server_key.hpp"

#include "net/rsa.hpp"

namespace kavra::app {

namespace {

std::string& trusted_modulus() {
  static std::string modulus{net::built_in_rsa_modulus()};
  return modulus;
}

}  // namespace

const std::string& server_rsa_modulus() { return trusted_modulus(); }

void install_server_rsa_modulus(std::string modulus) { trusted_modulus() = std::move(modulus); }

}  // namespace kavra::app
