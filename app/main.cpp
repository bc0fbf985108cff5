#include "app/shell/auto_login_secret.hpp"
#include "app/shell/boot.hpp"

#ifdef KAVRA_TEST_SERVER_KEY
#include <cstdlib>

#include "app/shell/crash.hpp"
#include "app/shell/server_key.hpp"
#include "core/fatal.hpp"
#endif

int main(int argc, char** argv) {
  kavra::app::set_allocator_settings();
  // Before any other work, so that the password spends no time in the environment block.
  kavra::app::seize_auto_login_password();
#ifdef KAVRA_TEST_SERVER_KEY
  // Only the test variant of the program is built with this: it talks to the tests' fake servers.
  kavra::app::install_server_rsa_modulus(KAVRA_TEST_SERVER_KEY);
  // It can be told to fail a thread as it starts (the updater's is named "updater"), to show how
  // the program takes a worker's fatal error.
  if (const char* name = std::getenv("KAVRA_TEST_FAIL_THREAD")) kavra::core::fail_threads_named(name);
  // It can be told to hold its crash boxes until a file exists, to show how the program takes a stop
  // request between a failure and its box.
  if (const char* path = std::getenv("KAVRA_TEST_HOLD_CRASH_BOX")) kavra::app::hold_crash_boxes_until(path);
#endif
  return kavra::app::run_client(argc, argv);
}
