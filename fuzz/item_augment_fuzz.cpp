// The item augment's pairing: the client's own items.kvx, a second items.kvx and its Kavra.dat, all
// from the input (a u16 length of the own table, a u16 length of the second, then the Kavra.dat),
// paired through their server ids as the start-up does. Every value the augment keeps is for a
// client id of the own table.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unordered_set>

#include "app/shell/item_augment_loading.hpp"
#include "assets/items_kvx.hpp"

namespace fs = std::filesystem;

namespace {

fs::path item_augment_work_folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path own = base / ("kavra-augment-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(own);
    ::setenv("KAVRA_AUGMENT_ITEMS_KVX", (own / "items.kvx").c_str(), 1);
    ::setenv("KAVRA_AUGMENT_ASSETS_DIR", own.c_str(), 1);
    return own;
  }();
  return folder;
}

void write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::size_t take_length(std::span<const std::uint8_t>& input) {
  if (input.size() < 2) return 0;
  const std::size_t length = input[0] | std::size_t{input[1]} << 8;
  input = input.subspan(2);
  return std::min(length, input.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = item_augment_work_folder();
  std::span<const std::uint8_t> input(data, size);
  const std::size_t own_length = take_length(input);
  const std::span<const std::uint8_t> own_bytes = input.first(own_length);
  input = input.subspan(own_length);
  const std::size_t second_length = take_length(input);
  write_file(folder / "items.kvx", input.first(second_length));
  write_file(folder / "Kavra.dat", input.subspan(second_length));

  const auto own = kavra::assets::parse_items_kvx(own_bytes);
  if (!own) return 0;
  const kavra::app::ItemAugment augment = kavra::app::load_item_augment(*own);
  std::unordered_set<std::uint16_t> own_clients;
  for (const auto& [server_id, entry] : own->by_server_id) own_clients.insert(entry.client_id);
  for (const auto& [client, value] : augment.elevation) {
    if (!own_clients.contains(client)) __builtin_trap();
  }
  for (const std::uint16_t client : augment.on_bottom) {
    if (!own_clients.contains(client)) __builtin_trap();
  }
  return 0;
}
