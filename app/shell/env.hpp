#pragma once
// The two ways the client reads an environment variable.

#include <filesystem>
#include <optional>
#include <string>

namespace kavra::app {

// A path read: the value of a set variable whatever it holds, the empty value included.
std::optional<std::filesystem::path> env_path(const char* name);

// A text read: the value only when it is valid UTF-8; anything else counts as unset.
// The value is not trimmed.
std::optional<std::string> env_text(const char* name);

}  // namespace kavra::app
