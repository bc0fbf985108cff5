#pragma once
// NetClient: the one handle through which the rest of the client talks to the network layer.
//
// - Requests: each request method builds one ClientCommand and queues it for the running game
//   session, or drops it silently when no session runs (or the session has ended). Requests never
//   wait for the network.
// - Events: workers (game sessions, login workers) each get an EventSink, a copy of the event
//   channel's sender that stamps their events with the session generation or login attempt number;
//   the frame drains the channel once per frame with poll_events(), which never blocks.
// - A new session replaces the command sender under the lock: the previous session's receiver sees
//   its channel disconnected once drained, and its later events carry an old generation.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel.hpp"
#include "net/commands.hpp"
#include "net/events.hpp"

namespace kavra::net {

// A worker's end of the event channel. Every event it sends carries its source and number.
class EventSink {
 public:
  EventSink(core::Sender<NetEvent> sender, EventSource source, std::uint64_t number)
      : sender_(std::move(sender)), source_(source), number_(number) {}

  // False when the receiving side is gone; the event is then dropped with what it owns.
  bool send(NetEventPayload payload);

  EventSource source() const { return source_; }
  // The session generation, or the login attempt number.
  std::uint64_t number() const { return number_; }

 private:
  core::Sender<NetEvent> sender_;
  EventSource source_;
  std::uint64_t number_;
};

// What a new game session takes with it.
struct SessionChannels {
  std::uint64_t generation = 0;
  core::Receiver<ClientCommand> commands;
  EventSink events;
  // Set when the client shuts down, just before the command sender goes away.
  std::shared_ptr<const std::atomic<bool>> client_closing;
};

class NetClient {
 public:
  // A handle whose event channel exists with both ends held and whose command slot is empty.
  NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;
  // The client is closing: the running session sees its command sender go and ends with
  // "client closing".
  ~NetClient();

  // [SECTION] Workers

  // Creates a fresh command channel, installs its sender in place of the previous one (under the
  // lock) and hands out the receiver with an event sink for the new session's generation.
  SessionChannels start_session();
  // Installs `sender` in place of the previous command sender; returns the new generation.
  std::uint64_t replace_command_sender(core::Sender<ClientCommand> sender);
  // The generation of the most recently started session; 0 before the first.
  std::uint64_t session_generation() const { return generation_.load(); }

  // Numbers a new attempt of a login worker (`source` is LogIn, RefreshList or CreateCharacter)
  // and gives it its event sink. A later attempt of the same worker supersedes it.
  EventSink begin_login_attempt(EventSource source);
  // The latest attempt number of a login worker; 0 before its first.
  std::uint64_t latest_login_attempt(EventSource source) const;

  // A plain copy of the event sender (events sent through it carry no session or attempt).
  core::Sender<NetEvent> event_sender() const { return event_sender_; }

  // False for an event of a superseded session or login attempt.
  bool is_current(const NetEvent& event) const;

  // [SECTION] Commands and events

  // Queues the command for the running session; false (and the command dropped) when none runs.
  bool send_command(ClientCommand command);
  // Every pending event, oldest first; empty when nothing is pending. Never blocks.
  std::vector<NetEvent> poll_events();

  // [SECTION] Request methods (one command each)

  void walk(core::Direction direction);
  void turn(core::Direction direction);
  void logout();
  // An empty route sends nothing.
  void auto_walk(std::vector<core::Direction> steps);
  void stop_auto_walk();
  void say(SpeakType kind, std::optional<std::string> receiver, std::string text);
  void say_on_channel(std::uint16_t channel, SpeakType kind, std::string text);
  void request_channels();
  void open_channel(std::uint16_t channel);
  void close_channel(std::uint16_t channel);
  void open_private_chat(std::string name);
  void process_report(std::string name);
  void close_report(std::string name);
  void cancel_report();
  void create_private_channel();
  void invite_to_channel(std::string name);
  void exclude_from_channel(std::string name);
  void write_text(std::uint32_t window_id, std::string text);
  void npc_buy(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount, bool flag_a, bool flag_b);
  void npc_sell(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount, bool flag);
  void npc_sell_from_depot(std::uint16_t item_id, std::uint8_t subtype, std::uint16_t amount);
  void open_backpack(std::uint16_t item_id);
  void close_container(std::uint8_t container);
  void container_up(std::uint8_t container);
  // Pushes a creature: a MoveThing between two ground positions, stack position 0, item 99, count 1.
  void move_creature(core::Position from, core::Position to);
  // Moves an item to the end of its own container (slot 254).
  void move_in_container(std::uint8_t container, std::uint8_t slot, std::uint16_t item_id, std::uint8_t count);
  void move_item(ItemLocation from, ItemLocation to, std::uint16_t item_id, std::uint8_t count);
  void attack(std::uint32_t creature_id);
  void cancel_attack_follow();
  void set_fight_modes(std::uint8_t stance, std::uint8_t chase, bool secure);
  void use_ground_item(core::Position position, std::uint16_t item_id, std::uint8_t stackpos);
  void look(ItemLocation location, std::uint16_t item_id);
  void look_on_ground(core::Position position, std::uint16_t item_id, std::uint8_t stackpos);
  void use_with(ItemLocation from, std::uint16_t from_item_id, ItemLocation to, std::uint16_t to_item_id);
  void use_with_on_ground(ItemLocation from, std::uint16_t from_item_id, core::Position to, std::uint16_t to_item_id,
                          std::uint8_t to_stackpos);
  void use_on_creature(ItemLocation location, std::uint16_t item_id, std::uint32_t creature_id);
  void rotate_item(core::Position position, std::uint16_t item_id, std::uint8_t stackpos);
  void follow(std::uint32_t creature_id);
  void request_outfit();
  void set_outfit(std::uint16_t look_type, std::uint8_t head, std::uint8_t body, std::uint8_t legs, std::uint8_t feet);
  void add_vip(std::string_view name);
  void remove_vip(std::uint32_t creature_id);
  void use_item(ItemLocation location, std::uint16_t item_id);
  void use_item_in_window(ItemLocation location, std::uint16_t item_id, std::uint8_t container);
  void open_container_in_window(std::uint8_t container, std::uint8_t slot, std::uint16_t item_id);
  void request_trade(ItemLocation location, std::uint16_t item_id, std::uint32_t partner_id);
  void look_in_trade(std::uint8_t side, std::uint8_t index);
  void accept_trade();
  void close_trade();
  void open_store();
  void store_buy(std::uint16_t offer_id, std::string text);
  void send_coins(std::string recipient, std::uint32_t amount);
  void pix_request(std::uint16_t kind, std::uint16_t package_id);
  // An empty list sends nothing.
  void custom_fb(std::vector<std::uint32_t> ids);
  void cyclopedia_request(CyclopediaQuery request);
  void forge_request(std::uint8_t operation, std::uint8_t option, std::vector<ForgeSlotEntry> slots,
                     std::uint32_t reference_present, std::uint32_t reference);
  void lootbox_done();
  void hint_read(std::uint16_t hint_id);
  void market_request(MarketRequest request);
  void guild_request(GuildRequest request);
  void invite_to_party(std::uint32_t creature_id);
  void join_party(std::uint32_t leader_id);
  void revoke_party_invitation(std::uint32_t creature_id);
  void pass_party_leadership(std::uint32_t creature_id);
  void leave_party();
  void set_shared_experience(bool enabled);

 private:
  explicit NetClient(std::pair<core::Sender<NetEvent>, core::Receiver<NetEvent>> channel);

  core::Sender<NetEvent> event_sender_;
  core::Receiver<NetEvent> event_receiver_;

  std::mutex command_lock_;
  std::optional<core::Sender<ClientCommand>> command_slot_;  // guarded by command_lock_
  std::atomic<std::uint64_t> generation_{0};
  std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
  std::atomic<std::uint64_t> login_attempts_[3]{};
};

}  // namespace kavra::net
