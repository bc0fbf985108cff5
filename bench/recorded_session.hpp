#pragma once
// The map descriptions of the description bar: what the tests' fake game server sends a player who
// logs in and walks round its map, made by the server's own writers (its login burst and its
// answers to steps). Its map is a town of 140 x 140 tiles on floor 7 with roofs and towers above,
// the grounds and items of 300 item types (stackables with their counts, always-on-top borders) and
// a named creature on about every twelfth tile, written in full with its name whenever it comes
// into view. Every message is sealed under a session key as the server seals its frames, so that
// reading one is what the session thread does with a frame: decipher it in the receive buffer,
// then dispatch it into the session model.

#include <cstdint>
#include <vector>

#include "net/session_model.hpp"
#include "net/wire.hpp"

namespace kavra::bench {

struct RecordedSession {
  net::SessionInputs inputs;            // the item types and items.kvx the map's items are read with
  net::SessionKey key;                  // the session key the frames are sealed under
  core::Position first{};               // where the player stands after the login
  net::Bytes login;                     // the login burst's frame (self information and the full map)
  std::vector<net::Bytes> frames;       // one round of the walk: whole frames (outer length first)
  std::uint32_t full_descriptions = 0;  // of the frames, full-map descriptions; the rest are steps
  std::uint32_t item_types = 0;         // distinct item types on the map
  std::uint32_t creature_names = 0;     // distinct creature names on the map
};

// Made on first use.
const RecordedSession& recorded_session();

}  // namespace kavra::bench
