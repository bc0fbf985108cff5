#pragma once
// Shared by the asset-loading tests: files in a folder, and the text of a fatal error raised
// by a call (run on its own thread, which the fatal error ends).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/fatal.hpp"

namespace kavra::app::testing {

inline void write_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The text `body` ended with through core::fatal, or nothing when it returned.
inline std::optional<std::string> fatal_text_of(const std::function<void()>& body) {
  std::mutex mutex;
  std::optional<std::string> seen;
  core::FatalHook previous = core::replace_fatal_hook([&](const std::string& text) {
    std::lock_guard lock(mutex);
    seen = text;
  });
  std::thread worker([&] { core::run_thread_body(body); });
  worker.join();
  core::replace_fatal_hook(std::move(previous));
  return seen;
}

}  // namespace kavra::app::testing
