/*
 * Keeps sprite ids in one shared pool and points thing types at the stored runs.
 */
#include "tests/support/sprite_ids.hpp"

namespace kavra::test {
namespace {

assets::SpriteIdPool& pool() {
  static assets::SpriteIdPool ids;
  return ids;
}

}  // namespace

void set_sprite_ids(assets::ThingType& type, std::span<const std::uint16_t> ids) {
  type.set_sprite_ids(pool().store(ids));
}

void set_sprite_ids(assets::ThingType& type, std::initializer_list<std::uint16_t> ids) {
  type.set_sprite_ids(pool().store(ids));
}

void set_sprite_id(assets::ThingType& type, std::size_t index, std::uint16_t id) {
  // Works on a copy and stores it as a new run; at() throws on a bad index before the type is
  // touched.
  std::vector<std::uint16_t> ids = sprite_id_list(type);
  ids.at(index) = id;
  set_sprite_ids(type, ids);
}

std::vector<std::uint16_t> sprite_id_list(const assets::ThingType& type) {
  return {type.sprite_ids().begin(), type.sprite_ids().end()};
}

}  // namespace kavra::test
