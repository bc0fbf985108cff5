/*
 * Passes each string that gives up a secret to wipe: a move wipes its source afterwards, an
 * assignment its target beforehand.
 */
#include "platform/secret_text.hpp"

#include <utility>

#include "platform/wipe.hpp"

namespace kavra::platform {

SecretText::SecretText(std::string&& text) : text_(std::move(text)) { wipe(text); }

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }

SecretText& SecretText::operator=(const SecretText& other) {
  // Without this check, assigning an object to itself would wipe the text before copying it.
  if (this != &other) {
    wipe(text_);
    text_ = other.text_;
  }
  return *this;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe(text_);
    text_ = std::move(other.text_);
    wipe(other.text_);
  }
  return *this;
}

SecretText::~SecretText() { wipe(text_); }

void SecretText::clear() { wipe(text_); }

}  // namespace kavra::platform
