#pragma once
// Protection of small secrets (the remembered password) for the current user.
//
// The bytes are sealed with AES-256-GCM under a random 32-byte key kept in the
// file "protection.key" (mode 0600, owned by the user) in the given folder. A
// protected blob is: "KVP1", a 12-byte nonce, the ciphertext, a 16-byte tag.
// Unprotecting fails when the key file is missing, belongs to someone else, is
// readable by others, or when any byte of the blob was changed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace kavra::platform {

// Seals the bytes; creates the key (and the folder) on first use.
std::expected<std::vector<std::uint8_t>, std::string> protect_data(std::span<const std::uint8_t> plain,
                                                                   const std::filesystem::path& key_dir);

// Opens bytes sealed by protect_data under the key in the same folder.
std::expected<std::vector<std::uint8_t>, std::string> unprotect_data(std::span<const std::uint8_t> sealed,
                                                                     const std::filesystem::path& key_dir);

// The key file's name inside the folder.
inline constexpr const char* k_protection_key_file = "protection.key";

}  // namespace kavra::platform
