#pragma once
// FIXME: stand-in for the network layer's handle, events and thread bodies that the worker
// starters (app/workers) use. Same names and shapes as the real ones, which replace this
// file: NetClient must offer event_sender() and replace_command_sender(); the bodies take
// the records below.

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/channel.hpp"

namespace kavra::app::stand_in {

using core::Receiver;
using core::RecvError;
using core::Sender;

struct ClientCommand {
  std::string what;
};

struct NetEvent {
  enum class Kind {
    AccountId,
    CharacterList,
    Disconnected,
    CharacterListRefreshed,
    CharacterCreated,
    CharacterCreationFailed,
  };
  Kind kind;
  std::string text;
  std::uint64_t generation = 0;  // the game session's; 0 for the login workers
};

// Read-only tables a game session shares with the main thread.
struct DatFile {};
struct ItemsKvx {};
struct GroundPrefixTable {};
struct InitialTileItems {};

class NetClient {
 public:
  NetClient();

  // A new sending end of the event channel, for one worker.
  Sender<NetEvent> event_sender() const;
  std::expected<NetEvent, RecvError> try_recv_event();

  // Swaps in the command sender of a new session under the command lock and drops the
  // previous one; returns the new session's generation number.
  std::uint64_t replace_command_sender(Sender<ClientCommand> sender);
  // Hands one command to the running session; dropped (false) when none runs.
  bool send_command(ClientCommand command);

 private:
  explicit NetClient(std::pair<Sender<NetEvent>, Receiver<NetEvent>> channel);

  Sender<NetEvent> event_tx_;
  Receiver<NetEvent> event_rx_;
  std::mutex command_lock_;
  std::optional<Sender<ClientCommand>> command_tx_;
  std::uint64_t generation_ = 0;
};

struct SessionData {
  std::shared_ptr<const DatFile> item_types;
  std::shared_ptr<const DatFile> fallback_item_types;
  std::shared_ptr<const GroundPrefixTable> ground_prefix;
  std::shared_ptr<const InitialTileItems> initial_tile_items;
  std::shared_ptr<const ItemsKvx> items_kvx;
};

struct SessionStart {
  Sender<NetEvent> events;
  Receiver<ClientCommand> commands;
  std::string host;
  std::uint16_t port = 0;
  std::string account;
  std::string password;
  std::string character;
  std::uint64_t generation = 0;
  SessionData data;
};

struct LoginRequest {
  Sender<NetEvent> events;
  std::string host;
  std::uint16_t port = 0;
  std::string account;
  std::string password;
};

struct CreateCharacterRequest {
  LoginRequest login;
  std::string name;
  std::uint8_t sex = 0;
};

void game_session_thread(SessionStart start);
void login_thread(LoginRequest request);
void refresh_characters_thread(LoginRequest request);
void create_character_thread(CreateCharacterRequest request);

}  // namespace kavra::app::stand_in
