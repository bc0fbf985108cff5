#pragma once
// The public RSA key that the login and game servers are trusted with, as decimal text. The
// program uses the key of its build (cmake/Settings.cmake); a test variant of the program installs
// the tests' own key once, before start-up, so that it can talk to the fake servers. The shipped
// program never installs one.

#include <string>

namespace kavra::app {

// The key every login worker and game session seals its login block with.
const std::string& server_rsa_modulus();

// Replaces the trusted key for the rest of the process. Called on the main thread before any worker
// starts; never by the shipped program.
void install_server_rsa_modulus(std::string modulus);

}  // namespace kavra::app
