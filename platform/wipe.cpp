#include "platform/wipe.hpp"

#include <openssl/crypto.h>

namespace kavra::platform {

void wipe(std::span<std::uint8_t> bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

void wipe(std::string& text) {
  // Growing to the capacity never reallocates, and makes every byte of the buffer part of the text.
  text.resize(text.capacity());
  OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

}  // namespace kavra::platform
