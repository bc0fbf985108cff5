#pragma once
// The bytes of the client messages a recording network client was asked to send.

#include <cstdint>
#include <vector>

#include "net/encode.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {

inline std::vector<std::vector<std::uint8_t>> sent_messages(test::RecordingNetClient& net) {
  std::vector<std::vector<std::uint8_t>> messages;
  for (const net::ClientCommand& command : net.take_sent()) {
    const auto encoded = net::encode_command(command, 0);
    if (encoded && *encoded) messages.emplace_back((*encoded)->begin(), (*encoded)->end());
  }
  return messages;
}

using Messages = std::vector<std::vector<std::uint8_t>>;

}  // namespace kavra::app
