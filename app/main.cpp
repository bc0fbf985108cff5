#include "app/shell/auto_login_secret.hpp"
#include "app/shell/boot.hpp"

#ifdef KAVRA_TEST_SERVER_KEY
#include "app/shell/server_key.hpp"
#endif

int main(int argc, char** argv) {
  kavra::app::set_allocator_settings();
  // Before any other work, so that the password spends no time in the environment block.
  kavra::app::seize_auto_login_password();
#ifdef KAVRA_TEST_SERVER_KEY
  // Only the test variant of the program is built with this: it talks to the tests' fake servers.
  kavra::app::install_server_rsa_modulus(KAVRA_TEST_SERVER_KEY);
#endif
  return kavra::app::run_client(argc, argv);
}
