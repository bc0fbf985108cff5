#pragma once
// File steps of the updater: private folders, files made exclusively (never through a
// link someone planted), and whole-tree removal that ignores errors.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kavra::update {

// The text of an errno value ("No such file or directory").
std::string errno_text(int error);

// A new folder only this user can enter (0700), made exclusively under `parent` with a
// random suffix after `prefix`.
std::expected<std::filesystem::path, std::string> make_private_dir(const std::filesystem::path& parent,
                                                                   std::string_view prefix);

// Removes a file or a whole tree; links are removed, never followed. Errors are ignored.
void remove_tree(const std::filesystem::path& path);

// A file this process created; it did not exist before, and its last path part was no link.
class NewFile {
 public:
  static std::expected<NewFile, std::string> create(const std::filesystem::path& path, unsigned mode);
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  ~NewFile();

  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
  std::expected<void, std::string> close();

 private:
  explicit NewFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace kavra::update
