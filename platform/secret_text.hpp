#pragma once
// A secret text (a password) that leaves no copy of itself behind: whatever it lets go of is wiped
// (platform/wipe.hpp), when it is destroyed, assigned over, cleared or moved from. A moved
// std::string leaves a short text's bytes in the string it was moved from, less the first one, and a
// cleared one keeps them all; a record that holds a password in a SecretText is wiped wherever it is
// copied, moved or dropped on its way between threads.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavra::platform {

class SecretText {
 public:
  SecretText() = default;
  SecretText(const char* text) : text_(text) {}
  SecretText(std::string_view text) : text_(text) {}
  SecretText(const std::string& text) : text_(text) {}
  // Takes the string's text and wipes what the string is left with.
  SecretText(std::string&& text);
  SecretText(const SecretText& other) : text_(other.text_) {}
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(const SecretText& other);
  SecretText& operator=(SecretText&& other) noexcept;
  ~SecretText();

  std::string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  // Wipes the text and leaves it empty.
  void clear();

  friend bool operator==(const SecretText& a, const SecretText& b) { return a.text_ == b.text_; }
  friend bool operator==(const SecretText& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

}  // namespace kavra::platform
