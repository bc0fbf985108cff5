#include <cstdio>

#include "core/version.hpp"

int main(int argc, char** argv) {
  std::printf("Pelmora Zoruvi %s\n", kavra::core::k_version);
  return 0;
}
