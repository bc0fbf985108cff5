#pragma once
// Field readers shared by the window-family message readers (cyclopedia, market, store, guild,
// forge, lootbox, hints). Each reads one field into its destination and says whether it was there,
// so a record reads as one chain of `&&`; the first missing field stops the chain and the caller
// drops everything it gathered.
//
// Internal to net/: the public readers are in cyclopedia_reader.hpp, market_reader.hpp,
// guild_reader.hpp, hint_reader.hpp and cyclopedia_family.hpp.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net::family {

inline bool field(MessageReader& r, std::uint8_t& out) {
  auto v = r.read_u8();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, std::uint16_t& out) {
  auto v = r.read_u16();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, std::int16_t& out) {
  auto v = r.read_i16();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, std::uint32_t& out) {
  auto v = r.read_u32();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, std::uint64_t& out) {
  auto v = r.read_u64();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, bool& out) {
  auto v = r.read_bool();
  if (v) out = *v;
  return v.has_value();
}
inline bool field(MessageReader& r, std::string& out) {
  auto v = r.read_string();
  if (v) out = std::move(*v);
  return v.has_value();
}

// A list: a count of type Count, then that many entries read by `entry(reader, T&)`.
//
// Room is reserved from the count, but never for more entries than the rest of the message could
// hold at `min_entry_bytes` each: a hostile count then costs no more memory than the message's own
// length, and the entries that are really there still fit without growing the list.
template <class Count, class T, class ReadEntry>
bool list(MessageReader& r, std::vector<T>& out, std::size_t min_entry_bytes, ReadEntry&& entry) {
  Count count{};
  if (!field(r, count)) return false;
  out.clear();
  out.reserve(std::min<std::size_t>(count, r.remaining() / std::max<std::size_t>(min_entry_bytes, 1)));
  for (std::size_t i = 0; i < count; ++i) {
    T value{};
    if (!entry(r, value)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

// A list of wire strings (each at least its two length bytes).
template <class Count>
bool string_list(MessageReader& r, std::vector<std::string>& out) {
  return list<Count>(r, out, 2, [](MessageReader& rr, std::string& s) { return field(rr, s); });
}

// Wraps a finished payload in the event the dispatcher sends; the dispatcher stamps the session's
// generation on it.
template <class Payload>
NetEvent event_of(Payload&& payload) {
  NetEvent event{NetEventPayload{std::forward<Payload>(payload)}};
  event.source = EventSource::Session;
  return event;
}

}  // namespace kavra::net::family
