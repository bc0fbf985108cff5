// Feeds hostile bodies to the readers of the window-family messages (cyclopedia, market, store,
// coins, guild, forge, lootbox, hints). The first input byte is the opcode; the rest is the body.
// A byte that is no family opcode picks one family reader by its value, so that every input costs one
// read.

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>

#include "core/log.hpp"
#include "net/cyclopedia_family.hpp"
#include "net/wire.hpp"

using namespace kavra;
using namespace kavra::net;

namespace {

// Readers warn about unknown kinds and states; writing those out would only slow the search.
class QuietSink final : public log::Sink {
 public:
  bool enabled(log::Level, std::string_view) const override { return false; }
  void write(log::Level, std::string_view, std::string_view) override {}
};

constexpr std::uint8_t kFamilyOpcodes[] = {0xDB, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
                                           0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF1, 0xF2};

void run(FamilyReader read, std::span<const std::uint8_t> body) {
  MessageReader reader(body);
  auto event = read(reader);
  if (reader.pos() > body.size()) std::abort();
  if (event && event->generation != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto previous = log::set_sink(std::make_shared<QuietSink>());
  (void)previous;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> body(data + 1, size - 1);
  FamilyReader read = family_reader(data[0]);
  if (!read) read = family_reader(kFamilyOpcodes[data[0] % std::size(kFamilyOpcodes)]);
  run(read, body);
  return 0;
}
