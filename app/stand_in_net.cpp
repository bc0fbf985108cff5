/*
 * Provides the client's event and command channels, with worker bodies that report failure at once
 * instead of connecting. Events come back through the one event channel, while commands go to the
 * sender installed last.
 */
#include "app/stand_in_net.hpp"

#include "core/log.hpp"

namespace kavra::app::stand_in {

namespace {
constexpr const char* k_no_network = "this build has no network client";
}

NetClient::NetClient() : NetClient(core::make_channel<NetEvent>()) {}

// Takes both ends as one pair, so that the two members belong to the same channel.
NetClient::NetClient(std::pair<Sender<NetEvent>, Receiver<NetEvent>> channel)
    : event_tx_(std::move(channel.first)), event_rx_(std::move(channel.second)) {}

Sender<NetEvent> NetClient::event_sender() const { return event_tx_; }

std::expected<NetEvent, RecvError> NetClient::try_recv_event() { return event_rx_.try_recv(); }

std::uint64_t NetClient::replace_command_sender(Sender<ClientCommand> sender) {
  // Guards the sender and the generation together, so the number returned belongs to the sender
  // just installed.
  std::lock_guard lock(command_lock_);
  command_tx_.reset();
  command_tx_.emplace(std::move(sender));
  return ++generation_;
}

bool NetClient::send_command(ClientCommand command) {
  std::lock_guard lock(command_lock_);
  // False means that no session was ever given a sender, or that the channel refused the command.
  if (!command_tx_) return false;
  return command_tx_->try_send(std::move(command)).has_value();
}

// Carries the session's generation, so the end of an old session can be told from that of a newer
// one.
void game_session_thread(SessionStart start) {
  (void)start.events.try_send(
      NetEvent{NetEvent::Kind::Disconnected, k_no_network, start.generation});
}

void login_thread(LoginRequest request) {
  log::warn("kavra_net", "login failed: {}", k_no_network);
  (void)request.events.try_send(NetEvent{NetEvent::Kind::Disconnected, k_no_network});
}

// Sends no event; the log line is the only result.
void refresh_characters_thread(LoginRequest request) {
  log::warn("kavra_net", "character list refresh failed: {}", k_no_network);
}

void create_character_thread(CreateCharacterRequest request) {
  log::warn("kavra_net", "character creation failed: {}", k_no_network);
  (void)request.login.events.try_send(
      NetEvent{NetEvent::Kind::CharacterCreationFailed, k_no_network});
}

}  // namespace kavra::app::stand_in
