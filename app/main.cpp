#include "app/shell/auto_login_secret.hpp"
#include "app/shell/boot.hpp"

int main(int argc, char** argv) {
  // Before any other work, so that the password spends no time in the environment block.
  kavra::app::seize_auto_login_password();
  return kavra::app::run_client(argc, argv);
}
