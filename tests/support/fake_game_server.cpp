// [SECTION] Map descriptions
// [SECTION] Login message
// [SECTION] Server

#include "tests/support/fake_game_server.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/socket.hpp"
#include "tests/support/test_rsa.hpp"

namespace kavra::test {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------------
// [SECTION] Map descriptions
// ---------------------------------------------------------------------------------------------

FakeMap& FakeMap::put(FakePos at, FakeThing thing) {
  // The first thing put on a position creates its tile; an eleventh throws and leaves the tile as
  // it was.
  auto& things = tiles_[at];
  if (things.size() >= 10) throw std::invalid_argument("a described tile holds at most ten things");
  things.push_back(std::move(thing));
  return *this;
}

const std::vector<FakeThing>* FakeMap::tile(FakePos at) const {
  auto it = tiles_.find(at);
  return it == tiles_.end() ? nullptr : &it->second;
}

// The order matters as much as the positions, since describe_area() counts its skips along this
// list. From z = 7 the floors run 7 down to 0, floor 6 being shifted by +1; from z = 8 they run 6
// to 10, floor 10 being shifted by -2; from z = 15 only 13 to 15 remain.
std::vector<FakePos> FakeMap::area_positions(int base_x, int base_y, int z, int width, int height) {
  std::vector<FakePos> out;
  if (width <= 0 || height <= 0) return out;
  std::vector<int> floors;
  if (z <= 7) {
    for (int f = 7; f >= 0; --f) floors.push_back(f);
  } else {
    for (int f = z - 2; f <= std::min(z, 13) + 2; ++f) floors.push_back(f);
  }
  for (int f : floors) {
    const int shift = z - f;
    for (int i = 0; i < width; ++i) {
      for (int j = 0; j < height; ++j) out.push_back({base_x + shift + i, base_y + shift + j, f});
    }
  }
  return out;
}

void FakeMap::write_thing(WireBuilder& out, const FakeThing& thing) {
  if (auto* item = std::get_if<FakeItem>(&thing)) {
    out.u16(item->id);
    if (item->count) out.u8(*item->count);
    out.u8(item->attributes);
    return;
  }
  const auto& c = std::get<FakeCreature>(thing);
  out.u16(0x0061).u32(c.remove_id).u32(c.id).str(c.name).u8(c.health).u8(c.direction).u16(c.looktype);
  if (c.looktype != 0) {
    out.u8(c.head).u8(c.body).u8(c.legs).u8(c.feet);
  } else {
    out.u16(c.item_look);
  }
  out.u8(c.light_level).u8(c.light_colour).u16(c.speed).u8(c.skull).u8(c.shield).u8(c.flag);
}

ByteVec FakeMap::describe_area(int base_x, int base_y, int z, int width, int height) const {
  // Each described tile is followed by the number of positions after it that carry nothing.
  struct Entry {
    const std::vector<FakeThing>* things;
    int skip;
  };
  std::vector<Entry> entries;
  for (const FakePos& p : area_positions(base_x, base_y, z, width, height)) {
    const auto* things = tile(p);
    // A new entry starts at the first position even if it is empty, at each tile with things, and
    // when a skip count is full at 255. So 300 empty positions give two entries: the first covers
    // 256 (itself and 255 skipped), the second 44, written as FF FF 2B FF.
    if (entries.empty() || (things && !things->empty()) || entries.back().skip == 255) {
      entries.push_back({things, 0});
    } else {
      ++entries.back().skip;
    }
  }
  WireBuilder out;
  for (const auto& e : entries) {
    if (e.things) {
      for (const auto& t : *e.things) write_thing(out, t);
    }
    out.u8(static_cast<std::uint8_t>(e.skip)).u8(0xFF);
  }
  return out.take();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Login message
// ---------------------------------------------------------------------------------------------

std::optional<GameLoginSeen> read_game_login(std::span<const std::uint8_t> raw) {
  // The 7 bytes are the length, opcode, os and version. Anything shorter gives none; a message
  // whose size or stated length does not fit the 128-byte block (135 bytes, length 133) gives
  // these fields alone, with block_well_formed still false.
  if (raw.size() < 7) return std::nullopt;
  GameLoginSeen seen;
  seen.raw.assign(raw.begin(), raw.end());
  seen.length = std::uint16_t(raw[0] | raw[1] << 8);
  seen.opcode = raw[2];
  seen.os = std::uint16_t(raw[3] | raw[4] << 8);
  seen.version = std::uint16_t(raw[5] | raw[6] << 8);
  if (raw.size() != 7 + 128 || seen.length != raw.size() - 2) return seen;

  const auto plain = test_rsa_decrypt(raw.subspan(7, 128));
  std::size_t at = 0;
  // Block layout: a zero, 16 key bytes, a zero, the account in four bytes from offset 18, the two
  // strings, then zeros. A wrong byte only clears ok: the key and account are still filled in.
  bool ok = plain[at++] == 0;
  std::copy(plain.begin() + 1, plain.begin() + 17, seen.key.begin());
  at = 17;
  ok = ok && plain[at++] == 0;
  seen.account = plain[at] | plain[at + 1] << 8 | plain[at + 2] << 16 | std::uint32_t(plain[at + 3]) << 24;
  at += 4;
  auto str = [&](std::string& out) {
    if (at + 2 > plain.size()) return false;
    const std::size_t n = plain[at] | plain[at + 1] << 8;
    at += 2;
    if (at + n > plain.size()) return false;
    out.assign(reinterpret_cast<const char*>(plain.data() + at), n);
    at += n;
    return true;
  };
  ok = ok && str(seen.character) && str(seen.password);
  for (std::size_t i = at; ok && i < plain.size(); ++i) ok = plain[i] == 0;
  seen.block_well_formed = ok;
  return seen;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Server
// ---------------------------------------------------------------------------------------------

namespace {

std::optional<std::pair<int, int>> walk_delta(std::uint8_t opcode) {
  switch (opcode) {
    case 0x65:
      return std::pair{0, -1};
    case 0x66:
      return std::pair{1, 0};
    case 0x67:
      return std::pair{0, 1};
    case 0x68:
      return std::pair{-1, 0};
    case 0x6A:
      return std::pair{1, -1};
    case 0x6B:
      return std::pair{1, 1};
    case 0x6C:
      return std::pair{-1, 1};
    case 0x6D:
      return std::pair{-1, -1};
    default:
      return std::nullopt;
  }
}

// Path steps go round the compass from (1, 0) through (1, -1) to (1, 1), straight steps on odd
// numbers and diagonals on even ones. Other bytes give none, and answer_walk() passes over them.
std::optional<std::pair<int, int>> step_delta(std::uint8_t step) {
  switch (step) {
    case 1:
      return std::pair{1, 0};
    case 2:
      return std::pair{1, -1};
    case 3:
      return std::pair{0, -1};
    case 4:
      return std::pair{-1, -1};
    case 5:
      return std::pair{-1, 0};
    case 6:
      return std::pair{-1, 1};
    case 7:
      return std::pair{0, 1};
    case 8:
      return std::pair{1, 1};
    default:
      return std::nullopt;
  }
}

}  // namespace

struct FakeGameServer::Listener {
  platform::TcpListener socket;
};

FakeMap FakeGameServer::small_map() {
  FakeMap map;
  map.put({100, 100, 7}, FakeCreature{.id = 0x10000000, .name = "Player"});
  map.put({101, 100, 7}, FakeItem{.id = 1987});
  map.put({99, 102, 7}, FakeItem{.id = 2120});
  map.put({99, 102, 7}, FakeItem{.id = 2121});
  map.put({102, 101, 7}, FakeCreature{.id = 0x40000001, .name = "Rat", .direction = 1, .looktype = 21, .speed = 120});
  return map;
}

// Port 0 lets the system pick a free port, and port_ is set before the thread starts, so port()
// needs no lock. player_ reads options_, not the moved-from parameter; options_ is declared before
// it and so is ready.
FakeGameServer::FakeGameServer(Options options)
    : options_(std::move(options)), player_(options_.start), listener_(std::make_unique<Listener>()) {
  auto bound = platform::TcpListener::bind_loopback(0);
  if (!bound) throw std::runtime_error("fake game server cannot listen: " + bound.error());
  listener_->socket = std::move(*bound);
  port_ = listener_->socket.port();
  const auto deadline = std::chrono::steady_clock::now() + options_.lifetime;
  thread_ = std::thread([this, deadline] { run(deadline); });
}

// The thread uses the members, so it must be joined before they go. It looks at stop_ between its
// waits, so the join can last as long as a pending read or write, up to 5 seconds each.
FakeGameServer::~FakeGameServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

ByteVec FakeGameServer::default_burst() const {
  WireBuilder out;
  const FakePos p = options_.start;
  out.u8(0x0A).u32(options_.player_id).u8(0x32).u8(0x00).u8(0x00);
  out.u8(0x64).pos(p.x, p.y, p.z).raw(options_.map.describe_full(p));
  return out.take();
}

// The view spans x - 8 to x + 9 and y - 6 to y + 7. A diagonal is told as two moves, y first: the
// row still uses from.x, the column already uses to.y. From (100, 100) to (101, 101) the row is y
// = 108 with x 92 to 109, the column x = 110 with y 95 to 108.
ByteVec FakeGameServer::walk_answer(FakePos from, FakePos to) const {
  WireBuilder out;
  out.u8(0x6D).pos(from.x, from.y, from.z).u8(1).pos(to.x, to.y, to.z);
  if (from.y > to.y) out.u8(0x65).raw(options_.map.describe_area(from.x - 8, to.y - 6, to.z, 18, 1));
  if (from.y < to.y) out.u8(0x67).raw(options_.map.describe_area(from.x - 8, to.y + 7, to.z, 18, 1));
  if (from.x < to.x) out.u8(0x66).raw(options_.map.describe_area(to.x + 9, to.y - 6, to.z, 1, 14));
  if (from.x > to.x) out.u8(0x68).raw(options_.map.describe_area(to.x - 8, to.y - 6, to.z, 1, 14));
  return out.take();
}

// Only queues: the server's thread sends it on a later pass. Messages queued before a login wait
// for it and go out after the burst and the on_login messages.
void FakeGameServer::send(ByteVec payload) {
  std::lock_guard lock(mutex_);
  outgoing_.push_back({Outgoing::Kind::Frame, std::move(payload)});
}

void FakeGameServer::send_raw(ByteVec bytes) {
  std::lock_guard lock(mutex_);
  outgoing_.push_back({Outgoing::Kind::Raw, std::move(bytes)});
}

void FakeGameServer::close_connection() {
  std::lock_guard lock(mutex_);
  outgoing_.push_back({Outgoing::Kind::Close, {}});
}

// login_ is never cleared, so once one login was seen this returns true at once, for a later
// connection too.
bool FakeGameServer::wait_for_login(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return login_.has_value(); });
}

std::optional<GameLoginSeen> FakeGameServer::login() const {
  std::lock_guard lock(mutex_);
  return login_;
}

std::vector<ByteVec> FakeGameServer::client_messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

namespace {
// Only the bare one-byte forms count; a longer message with the same first byte stays a request.
bool is_housekeeping(const ByteVec& m) { return m.size() == 1 && (m[0] == 0x1E || m[0] == 0x1D); }
}  // namespace

std::vector<ByteVec> FakeGameServer::requests() const {
  std::lock_guard lock(mutex_);
  std::vector<ByteVec> out;
  for (const auto& m : messages_) {
    if (!is_housekeeping(m)) out.push_back(m);
  }
  return out;
}

// Counts the messages of all connections since the server started, as messages_ is never emptied.
bool FakeGameServer::wait_for_messages(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return messages_.size() >= n; });
}

bool FakeGameServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return static_cast<std::size_t>(std::count_if(messages_.begin(), messages_.end(),
                                                  [](const ByteVec& m) { return !is_housekeeping(m); })) >= n;
  });
}

std::size_t FakeGameServer::bad_frames() const {
  std::lock_guard lock(mutex_);
  return bad_frames_;
}

FakePos FakeGameServer::player_position() const {
  std::lock_guard lock(mutex_);
  return player_;
}

// Called without mutex_ held, so on_message may itself call send() or login() without a deadlock.
void FakeGameServer::handle_message(const ByteVec& payload, std::deque<Outgoing>& replies) {
  answer_walk(payload, replies);
  if (options_.on_message) {
    for (ByteVec& message : options_.on_message(payload))
      replies.push_back({Outgoing::Kind::Frame, std::move(message)});
  }
}

// Moves the player and queues one answer per step; things in the way do not stop it. A path
// message 64 02 01 03 from (100, 100) gives two answers, to (101, 100) and then (101, 99).
void FakeGameServer::answer_walk(const ByteVec& payload, std::deque<Outgoing>& replies) {
  if (!options_.answer_walks || payload.empty()) return;
  auto step = [&](std::pair<int, int> d) {
    FakePos from, to;
    {
      std::lock_guard lock(mutex_);
      from = player_;
      player_ = {from.x + d.first, from.y + d.second, from.z};
      to = player_;
    }
    replies.push_back({Outgoing::Kind::Frame, walk_answer(from, to)});
  };
  if (auto d = walk_delta(payload[0]); d && payload.size() == 1) {
    step(*d);
  } else if (payload[0] == 0x64 && payload.size() >= 2) {
    for (std::size_t i = 2; i < payload.size() && i < 2u + payload[1]; ++i) {
      if (auto sd = step_delta(payload[i])) step(*sd);
    }
  }
}

// Serves one connection at a time until stopped or past the deadline; a `continue` before the
// login is recorded drops the stream and goes back to accepting.
void FakeGameServer::run(std::chrono::steady_clock::time_point deadline) {
  auto running = [&] { return !stop_ && std::chrono::steady_clock::now() < deadline; };
  while (running()) {
    auto stream = listener_->socket.accept(50ms);
    if (!stream) continue;
    ++connections_;

    ByteVec raw(2);
    if (!stream->read_exact(raw, 5s)) continue;
    raw.resize(2 + (raw[0] | raw[1] << 8));
    if (raw.size() > 2 && !stream->read_exact(std::span(raw).subspan(2), 5s)) continue;
    auto seen = read_game_login(raw);
    // A message too short to read is still recorded, with its bytes in raw and the other fields at
    // their defaults, so wait_for_login() returns.
    if (!seen) {
      seen = GameLoginSeen{};
      seen->raw = raw;
    }
    const FakeKey key = seen->key;
    {
      std::lock_guard lock(mutex_);
      login_ = std::move(seen);
      player_ = options_.start;
    }
    changed_.notify_all();

    std::deque<Outgoing> replies;
    if (options_.send_burst) replies.push_back({Outgoing::Kind::Frame, options_.burst.value_or(default_burst())});
    if (options_.on_login) {
      for (ByteVec& message : options_.on_login(*login()))
        replies.push_back({Outgoing::Kind::Frame, std::move(message)});
    }

    ByteVec inbox;
    bool open = true;
    while (open && running()) {
      {
        // Moves the queue out under the lock and writes after it, so a slow socket does not hold
        // up send() and the waiting tests.
        std::lock_guard lock(mutex_);
        while (!outgoing_.empty()) {
          replies.push_back(std::move(outgoing_.front()));
          outgoing_.pop_front();
        }
      }
      while (open && !replies.empty()) {
        Outgoing out = std::move(replies.front());
        replies.pop_front();
        if (out.kind == Outgoing::Kind::Close) {
          open = false;
        } else {
          const ByteVec bytes = out.kind == Outgoing::Kind::Frame ? fake_seal(key, out.bytes) : out.bytes;
          open = stream->write_all(bytes, 5s).has_value();
        }
      }
      if (!open) break;

      std::array<std::uint8_t, 4096> buffer{};
      // The short wait bounds how long a message from send() sits before the loop looks at the
      // queue again.
      auto got = stream->read_some(buffer, 10ms);
      if (!got) {
        if (got.error().kind == platform::SocketError::Kind::TimedOut) continue;
        break;
      }
      inbox.insert(inbox.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
      // TCP keeps no message borders, so inbox gathers bytes until a frame is whole: 12 bytes
      // starting with length 8 give one frame of 10 and leave 2 for the next read.
      while (inbox.size() >= 2) {
        const std::size_t length = inbox[0] | inbox[1] << 8;
        if (inbox.size() < 2 + length) break;
        const ByteVec body(inbox.begin() + 2, inbox.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        inbox.erase(inbox.begin(), inbox.begin() + 2 + static_cast<std::ptrdiff_t>(length));
        auto payload = fake_open(key, body);
        {
          std::lock_guard lock(mutex_);
          if (payload) {
            messages_.push_back(*payload);
          } else {
            ++bad_frames_;
          }
        }
        // Tests are woken before the answer is worked out, so after wait_for_messages()
        // player_position() may still give the old place.
        changed_.notify_all();
        if (payload) handle_message(*payload, replies);
      }
    }
  }
}

}  // namespace kavra::test
