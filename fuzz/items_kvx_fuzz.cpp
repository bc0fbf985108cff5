// Item-type file reader, and its queries on whatever it accepted.

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/items_kvx.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto table = kavra::assets::parse_items_kvx(std::span<const std::uint8_t>(data, size));
  // A rejected input still has its error text built, so that formatting runs on hostile bytes too.
  if (!table) {
    (void)table.error().display_text();
    return 0;
  }
  // Looks up ids taken from the table itself; results go unchecked, so only a crash or sanitizer
  // report fails the run.
  for (const auto& [server_id, entry] : table->by_server_id) {
    (void)table->client_id_of(server_id);
    (void)table->top_order_of(entry.client_id);
  }
  return 0;
}
