#include "app/shell/boot.hpp"

int main(int argc, char** argv) { return kavra::app::run_client(argc, argv); }
