#pragma once
// Wiping secrets (passwords, the plaintext of a sealed login block) from memory once they are
// used, in a way the optimiser may not drop.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kavra::platform {

// Overwrites the bytes with zeros.
void wipe(std::span<std::uint8_t> bytes);

// Overwrites the whole buffer of `text` (its capacity, so bytes an earlier, longer value or a
// moved-out value left behind go too) and leaves it empty.
void wipe(std::string& text);

// Wipes a text when the scope that holds the secret ends, on every path out of it.
class WipeOnExit {
 public:
  explicit WipeOnExit(std::string& text) : text_(text) {}
  ~WipeOnExit() { wipe(text_); }
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;

 private:
  std::string& text_;
};

}  // namespace kavra::platform
