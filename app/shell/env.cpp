/*
 * Copies what getenv returns into owned objects, which later environment changes cannot alter.
 */
#include "app/shell/env.hpp"

#include <cstdlib>

#include "core/text.hpp"

namespace kavra::app {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // An empty value still gives an engaged optional, so callers' fallbacks are skipped.
  return std::filesystem::path(value);
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !core::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

}  // namespace kavra::app
